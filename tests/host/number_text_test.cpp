// The C number rules of the data files, checked against what C's strtoul,
// atoi and atof give in the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "number_text.h"

namespace {

TEST(ParseCUnsigned32, FollowsStrtoulWithA32BitUnsignedLong) {
    struct Case {
        std::string text;
        int base;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"6000", 10, 6000u},
        {"  \t+42", 10, 42u},
        {"42abc", 10, 42u},
        {"", 10, 0u},
        {"abc", 10, 0u},
        {"+", 10, 0u},
        {"-", 10, 0u},
        {"- 5", 10, 0u},
        {"4294967295", 10, 4294967295u},
        {"4294967296", 10, 4294967295u},
        {"99999999999999999999999", 10, 4294967295u},
        {"-1", 10, 4294967295u},
        {"-4294967295", 10, 1u},
        {"-4294967296", 10, 4294967295u},  // overflow wins over the sign
        {"0x10", 10, 0u},                  // no prefix in base 10
        {"007", 10, 7u},
        {"12 34", 10, 12u},
        {"cbf43926", 16, 0xCBF43926u},
        {"CBF43926", 16, 0xCBF43926u},
        {"0xcbf43926", 16, 0xCBF43926u},
        {"0XCBF43926", 16, 0xCBF43926u},
        {" -0x1", 16, 0xFFFFFFFFu},
        {"0x", 16, 0u},  // "0" read, the x stops it
        {"0xg1", 16, 0u},
        {"0x0x1", 16, 0u},
        {"1FFFFFFFF", 16, 0xFFFFFFFFu},
        {"ffffffff", 16, 0xFFFFFFFFu},
        {"12g4", 16, 0x12u},
        {std::string("12\0"
                     "34",
                     5),
         16, 0x12u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shim::parseCUnsigned32(c.text, c.base), c.expected)
            << "\"" << c.text << "\" base " << c.base;
    }
}

