#include "frame_directory.h"

#include <windows.h>

namespace shim {

// The directory is named in the ANSI code page, as fopen names the frame
// files, so both see the same path after Windows' own path clean-up.
bool frameDirectoryIsMissing(const std::string& directory) {
    const DWORD attributes = GetFileAttributesA(directory.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace shim
