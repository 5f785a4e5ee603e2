/*
 * Reads little-endian integers, fixed-point numbers, strings and bit fields from a buffer it does
 * not own, which must outlive the reader. All reads share one cursor, pos_ plus bitPos_:
 * byte-level reads first call align(), dropping the unused bits of a half-read byte, while ub()
 * carries on from the exact bit. Failures go through fail(), which throws.
 */
#include "swf_bit_reader.h"

#include <cstring>
#include <utility>

#include "swf_error.h"

namespace swf {

SwfBitReader::SwfBitReader(const std::uint8_t* data, std::size_t size, std::string where,
                           std::size_t base)
    : data_(data), size_(data == nullptr ? 0 : size), where_(std::move(where)), base_(base) {}

void SwfBitReader::fail(const std::string& why) const {
    throw SwfError(where_ + ": " + why + " (at byte " + std::to_string(base_ + pos_) + ")");
}

void SwfBitReader::need(std::size_t n) {
    // pos_ never exceeds size_, so this subtraction cannot wrap, whereas pos_ + n could for a huge
    // n.
    if (n > size_ - pos_) {
        fail("truncated: needs " + std::to_string(n) + " more bytes, " +
             std::to_string(size_ - pos_) + " left");
    }
}

std::uint8_t SwfBitReader::u8() {
    align();
    need(1);
    return data_[pos_++];
}

std::uint16_t SwfBitReader::u16() {
    align();
    need(2);
    const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t SwfBitReader::u32() {
    align();
    need(4);
    const std::uint32_t v = static_cast<std::uint32_t>(data_[pos_]) |
                            (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
                            (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) |
                            (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
}

std::int16_t SwfBitReader::s16() { return static_cast<std::int16_t>(u16()); }
std::int32_t SwfBitReader::s32() { return static_cast<std::int32_t>(u32()); }
// Bytes 80 01 give 0x0180 = 384, hence 1.5.
double SwfBitReader::fixed8() { return s16() / 256.0; }

float SwfBitReader::f32() {
    const std::uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t SwfBitReader::ub(int n) {
    if (n < 0 || n > 32) fail("bit field of " + std::to_string(n) + " bits");
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        if (pos_ >= size_) fail("truncated inside a bit field");
        // Byte 0xB4 (10110100): ub(3) takes 101 = 5, then ub(5) takes 10100 = 20.
        const int bit = (data_[pos_] >> (7 - bitPos_)) & 1;
        v = (v << 1) | static_cast<std::uint32_t>(bit);
        if (++bitPos_ == 8) {
            bitPos_ = 0;
            ++pos_;
        }
    }
    return v;
}

std::int32_t SwfBitReader::sb(int n) {
    // Zero bits would make the shift by n - 1 below negative.
    if (n == 0) return 0;
    const std::uint32_t v = ub(n);
    // Sets all bits above the field when its top bit is set: with n = 5, 11110 is 30 and becomes
    // -2. At n = 32 the value already fills the word, and 1u << 32 would be undefined.
    if (n < 32 && (v & (1u << (n - 1))) != 0) {
        return static_cast<std::int32_t>(v | ~((1u << n) - 1u));
    }
    return static_cast<std::int32_t>(v);
}

double SwfBitReader::fb(int n) { return sb(n) / 65536.0; }

void SwfBitReader::align() {
    if (bitPos_ != 0) {
        bitPos_ = 0;
        ++pos_;
    }
}

std::string SwfBitReader::string() {
    align();
    const void* end = std::memchr(data_ + pos_, 0, size_ - pos_);
    if (end == nullptr) fail("truncated: string without its terminating zero");
    const std::size_t n = static_cast<const std::uint8_t*>(end) - (data_ + pos_);
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    // The extra 1 steps over the NUL, which the result leaves out.
    pos_ += n + 1;
    return s;
}

// Returns a pointer into the buffer, not a copy.
const std::uint8_t* SwfBitReader::bytes(std::size_t n) {
    align();
    need(n);
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

}  // namespace swf
