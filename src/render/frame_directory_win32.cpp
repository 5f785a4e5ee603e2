#include "frame_directory.h"

#include <windows.h>

namespace shim {

namespace {

std::uint64_t fileTimeValue(const FILETIME& time) {
    return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000;  // 100 ns units

}  // namespace

// The directory is named in the ANSI code page, as fopen names the frame
// files, so both see the same path after Windows' own path clean-up.
FrameDirectoryLook lookAtFrameDirectory(const std::string& directory) {
    FrameDirectoryLook look;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(directory.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            look.kind = FrameDirectoryLook::Kind::Missing;
        return look;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        look.kind = FrameDirectoryLook::Kind::Missing;
        return look;
    }
    look.kind = FrameDirectoryLook::Kind::Directory;
    look.modified = fileTimeValue(data.ftLastWriteTime);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t nowValue = fileTimeValue(now);
    // A time in the future (a clock set back) is not settled either.
    look.settled =
        nowValue >= look.modified &&
        nowValue - look.modified >= kFrameDirectorySettleSeconds * kFileTimeUnitsPerSecond;
    return look;
}

}  // namespace shim
