/*
 * Checks the UTF-8 and UTF-16 conversions with tables of raw input and exact expected output. Two
 * decoders are held to different rules: the lenient one computes a value from whatever bits it
 * gets, while the strict one replaces the bytes of a malformed sequence one by one. C0 AF shows
 * the difference: a single slash from the first, two replacements from the second. Each table row
 * carries a label that is printed when its comparison fails, and the loops then go on to the next
 * row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utf.h"

namespace {

struct Utf8Case {
    const char* what;
    std::vector<unsigned char> bytes;
    std::u16string units;
};

TEST(Utf8ToUtf16, DecodesLenientlyAsTheMoviesExpect) {
    // Each missing byte drops one six-bit shift: E2 82 gives (2 << 6) | 2 = 0x82, and E9 alone
    // gives 9. An unchecked follower is masked the same way, so E9 78 gives (9 << 6) | 0x38 =
    // 0x278.
    const Utf8Case cases[] = {
        {"ascii and euro sign", {0x41, 0xE2, 0x82, 0xAC}, u"\u0041\u20AC"},
        {"four-byte form becomes a surrogate pair", {0xF0, 0x9F, 0x98, 0x80}, u"\xD83D\xDE00"},
        {"stray continuation byte stands for itself", {0xA9}, u"\u00A9"},
        {"truncated sequence keeps its bits", {0xE2, 0x82}, u"\u0082"},
        {"lead byte at the end", {0xE9}, u"\u0009"},
        {"continuation bits are not checked", {0xE9, 0x78}, u"\u0278"},
        {"zero bytes become zero units", {0x61, 0x00, 0x62}, std::u16string(u"a\0b", 3)},
        {"over-long form is not rejected", {0xC0, 0xAF}, u"\u002F"},
        {"lead byte beyond U+10FFFF goes through the same formula",
         {0xF7, 0xBF, 0xBF, 0xBF},
         std::u16string{static_cast<char16_t>(0xD800 + ((0x1FFFFF - 0x10000) >> 10)),
                        static_cast<char16_t>(0xDC00 | (0x1FFFFF & 0x3FF))}},
        {"empty", {}, u""},
    };
    for (const auto& c : cases) {
        // The length is passed explicitly, so the zero byte in 61 00 62 is converted and does not
        // end the text.
        EXPECT_EQ(shim::utf8ToUtf16(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size()),
                  c.units)
            << c.what;
    }
}

TEST(Utf16ToUtf8, EncodesPairsAndWritesUnpairedSurrogatesAsTheyStand) {
    struct Case {
        const char* what;
        std::u16string units;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"ascii", u"Ab", {0x41, 0x62}},
        {"two-byte", u"\u00E9", {0xC3, 0xA9}},
        {"three-byte", u"\u20AC", {0xE2, 0x82, 0xAC}},
        {"pair", u"\xD83D\xDE00", {0xF0, 0x9F, 0x98, 0x80}},
        {"unpaired high surrogate", std::u16string(1, char16_t(0xD800)), {0xED, 0xA0, 0x80}},
        {"unpaired low surrogate", std::u16string(1, char16_t(0xDC00)), {0xED, 0xB0, 0x80}},
        {"high surrogate at the end after text", u"a\xD83D", {0x61, 0xED, 0xA0, 0xBD}},
        {"zero unit", std::u16string(1, u'\0'), {0x00}},
    };
    for (const auto& c : cases) {
        const std::string out = shim::utf16ToUtf8(c.units.data(), c.units.size());
        // Compared as unsigned bytes, since plain char may be signed and the expected values go
        // above 0x7F.
        EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.end()), c.bytes) << c.what;
    }
}

TEST(Utf, ValidTextRoundTrips) {
    // Covers one-, two-, three- and four-byte forms, the last from a surrogate pair.
    const std::u16string text = u"Men\u00FC \u2192 \xD83C\xDFAE Start";
    EXPECT_EQ(shim::utf8ToUtf16(shim::utf16ToUtf8(text)), text);
}

// The strict reading the movie reader and the preview use: each byte that
// does not start a well-formed sequence is replaced, and reading goes on at
// the next byte.
TEST(Utf8ToCodePoints, ReplacesEachByteOfAMalformedSequence) {
    const struct {
        const char* what;
        std::string bytes;
        std::u32string question;  // replacement '?'
        std::u32string itself;    // the byte itself
    } cases[] = {
        {"ASCII and two to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         U"a\u00E9\u20AC\U0001F600", U"a\u00E9\u20AC\U0001F600"},
        {"a stray continuation byte", "\x80z", U"?z", U"\x80z"},
        {"overlong slash", "\xC0\xAF", U"??", U"\xC0\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF", U"???", U"\xE0\x80\xAF"},
        {"a surrogate", "\xED\xA0\x80", U"???", U"\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"????", U"\xF4\x90\x80\x80"},
        {"cut short by the end", "x\xE2\x82", U"x??", U"x\xE2\x82"},
        {"a lead byte before ASCII", "\xC3(", U"?(", U"\xC3("},
        {"the largest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", U"\U0010FFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shim::utf8ToCodePoints(c.bytes, U'?'), c.question) << c.what;
        // With this constant a malformed byte becomes the code point of equal value: ED A0 80
        // yields U+00ED, U+00A0, U+0080.
        EXPECT_EQ(shim::utf8ToCodePoints(c.bytes, shim::kMalformedByteItself), c.itself) << c.what;
    }
}

}  // namespace
