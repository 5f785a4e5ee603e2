// The scene registry: row parsing, movie identity and lookup, on memory
// buffers and on files, without touching the process-wide registry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scene_registry.h"
#include "scene_row.h"
#include "text_lines.h"

namespace {

using shim::SceneRecord;

// The first value is the well-known CRC-32 check value for the digits 1 to 9. The single zero byte
// must not hash to 0, which a CRC without the usual starting value would give.
TEST(MovieCrc32, MatchesTheStandardVectors) {
    EXPECT_EQ(shim::movieCrc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(shim::movieCrc32("abc", 3), 0x352441C2u);
    const unsigned char zero = 0;
    EXPECT_EQ(shim::movieCrc32(&zero, 1), 0xD202EF8Du);
    // A null pointer yields 0 whatever the length says, so the 100 bytes are not read. An empty
    // movie yields 0 too, and the lookup test below relies on that.
    EXPECT_EQ(shim::movieCrc32(nullptr, 100), 0u);
    EXPECT_EQ(shim::movieCrc32("abc", 0), 0u);
}

// Pins the hashed length from both sides: byte 4096 is the first that does not count and byte 4095
// the last that does. The length itself is not mixed into the hash, since 6000 and 4096 give the
// same value, so a lookup has to compare the size separately.
TEST(MovieCrc32, HashesOnlyTheFirst4096Bytes) {
    std::vector<unsigned char> a(6000), b(6000);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<unsigned char>(i * 7);
    b[4096] ^= 0xFF;  // differs only after the hashed part
    EXPECT_EQ(shim::movieCrc32(a.data(), 6000), shim::movieCrc32(b.data(), 6000));
    EXPECT_EQ(shim::movieCrc32(a.data(), 6000), shim::movieCrc32(a.data(), 4096));
    // From here on b differs from a inside the hashed part as well, so the values must part.
    b[4095] ^= 0xFF;
    EXPECT_NE(shim::movieCrc32(a.data(), 6000), shim::movieCrc32(b.data(), 6000));
}

TEST(SceneRow, ReadsTheSevenColumns) {
    // The CRC column is hexadecimal and may have a 0x prefix and digits of either case, while the
    // size is decimal.
    const SceneRecord r =
        shim::parseSceneRow("MainMenu\t6000\t0x1A2b3C4d\t1280\t720\t29.97\tmain menu");
    EXPECT_EQ(r.name, "MainMenu");
    EXPECT_EQ(r.movieSize, 6000u);
    EXPECT_EQ(r.crc, 0x1A2B3C4Du);
    EXPECT_EQ(r.width, 1280);
    EXPECT_EQ(r.height, 720);
    EXPECT_EQ(r.frameRate, 29.97f);
    EXPECT_EQ(r.doc, "main menu");
}

// The parser does not reject a line: missing or unreadable fields become 0 or empty text. A caller
// that wants strict rows has to check them by other means.
TEST(SceneRow, IsLenientAboutMissingAndOddFields) {
    struct Case {
        const char* what;
        // A std::string rather than a char pointer, because one row holds NUL bytes that would end
        // a C string early.
        std::string line;
        SceneRecord expected;
    };
    // The expected records list name, size, CRC, width, height, frame rate and doc. A size of -1
    // wraps to 4294967295, and 99999999999 is held at that same maximum. The CRC needs no prefix,
    // so "ff" is 255. In the NUL row the literal is split before the 1, as "\01" would be a single
    // octal escape; its 8 bytes end in a CRC field that starts with NUL and so reads as 0.
    const Case cases[] = {
        {"name only", "Intro", {"Intro", 0, 0, 0, 0, 0.0f, ""}},
        {"empty fields", "A\t\t\t\t\t\t", {"A", 0, 0, 0, 0, 0.0f, ""}},
        {"text after the seventh tab is ignored",
         "A\t1\t2\t3\t4\t5\tdoc\tmore\tfields",
         {"A", 1, 2, 3, 4, 5.0f, "doc"}},
        {"spaces belong to the fields",
         " A \t 12 \t ff \t 3 \t 4 \t 5 \t d ",
         {" A ", 12, 0xFF, 3, 4, 5.0f, " d "}},
        {"space before # makes a scene row", " #x\t5", {" #x", 5, 0, 0, 0, 0.0f, ""}},
        {"empty name", "\t5\tAB", {"", 5, 0xAB, 0, 0, 0.0f, ""}},
        {"non-numeric numbers read as 0",
         "A\tsix\tzz\twide\ttall\tfast\t",
         {"A", 0, 0, 0, 0, 0.0f, ""}},
        {"negative size wraps",
         "A\t-1\t-1\t-5\t-6\t-30",
         {"A", 4294967295u, 4294967295u, -5, -6, -30.0f, ""}},
        {"overflowing size saturates",
         "A\t99999999999\t123456789AB",
         {"A", 4294967295u, 4294967295u, 0, 0, 0.0f, ""}},
        {"NUL bytes stay inside the fields",
         std::string("A\0B\t7\t\0"
                     "1",
                     8),
         {std::string("A\0B", 3), 7, 0, 0, 0, 0.0f, ""}},
        {"hexadecimal frame rate as atof reads it",
         "A\t1\t1\t1\t1\t0x1E",
         {"A", 1, 1, 1, 1, 30.0f, ""}},
    };
    for (const auto& c : cases) {
        const SceneRecord r = shim::parseSceneRow(c.line);
        EXPECT_EQ(r.name, c.expected.name) << c.what;
        EXPECT_EQ(r.movieSize, c.expected.movieSize) << c.what;
        EXPECT_EQ(r.crc, c.expected.crc) << c.what;
        EXPECT_EQ(r.width, c.expected.width) << c.what;
        EXPECT_EQ(r.height, c.expected.height) << c.what;
        EXPECT_EQ(r.frameRate, c.expected.frameRate) << c.what;
        EXPECT_EQ(r.doc, c.expected.doc) << c.what;
    }
    // 1e300 fits a double but not a float, whose largest value is about 3.4e38, so the frame rate
    // becomes infinity.
    EXPECT_EQ(shim::parseSceneRow("A\t1\t1\t1\t1\t1e300").frameRate, INFINITY);
}

// Only an empty line or one that starts with # is skipped. Of the seven lines, the header, the
// blank one and #Disabled go, which leaves four rows. The line of three TABs is not empty, so it
// counts as a row with an empty name.
TEST(SceneRegistryText, SkipsEmptyAndCommentLinesOnlyAndCountsEveryRow) {
    const std::string text =
        "# name\tsize\tcrc\twidth\theight\tfps\tdoc\n"
        "\n"
        "MainMenu\t6000\tCBF43926\t1280\t720\t30\tmenu\n"
        "#Disabled\t1\t1\n"
        "garbage without tabs\n"
        "\t\t\t\n"
        "Last\t3\t352441c2";  // no line feed at the end
    const auto records = shim::parseSceneRegistry(text);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].name, "MainMenu");
    EXPECT_EQ(records[1].name, "garbage without tabs");
    EXPECT_EQ(records[2].name, "");
    EXPECT_EQ(records[3].name, "Last");
    // The last line has no line feed and must still be read in full, down to its CRC.
    EXPECT_EQ(records[3].crc, 0x352441C2u);
}

