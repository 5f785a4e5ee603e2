// A movie's identity: its size in bytes and the CRC-32 of its first 4096
// bytes. Shared by the library and the authoring tools (no log, no files, no
// state).
#pragma once

#include <cstdint>

namespace shim {

// CRC-32 (zlib/PNG) of the first min(size, 4096) bytes; 0 for no bytes.
std::uint32_t movieCrc32(const void* bytes, std::uint32_t size);

}  // namespace shim
