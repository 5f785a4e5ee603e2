/*
 * Converts tagged values to numbers, booleans, text and integers and compares the results exactly.
 * The first three tests walk tables: a row builds a NodeValue with its factory, the loop converts
 * it, and a failed row prints its label or number. The last test calls the truncation helpers
 * directly. No state is shared, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "object_node.h"
#include "value_conversions.h"

namespace {

using shim::NodeValue;

TEST(ToNumber, ConvertsEveryKind) {
    struct Case {
        const char* what;
        NodeValue value;
        double expected;
    };
    const Case cases[] = {
        {"undefined", NodeValue(), 0.0},
        {"true", NodeValue::fromBoolean(true), 1.0},
        {"false", NodeValue::fromBoolean(false), 0.0},
        {"number", NodeValue::fromNumber(-7.25), -7.25},
        {"padded text with a unit", NodeValue::fromString(u"  12px"), 12.0},
        {"hex text", NodeValue::fromString(u"0x10"), 16.0},
        {"word", NodeValue::fromString(u"abc"), 0.0},
        {"empty text", NodeValue::fromString(u""), 0.0},
        {"exponent text", NodeValue::fromString(u"2.5e1"), 25.0},
        {"object", NodeValue::fromObject(shim::makeObjectNode()), 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(shim::toNumber(c.value), c.expected) << c.what;
}

// Text counts by its length and not its meaning, so "false" is true and "" is false. NaN counts as
// true, and an object value is true only while its reference is set.
TEST(ToBoolean, ConvertsEveryKind) {
    struct Case {
        const char* what;
        NodeValue value;
        bool expected;
    };
    const Case cases[] = {
        {"undefined", NodeValue(), false},
        {"zero", NodeValue::fromNumber(0.0), false},
        {"negative zero", NodeValue::fromNumber(-0.0), false},
        {"NaN", NodeValue::fromNumber(std::nan("")), true},
        {"number", NodeValue::fromNumber(0.5), true},
        {"the word false", NodeValue::fromString(u"false"), true},
        {"empty text", NodeValue::fromString(u""), false},
        {"object", NodeValue::fromObject(shim::makeObjectNode()), true},
        {"empty object reference", NodeValue::fromObject(nullptr), false},
    };
    for (const auto& c : cases) EXPECT_EQ(shim::toBoolean(c.value), c.expected) << c.what;
}

TEST(ToDisplayString, PrintsWholeNumbersAsIntegersAndOthersAsG) {
    struct Case {
        NodeValue value;
        std::u16string expected;
    };
    // Whole numbers that fit a signed 64-bit integer print all their digits, so 1e15 does not
    // become 1e+15. Others get six significant digits: 123456789.5 gives 1.23457e+08. 2^63 is one
    // past the largest such integer and takes the short form, while -2^63 still fits.
    const Case cases[] = {
        {NodeValue::fromNumber(3), u"3"},
        {NodeValue::fromNumber(-0.0), u"0"},
        {NodeValue::fromNumber(-7), u"-7"},
        {NodeValue::fromNumber(2.5), u"2.5"},
        {NodeValue::fromNumber(0.1), u"0.1"},
        {NodeValue::fromNumber(1e15), u"1000000000000000"},
        {NodeValue::fromNumber(123456789.5), u"1.23457e+08"},
        {NodeValue::fromNumber(9223372036854775808.0), u"9.22337e+18"},
        {NodeValue::fromNumber(-9223372036854775808.0), u"-9223372036854775808"},
        {NodeValue::fromBoolean(true), u"true"},
        {NodeValue::fromBoolean(false), u"false"},
        {NodeValue::fromString(u"Start"), u"Start"},
        {NodeValue(), u""},
        {NodeValue::fromObject(shim::makeObjectNode()), u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shim::toDisplayString(c.value), c.expected) << shim::toNumber(c.value);
}

TEST(Truncation, GivesTheIndefiniteIntegerOutsideTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(shim::truncateToInt32(2.9), 2);
    EXPECT_EQ(shim::truncateToInt32(-2.7), -2);
    // The fraction goes before the range is judged, so 2147483647.9 still fits, though it is above
    // the largest int32.
    EXPECT_EQ(shim::truncateToInt32(2147483647.9), 2147483647);
    EXPECT_EQ(shim::truncateToInt32(-2147483648.9), INT32_MIN);
    // Too large, NaN and infinite inputs share one result, the smallest integer; a plain C++ cast
    // would be undefined for them.
    EXPECT_EQ(shim::truncateToInt32(3e10), INT32_MIN);
    EXPECT_EQ(shim::truncateToInt32(std::nan("")), INT32_MIN);
    EXPECT_EQ(shim::truncateToInt32(inf), INT32_MIN);
    EXPECT_EQ(shim::truncateToInt64(-1.0), -1);
    EXPECT_EQ(shim::truncateToInt64(9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(shim::truncateToInt64(std::nan("")), INT64_MIN);
}

}  // namespace
