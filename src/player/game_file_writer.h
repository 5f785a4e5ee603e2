// Opening the files the library writes (discovery's rows and bundles) only
// where they stay inside the game directory.
#pragma once

#include <cstdio>
#include <string>

namespace shim {

// Opens `path` (relative to the game directory) with the stdio `mode` ("w",
// "a"), unless the path or a directory on it is a link that leads out of the
// game directory or to nothing: then null, with `refusal` saying which part
// and why. A file not there yet is created first without following any link.
// Null with an empty refusal when the file cannot be opened for another
// reason.
std::FILE* openInsideGameDirectory(const std::string& path, const char* mode, std::string& refusal);

// The same check for a directory the library is about to write into: empty
// when it is inside (or missing), else why not.
std::string gameDirectoryRefusal(const std::string& directory);

}  // namespace shim
