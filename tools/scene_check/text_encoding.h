// What encoding a data file of the game directory is in, for the checker:
// the library reads the registry and the bundles as UTF-8, and a file saved
// as UTF-16 (as some Windows editors do) reads as no line at all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace authoring {

// "UTF-16 (little-endian, with a byte-order mark)" and the like when the
// bytes are UTF-16 text, with or without its byte-order mark; empty when
// they are not.
std::string utf16Description(std::string_view bytes);

// The offset of the first byte that does not belong to a well-formed UTF-8
// sequence (overlong forms, surrogates and values beyond U+10FFFF are not
// well formed), or npos when all of `text` is UTF-8.
std::size_t firstNonUtf8Byte(std::string_view text);

}  // namespace authoring
