// Bounded reading of a movie's bytes and bit fields: every read checks what
// is left and fails with a SwfError naming the place, so no declared length
// or count is ever trusted beyond the bytes that are really there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace swf {

class SwfBitReader {
public:
    // `where` names the data in error messages ("tag DefineShape at byte 40");
    // `base` is the offset of data[0] in the uncompressed movie.
    SwfBitReader(const std::uint8_t* data, std::size_t size, std::string where,
                 std::size_t base = 0);

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int16_t s16();
    std::int32_t s32();
    // 8.8 fixed point (frame rate, focal point, miter limit), signed.
    double fixed8();
    // IEEE single (filters).
    float f32();
    // `n` bits, most significant first; n from 0 to 32.
    std::uint32_t ub(int n);
    std::int32_t sb(int n);
    // 16.16 fixed point in `n` bits.
    double fb(int n);
    // Moves to the next whole byte (bit fields end there).
    void align();
    // A NUL-terminated string; without the NUL it is an error.
    std::string string();
    // The next `n` bytes, or an error when fewer remain.
    const std::uint8_t* bytes(std::size_t n);
    void skip(std::size_t n) { bytes(n); }

    std::size_t remaining() const { return size_ - pos_; }
    std::size_t position() const { return pos_; }
    const std::uint8_t* current() const { return data_ + pos_; }
    bool atEnd() const { return pos_ >= size_; }
    const std::string& where() const { return where_; }

    [[noreturn]] void fail(const std::string& why) const;

private:
    void need(std::size_t n);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int bitPos_ = 0;  // bits already used of data_[pos_], 0 when aligned
    std::string where_;
    std::size_t base_;
};

}  // namespace swf
