#include <windows.h>

#include "frame_directory.h"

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
        // Missing, or a name fopen cannot open either (too long for the
        // process's paths, or not a valid name): no frame file below it opens.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_INVALID_NAME)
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

namespace {

// One change notification for the whole game directory, kept to process
// exit, and the directory it watches.
struct GameDirectoryWatch {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string directory;
};

std::string currentDirectory() {
    char buffer[MAX_PATH + 1];
    const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

}  // namespace

bool gameFilesMayHaveChanged() {
    static GameDirectoryWatch* watch = new GameDirectoryWatch();  // kept to process exit
    const std::string here = currentDirectory();
    if (watch->handle == INVALID_HANDLE_VALUE || here != watch->directory) {
        // A first call, or the game changed its working directory.
        if (watch->handle != INVALID_HANDLE_VALUE) FindCloseChangeNotification(watch->handle);
        watch->directory = here;
        watch->handle = here.empty()
                            ? INVALID_HANDLE_VALUE
                            : FindFirstChangeNotificationA(
                                  here.c_str(), TRUE,
                                  FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
        return true;
    }
    if (WaitForSingleObject(watch->handle, 0) != WAIT_OBJECT_0) return false;
    // Armed again before anything is looked at, so a change made while the
    // caller looks is reported by the next call.
    if (!FindNextChangeNotification(watch->handle)) {
        FindCloseChangeNotification(watch->handle);
        watch->handle = INVALID_HANDLE_VALUE;
    }
    return true;
}

bool listFrameDirectory(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    // The same joining as the frame paths: "<directory>/<name>".
    const std::string pattern = directory + "/*";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        std::string name = found.cFileName;
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        names.push_back(std::move(name));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

}  // namespace shim
