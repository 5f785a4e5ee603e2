// What is wrong with a PNG file, in words an author can act on: the checks
// the library's image decoder leaves out (chunk CRC-32s, the zlib stream's
// own checksum, the amount of pixel data) plus the library's own decoding
// and side limit.
#pragma once

#include <string>
#include <vector>

namespace authoring {

// A PNG file's width and height as its header gives them.
struct PngSize {
    unsigned width = 0;
    unsigned height = 0;
    bool known = false;  // false when the file has no readable header
};

// The problems of the PNG file at `path`, each one sentence without the
// path; empty when the file is a sound PNG the library can draw. A file that
// cannot be opened gives "cannot be read". `size`, when given, receives the
// header's width and height.
std::vector<std::string> pngProblems(const std::string& path, PngSize* size = nullptr);

}  // namespace authoring