// Puts a CR before each line feed and expects the same records. The blank line then holds only a
// CR and must still count as empty, or b would have a third row.
TEST(SceneRegistryText, CrLfReadsLikeLf) {
    const std::string lf = "# c\nA\t1\t2\t3\t4\t5\tdoc\n\nB\t6\n";
    std::string crlf;
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const auto a = shim::parseSceneRegistry(lf);
    const auto b = shim::parseSceneRegistry(crlf);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].doc, b[i].doc);
        EXPECT_EQ(a[i].frameRate, b[i].frameRate);
    }
    EXPECT_EQ(b[0].doc, "doc");  // no CR left at the end of the last field
    // A CR not followed by a line feed is data.
    EXPECT_EQ(shim::parseSceneRegistry("A\rB\n")[0].name, "A\rB");
}

// Size and CRC must both match, and the earliest such row wins: the first row has the right CRC
// but size 10, and the next two both match, so First is returned.
TEST(SceneRegistryText, FindsTheFirstMatchingRowBySizeAndCrc) {
    const std::string movie = "123456789";
    const auto records = shim::parseSceneRegistry(
        "Wrong size\t10\tCBF43926\n"
        "First\t9\tcbf43926\t100\t200\t60\n"
        "Second\t9\t0xCBF43926\n"
        "Empty movie\t0\t0\n");
    const SceneRecord* hit = shim::findSceneRecord(records, movie.data(), 9);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name, "First");
    EXPECT_EQ(hit->width, 100);
    EXPECT_EQ(shim::findSceneRecord(records, movie.data(), 8), nullptr);  // same bytes, other size
    // An empty movie hashes to 0 and so finds the row with size 0 and CRC 0, even through a null
    // pointer.
    const SceneRecord* none = shim::findSceneRecord(records, nullptr, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->name, "Empty movie");
    EXPECT_EQ(shim::findSceneRecord({}, movie.data(), 9), nullptr);
}

