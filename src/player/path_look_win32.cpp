#include <windows.h>

#include <cwctype>

#include "path_look.h"

namespace shim {

namespace {

// The path Windows ends at for an existing file or directory, links and
// junctions followed; empty when it cannot be opened.
std::wstring finalPath(const std::string& path) {
    // Named in the ANSI code page, as fopen names the files written.
    HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::wstring();
    std::wstring text(1024, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, &text[0], static_cast<DWORD>(text.size()), 0);
    if (length >= text.size()) {
        text.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, &text[0], static_cast<DWORD>(text.size()), 0);
    }
    CloseHandle(handle);
    if (length == 0 || length >= text.size()) return std::wstring();
    text.resize(length);
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

}  // namespace

PathLook lookAtPath(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathLook::Missing;
    const std::wstring resolved = finalPath(path);
    if (resolved.empty()) {
        return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? PathLook::LinkToNothing
                                                                : PathLook::Outside;
    }
    const std::wstring root = finalPath(".");
    if (root.empty()) return PathLook::Outside;
    const bool inside =
        resolved == root ||
        (resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0 &&
         (root.back() == L'\\' || resolved[root.size()] == L'\\'));
    return inside ? PathLook::Inside : PathLook::Outside;
}

NewFile createNewFile(const std::string& path) {
    // CREATE_NEW fails on anything there, a link to nothing included (which
    // Wine does not even show as there).
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NewFile::Taken
                                                                           : NewFile::Failed;
    }
    CloseHandle(handle);
    return NewFile::Created;
}

}  // namespace shim
