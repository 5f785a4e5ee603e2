// The field cursor must read every field exactly as splitting the line at its
// TABs and reading each field with parseCInt32 / parseCDouble does: the bundle
// loader switched from the one to the other, and a bundle must load the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "number_text.h"
#include "tab_field_cursor.h"
#include "text_lines.h"

namespace {

// Doubles compared bit for bit: -0 differs from 0, a NaN equals its own bits.
std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Reads `count` fields of `line` both ways, as text, as int and as double,
// and reports the first field where the cursor differs.
void expectSameAsSplitting(std::string_view line, std::size_t count) {
    std::vector<std::string_view> fields(count);
    shim::splitTabFields(line, fields.data(), count);
    shim::TabFieldCursor asText(line), asInt(line), asDouble(line);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(asText.text(), fields[i]) << "field " << i << " of '" << line << "'";
        EXPECT_EQ(asInt.cInt32(), shim::parseCInt32(fields[i]))
            << "field " << i << " of '" << line << "'";
        EXPECT_EQ(bitsOf(asDouble.cDouble()), bitsOf(shim::parseCDouble(fields[i])))
            << "field " << i << " of '" << line << "'";
    }
}

TEST(TabFieldCursor, ReadsEachFieldAsSplittingAndTheNumberReadersDo) {
    const std::string_view lines[] = {
        // The bundle's usual node line, and the same with fields missing.
        "N\t1\t-\t-\tPart7\tuiassets/scenes/Bench/plate\t2\t327.5\t327\t1\t0.75",
        "N\t0\t-\t-\tButton",
        "N",
        "",
        // Text after the last wanted field (count 11 below) is ignored.
        "N\t1\t-\t-\ta\tb\t1\t2\t3\t4\t5\textra\t6",
        // Empty fields between TABs, and a line that ends with a TAB.
        "\t\t\t",
        "1\t\t2\t",
        // Numbers the quick forms read: signs, points, zeros, leading zeros.
        "0\t-0\t+0\t007\t1.\t.5\t-.5\t0.75\t-12.25\t+3",
        // The longest quick decimal and one digit more (the full reader's).
        "123456789012345\t1234567890123456\t1.23456789012345\t12345678901234.56",
        "999999999\t2147483647\t2147483648\t-2147483649\t99999999999999999999",
        // Forms only the full readers know: space, exponent, hex, words.
        " 5\t\t5\t1e3\t-1E-2\t0x1A\t0x.8\tinf\t-nan\tinfinity",
        "+-1\t--1\t-\t+\t.\t..5\t1.2.3\t12abc\t5 \t3,5",
        // Bytes that are no digits, near the digit range and beyond ASCII.
        "/\t:\t1/2\t9:\t\xC3\xA9\t1\xC3\xA9\t\x80\t\xFF",
        // Three hundred digits with a point: large but finite.
        "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000.5\t1",
    };
    for (const std::string_view line : lines) expectSameAsSplitting(line, 11);
}

TEST(TabFieldCursor, AgreesOnRandomLinesOfNumberishBytes) {
    // Short fields drawn from the bytes number forms are made of, so that
    // nearly every quick-form boundary is met many times.
    const char alphabet[] = "0123456789012345678901234567890123456789..--+ e\tx";
    std::mt19937 random(20261214);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 20000; ++round) {
        std::string line;
        const int size = length(random);
        for (int i = 0; i < size; ++i) line += alphabet[pick(random)];
        expectSameAsSplitting(line, 8);
        if (testing::Test::HasFailure()) break;  // one line is enough to see it
    }
}

}  // namespace
