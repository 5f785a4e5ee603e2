// Reading a whole file of a game directory, for the checker's files.
#pragma once

#include <string>

namespace authoring {

// Appends the file's bytes to `bytes`; false when it cannot be opened or a
// read fails.
bool readFileBytes(const std::string& path, std::string& bytes);

}  // namespace authoring