TEST(SceneRegistryText, SurvivesGarbage) {
    // Binary garbage, NUL bytes, a 1 MB line and many duplicate rows: every
    // non-empty, non-comment line is one row, nothing more.
    std::string garbage;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. The
    // generator relies on unsigned wrap-around, and the bytes are taken from bit 16 up because its
    // low bits repeat after short periods.
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        garbage += static_cast<char>(state >> 16);
    }
    // Counts the rows with the line splitter and the row test alone, adding 1 for each line that
    // passes. The parser must then return one record for each of them, however odd the fields are.
    std::size_t expectedRows = 0;
    shim::forEachLine(garbage,
                      [&](std::string_view line) { expectedRows += shim::isSceneRow(line); });
    EXPECT_EQ(shim::parseSceneRegistry(garbage).size(), expectedRows);

    // The CRC field is 1048576 digits long and far beyond 32 bits, so it is held at 0xFFFFFFFF
    // while the line remains one row.
    const std::string longLine = "Long\t1\t" + std::string(1 << 20, '7') + "\n";
    const auto longRecords = shim::parseSceneRegistry(longLine);
    ASSERT_EQ(longRecords.size(), 1u);
    EXPECT_EQ(longRecords[0].crc, 0xFFFFFFFFu);

    std::string duplicates;
    for (int i = 0; i < 1000; ++i) duplicates += "Same\t3\t352441C2\n";
    const auto dup = shim::parseSceneRegistry(duplicates);
    EXPECT_EQ(dup.size(), 1000u);
    // Compares addresses, because the 1000 records are equal in content and only the address tells
    // that the first was chosen.
    EXPECT_EQ(shim::findSceneRecord(dup, "abc", 3), &dup[0]);
}

// The CRC is written as eight digits with a leading zero and no prefix. The frame rate has to come
// back as the identical float, yet be written as 29.97 rather than with a long tail of digits.
TEST(SceneRow, FormatsARowThatReadsBack) {
    SceneRecord r{"MainMenu", 6000, 0x0A1B2C3Du, 1280, 720, 29.97f, "main menu"};
    const std::string row = shim::formatSceneRow(r);
    EXPECT_EQ(row, "MainMenu\t6000\t0A1B2C3D\t1280\t720\t29.97\tmain menu");
    const SceneRecord back = shim::parseSceneRow(row);
    EXPECT_EQ(back.name, r.name);
    EXPECT_EQ(back.movieSize, r.movieSize);
    EXPECT_EQ(back.crc, r.crc);
    EXPECT_EQ(back.frameRate, r.frameRate);
    EXPECT_EQ(back.doc, r.doc);
    // A whole frame rate is written without a decimal point. The empty doc still leaves its TAB,
    // so the row keeps seven columns. A null result from sceneRowProblem means that the row can be
    // written.
    r.frameRate = 30.0f;
    r.doc.clear();
    EXPECT_EQ(shim::formatSceneRow(r), "MainMenu\t6000\t0A1B2C3D\t1280\t720\t30\t");
    EXPECT_EQ(shim::sceneRowProblem(r), nullptr);
}

