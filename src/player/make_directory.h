// Creating a directory for the files the library writes (discovery).
#pragma once

#include <string>

namespace shim {

// Creates the directory (its parent must exist). True when it exists as a
// directory afterwards, whether made now or before.
bool makeDirectory(const std::string& path);

}  // namespace shim
