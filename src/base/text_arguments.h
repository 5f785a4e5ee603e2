// Text arguments as the entry points receive them: a pointer and a signed
// 32-bit length whose meaning differs between families. Each reader states
// its family's rule; none of them reads past what its rule allows.
#pragma once

#include <cstdint>
#include <string>

namespace shim {

// Fast names and string writes. UTF-16: a negative length copies up to the
// first zero unit, otherwise at most `length` units, still stopping at a zero
// unit. UTF-8: a negative length means up to the zero byte, otherwise exactly
// `length` bytes (zero bytes stay). Null gives "".
std::u16string textFromUtf16Units(const std::uint16_t* units, std::int32_t length);
std::u16string textFromUtf8Bytes(const char* text, std::int32_t length);

// Font names. UTF-8: a length below 1 means up to the zero byte, otherwise
// exactly `length` bytes; `text` must not be null. UTF-16: at most `length`
// units, stopping at a zero unit; null or a length of 0 or less gives "".
// Both give UTF-8.
std::string fontNameFromUtf8(const char* text, std::int32_t length);
std::string fontNameFromUtf16(const std::uint16_t* units, std::int32_t length);

// A zero-terminated UTF-16 text as UTF-8; null gives "".
std::string utf8FromZeroTerminatedUtf16(const char16_t* units);

}  // namespace shim