// Each text would be changed or lost on reading: a leading # makes the line a comment, a TAB
// starts a new column, a line feed ends the row, a CR at the end goes with the line feed, and a
// byte-order mark at the start of the registry is skipped. An empty name is refused too, although
// the parser accepts one.
TEST(SceneRow, RefusesTextThatWouldNotReadBack) {
    const SceneRecord bad[] = {
        {"", 1, 1, 1, 1, 1.0f, ""},
        {"#Menu", 1, 1, 1, 1, 1.0f, ""},
        {"Main\tMenu", 1, 1, 1, 1, 1.0f, ""},
        {"Main\n", 1, 1, 1, 1, 1.0f, ""},
        {"Menu", 1, 1, 1, 1, 1.0f, "a\tb"},
        {"Menu", 1, 1, 1, 1, 1.0f, "trailing\r"},
        {"\xEF\xBB\xBFMenu", 1, 1, 1, 1, 1.0f, ""},
    };
    for (const auto& r : bad)
        EXPECT_NE(shim::sceneRowProblem(r), nullptr) << r.name << "/" << r.doc;
}

// The file reader gives the same lines as the memory splitter, across read
// blocks and for long lines.
TEST(FileLineReader, GivesTheSameLinesAsTheMemorySplitter) {
    std::string text;
    // Line lengths run from 0 to 96 over and over, with every third line ended by CR LF, so line
    // ends fall at many positions within the read blocks. One line of 300000 characters is put in
    // halfway.
    for (int i = 0; i < 5000; ++i) {
        text += std::string(static_cast<std::size_t>(i % 97), 'a' + i % 26);
        text += (i % 3 == 0) ? "\r\n" : "\n";
        if (i == 2500) text += std::string(300000, 'L') + "\n";
    }
    // The length 14 is given because the text holds a NUL: 4 + 1 + 8 + 1 bytes. With no line feed
    // after it, the closing CR is data and must be kept.
    text += std::string("tail\0with NUL\r", 14);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    // The same stream is written and then read, so it must go back to the start before the reader
    // takes over.
    std::rewind(f);
    std::vector<std::string> expected, actual;
    shim::forEachLine(text, [&](std::string_view l) { expected.emplace_back(l); });
    shim::FileLineReader reader(f);
    std::string_view line;
    while (reader.next(line)) actual.emplace_back(line);
    std::fclose(f);
    // The sizes are compared on their own for a readable failure. The contents are compared inside
    // EXPECT_TRUE, which does not print thousands of lines when they differ.
    EXPECT_EQ(actual.size(), expected.size());
    EXPECT_TRUE(actual == expected);
    EXPECT_EQ(actual.back(), std::string("tail\0with NUL\r", 14));
}