TEST(ParseCInt32, FollowsAtoi) {
    struct Case {
        std::string text;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"1280", 1280},
        {" \n-720", -720},
        {"+3", 3},
        {"12.9", 12},
        {"", 0},
        {"x1", 0},
        {"--1", 0},
        {"0x10", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999", -2147483647 - 1},
        {"1 2", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(shim::parseCInt32(c.text), c.expected) << c.text;
}

TEST(ParseCDouble, FollowsAtofInTheCLocale) {
    struct Case {
        std::string text;
        double expected;
    };
    const Case cases[] = {
        {"30", 30.0},   {"29.97", 29.97}, {"  -1.5e2x", -150.0}, {".5", 0.5},
        {"5.", 5.0},    {"1e", 1.0},      {"1e+", 1.0},          {"0x10", 16.0},
        {"0x1p3", 8.0}, {"0x", 0.0},      {"2,5", 2.0},          {"", 0.0},
        {"abc", 0.0},   {"+-1", 0.0},     {"1e-400", 0.0},       {"-0", -0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(shim::parseCDouble(c.text), c.expected) << c.text;
    EXPECT_EQ(shim::parseCDouble("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(shim::parseCDouble("-INF"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(shim::parseCDouble("infinity"), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(shim::parseCDouble("nan")));
    EXPECT_TRUE(std::signbit(shim::parseCDouble("-0")));
    EXPECT_TRUE(std::signbit(shim::parseCDouble("-1e-400")));  // underflow keeps the sign
    // Overflow or underflow is decided by the number alone, not by digits or
    // an exponent in the text after it.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(shim::parseCDouble(std::string(1, '4') + std::string(330, '0') + ".5.0e-400"), inf);
    EXPECT_EQ(shim::parseCDouble(std::string(1, '4') + std::string(330, '0') + " 1e-400"), inf);
    EXPECT_EQ(shim::parseCDouble("0." + std::string(330, '0') + "1.0e+400"), 0.0);
    EXPECT_EQ(shim::parseCDouble("0x1" + std::string(300, '0') + ".8.p-9999"), inf);
    // A binary exponent needs a digit after its one sign; otherwise the
    // number ends before the "p".
    const struct {
        const char* text;
        double expected;
    } exponents[] = {{"0x3p+-220", 3.0},  {"0x1p-+2", 1.0}, {"0x1.8p--1", 1.5},
                     {"0x10p+", 16.0},    {"0x10p", 16.0},  {"0x1p+2", 4.0},
                     {"-0x1p-2x", -0.25}, {"0x.8P3", 4.0},  {"0x1p+-1e5", 1.0}};
    for (const auto& c : exponents) EXPECT_EQ(shim::parseCDouble(c.text), c.expected) << c.text;
    // A sign without a number is no conversion: positive zero, as strtod
    // gives (a negative zero would print as "-0").
    for (const char* text : {"-", "-x", " -\xff", "-.", "-e5"})
        EXPECT_FALSE(std::signbit(shim::parseCDouble(text))) << text;
}

// Short plain decimals take a shortcut; it must round exactly as strtod does
// (the host C library runs in the "C" locale here).
TEST(ParseCDouble, PlainDecimalsRoundLikeStrtod) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const int intDigits = 1 + static_cast<int>(random() % 9);
        const int fracDigits = static_cast<int>(random() % 9);
        std::string text;
        for (int d = 0; d < intDigits; ++d) text += static_cast<char>('0' + random() % 10);
        if (fracDigits > 0 || random() % 2) text += '.';
        for (int d = 0; d < fracDigits; ++d) text += static_cast<char>('0' + random() % 10);
        if (random() % 3 == 0) text = "-" + text;
        EXPECT_EQ(shim::parseCDouble(text), std::strtod(text.c_str(), nullptr)) << text;
    }
    for (const char* text : {"0.1", "0.3", "2.675", "999999999999999", "9999999999999999",
                             "0.000000000000001", "123456789.012345", "1.7976931348623157"}) {
        EXPECT_EQ(shim::parseCDouble(text), std::strtod(text, nullptr)) << text;
    }
}

TEST(ParseCDouble, ReadsHexInfinityAndNanForms) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"0X1p4", 16.0},     {"0x.8", 0.5},    {"-0x10", -16.0},   {"0xg", 0.0},
        {"-Infinity", -inf}, {"-1e400", -inf}, {"0x1p99999", inf}, {"\t\n\v\f\r 7", 7.0},
    };
    for (const auto& c : cases) EXPECT_EQ(shim::parseCDouble(c.text), c.expected) << c.text;
    EXPECT_TRUE(std::isnan(shim::parseCDouble(" NaN(123)x")));
}

TEST(FormatNumbers, MatchPrintfInTheCLocale) {
    EXPECT_EQ(shim::formatInt64(0), "0");
    EXPECT_EQ(shim::formatInt64(INT64_MIN), "-9223372036854775808");
    struct Case {
        double value;
        const char* expected;
    };
    const Case general[] = {
        {2.5, "2.5"},
        {0.1, "0.1"},
        {123456789.5, "1.23457e+08"},
        {9223372036854775808.0, "9.22337e+18"},
        {1e-5, "1e-05"},
        {100000.0, "100000"},
        {1000000.0, "1e+06"},
        {-0.5, "-0.5"},
    };
    for (const auto& c : general) EXPECT_EQ(shim::formatGeneral6(c.value), c.expected) << c.value;
    EXPECT_EQ(shim::formatFixed(30.0, 0), "30");
    EXPECT_EQ(shim::formatFixed(0.125, 2), "0.12");  // round half to even, as printf does
    EXPECT_EQ(shim::formatFixed(12.5, 0), "12");
}

TEST(NumberText, IgnoresTheProcessLocale) {
    // A game may switch the locale; where a locale with a decimal comma is
    // installed this changes what the C runtime does, never what we do.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr ||
                          std::setlocale(LC_ALL, "de_DE") != nullptr;
    if (switched) {
        char runtime[16];
        std::snprintf(runtime, sizeof runtime, "%g", 2.5);
        EXPECT_STREQ(runtime, "2,5");  // the C runtime now writes a decimal comma
    }
    EXPECT_EQ(shim::parseCDouble("2.5"), 2.5);
    EXPECT_EQ(shim::formatGeneral6(2.5), "2.5");
    EXPECT_EQ(shim::formatFixed(2.25, 2), "2.25");
    std::setlocale(LC_ALL, saved.c_str());
    if (!switched) GTEST_SKIP() << "no German locale installed; the Windows tests cover this";
}

}  // namespace
