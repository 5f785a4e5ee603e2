/*
 * Reads a whole file in binary mode, block by block; after a read error the bytes already appended
 * stay in the caller's string.
 */
#include "file_bytes.h"

#include <cstdio>

namespace authoring {

bool readFileBytes(const std::string& path, std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char block[65536];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

}  // namespace authoring