// A UTF-8 byte-order mark at the start of the registry does not turn its
// header comment into a scene row, whether the text is read from memory or
// from a file; a file of the mark alone holds no line.
TEST(SceneRegistryText, ByteOrderMarkAtTheStartIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // The mark is dropped only when all three bytes stand at the very start. Two of them, or a
    // mark at the start of a later line, are data. The mark followed by a line feed is one empty
    // line, unlike the mark alone.
    const Case cases[] = {
        {bom + "# name\tsize\nMenu\t3\t352441C2\n", {"# name\tsize", "Menu\t3\t352441C2"}},
        {bom, {}},
        {bom + "\n", {""}},
        {"\xEF\xBB", {"\xEF\xBB"}},
        {"A\n" + bom + "B", {"A", bom + "B"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> memory, file;
        shim::forEachLine(c.text, [&](std::string_view l) { memory.emplace_back(l); });
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::fwrite(c.text.data(), 1, c.text.size(), f);
        std::rewind(f);
        shim::FileLineReader reader(f);
        std::string_view line;
        while (reader.next(line)) file.emplace_back(line);
        std::fclose(f);
        EXPECT_EQ(memory, c.lines) << c.text;
        EXPECT_EQ(file, c.lines) << c.text;
    }
    // Had the mark stayed in front of the #, the header would have become a second record.
    const auto records = shim::parseSceneRegistry(cases[0].text);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "Menu");
}

// The result is the number of fields present, capped at the number wanted: "a\t\tc" gives 3 and
// fills the fourth with empty text, while six fields give 4. The surplus is dropped, not joined to
// the last field, and an empty line counts as one empty field.
TEST(TabFields, SplitsAtEveryTabAndFillsMissingFieldsWithEmptyText) {
    std::string_view f[4];
    EXPECT_EQ(shim::splitTabFields("a\t\tc", f, 4), 3u);
    EXPECT_EQ(f[0], "a");
    EXPECT_EQ(f[1], "");
    EXPECT_EQ(f[2], "c");
    EXPECT_EQ(f[3], "");
    EXPECT_EQ(shim::splitTabFields("a\tb\tc\td\te\tf", f, 4), 4u);
    EXPECT_EQ(f[3], "d");
    EXPECT_EQ(shim::splitTabFields("", f, 4), 1u);
    EXPECT_EQ(f[0], "");
}

// Lines longer than a block of the splitter's scan: TABs on both sides of each
// 16-byte boundary, runs of TABs, more TABs than wanted fields inside one
// block, NUL and high bytes in fields, and a line that ends in a TAB.
TEST(TabFields, LongLinesSplitLikeShortOnes) {
    struct Case {
        std::string line;
        std::size_t count;
        std::size_t present;
        std::vector<std::string> fields;  // all `count` of them
    };
    const std::string sixteen = "0123456789abcdef";
    // The first two rows put a TAB at index 16 and at index 15, either side of a block boundary.
    // The row of 31 characters and a TAB ends exactly at 32 bytes and still has a second, empty
    // field. The count can be lower than the fields wanted, as in the rows with 3 and 4 wanted but
    // 2 present.
    const Case cases[] = {
        {sixteen + "\t" + sixteen, 3, 2, {sixteen, sixteen, ""}},
        {"012345678901234\tx", 2, 2, {"012345678901234", "x"}},
        {sixteen + "\t\t\t" + sixteen + "\t", 5, 5, {sixteen, "", "", sixteen, ""}},
        {"a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl", 3, 3, {"a", "b", "c"}},
        {"N\t2\t-\t-\tPart12345\tuiassets/scenes/Bench/plate\t2\t1279.9\t719\t1\t0.75",
         11,
         11,
         {"N", "2", "-", "-", "Part12345", "uiassets/scenes/Bench/plate", "2", "1279.9", "719", "1",
          "0.75"}},
        {"N\t0\t-\t-\tName\timg\t1\t2\t3\t4\t5\textra\tfields\tafter\tthe\tlast",
         11,
         11,
         {"N", "0", "-", "-", "Name", "img", "1", "2", "3", "4", "5"}},
        {std::string("\xff\xfe\0nul\t", 7) + sixteen + sixteen,
         4,
         2,
         {std::string("\xff\xfe\0nul", 6), sixteen + sixteen, "", ""}},
        {std::string(40, 'x'), 2, 1, {std::string(40, 'x'), ""}},
        {std::string(31, 'x') + "\t", 2, 2, {std::string(31, 'x'), ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Starting from "unset" shows that the splitter itself writes empty text into missing
        // fields; a slot it left alone would fail the comparison.
        std::vector<std::string_view> f(c.count, "unset");
        EXPECT_EQ(shim::splitTabFields(c.line, f.data(), c.count), c.present);
        ASSERT_EQ(c.fields.size(), c.count);
        for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(f[i], c.fields[i]) << "field " << i;
    }
}

}  // namespace
