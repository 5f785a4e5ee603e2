#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "model/number_text.h"

namespace {

TEST(ParseCDouble, FollowsTheCStrtodSyntaxInTheCLocale) {
    struct Case {
        const char* text;
        double expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"  12px", 12.0},
        {"0x10", 16.0},
        {"0X1p4", 16.0},
        {"0x.8", 0.5},
        {"-0x10", -16.0},
        {"0x", 0.0},          // the prefix without a hex digit: just "0"
        {"0xg", 0.0},
        {"abc", 0.0},
        {"", 0.0},
        {"+2.5", 2.5},
        {"\t\n\v\f\r 7", 7.0},
        {"2.5e1", 25.0},
        {"1e", 1.0},          // an exponent without digits is not part of the number
        {".5", 0.5},
        {"5.", 5.0},
        {"-.", 0.0},
        {"2,5", 2.0},         // never a comma, whatever the locale
        {"inf", inf},
        {"-Infinity", -inf},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        {"0.000001e-400", 0.0},
        {"0x1p99999", inf},
    };
    for (const auto& c : cases) EXPECT_EQ(shim::parseCDouble(c.text), c.expected) << c.text;
    EXPECT_TRUE(std::isnan(shim::parseCDouble("nan")));
    EXPECT_TRUE(std::isnan(shim::parseCDouble(" NaN(123)x")));
}

TEST(ParseCInt32, FollowsAtoi) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"42", 42},         {"  -17x", -17},           {"+8", 8},
        {"", 0},            {"x1", 0},                 {"- 1", 0},
        {"2147483647", 2147483647},                    {"99999999999", 2147483647},
        {"-2147483648", INT32_MIN},                    {"-99999999999", INT32_MIN},
        {"0x10", 0},        {"3.9", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(shim::parseCInt32(c.text), c.expected) << c.text;
}

TEST(ParseCUnsigned32, FollowsA32BitStrtoul) {
    struct Case {
        const char* text;
        int base;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"6000", 10, 6000u},
        {" +12", 10, 12u},
        {"-1", 10, 4294967295u},
        {"-5", 10, 4294967291u},
        {"4294967295", 10, 4294967295u},
        {"4294967296", 10, 4294967295u},
        {"-4294967296", 10, 4294967295u},  // overflow wins over the sign
        {"abc", 10, 0u},
        {"CBF43926", 16, 0xCBF43926u},
        {"0xcbf43926", 16, 0xCBF43926u},
        {"0XCBF43926", 16, 0xCBF43926u},
        {"0x", 16, 0u},
        {"1ffffffff", 16, 4294967295u},
        {"12g", 16, 0x12u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shim::parseCUnsigned32(c.text, c.base), c.expected) << c.text << " base " << c.base;
}

TEST(FormatNumbers, MatchPrintfInTheCLocale) {
    EXPECT_EQ(shim::formatInt64(0), "0");
    EXPECT_EQ(shim::formatInt64(INT64_MIN), "-9223372036854775808");
    struct Case {
        double value;
        const char* expected;
    };
    const Case general[] = {
        {2.5, "2.5"},           {0.1, "0.1"},           {123456789.5, "1.23457e+08"},
        {9223372036854775808.0, "9.22337e+18"},         {1e-5, "1e-05"},
        {100000.0, "100000"},   {1000000.0, "1e+06"},   {-0.5, "-0.5"},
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
    EXPECT_EQ(shim::parseCDouble("2.5"), 2.5);
    EXPECT_EQ(shim::formatGeneral6(2.5), "2.5");
    EXPECT_EQ(shim::formatFixed(2.25, 2), "2.25");
    std::setlocale(LC_ALL, saved.c_str());
    if (!switched) GTEST_SKIP() << "no German locale installed; the Windows tests cover this";
}

}  // namespace
