#include "win_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace wintest {
namespace {
std::wstring g_scratch;
}

std::wstring programDir() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path, n);
    // With no separator, npos + 1 wraps to 0 and the result is empty.
    return s.substr(0, s.find_last_of(L"\\/") + 1);
}

HMODULE shimDll() {
    // The static keeps the first result, so a failed load stays null and is not retried.
    static HMODULE dll = LoadLibraryW((programDir() + L"yoxi_shim_w64.dll").c_str());
    return dll;
}

FARPROC entryPoint(const char* name) {
    HMODULE dll = shimDll();
    if (dll == nullptr) {
        ADD_FAILURE() << "yoxi_shim_w64.dll did not load";
        return nullptr;
    }
    FARPROC p = GetProcAddress(dll, name);
    if (p == nullptr) ADD_FAILURE() << "the DLL does not export " << name;
    return p;
}

const std::wstring& scratchDir() { return g_scratch; }

std::string readFileBytes(const std::wstring& path) {
    std::string out;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (f == nullptr) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
    return out;
}

void writeFileBytes(const std::wstring& path, const std::string& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    // ASSERT_NE returns from this function only; the calling test carries on.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

bool setModifiedFromNow(const std::wstring& path, long long seconds) {
    HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) +
        static_cast<std::uint64_t>(seconds * 10000000ll);  // 100 ns ticks, wrapping for < 0
    const FILETIME when{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const BOOL set = SetFileTime(handle, nullptr, nullptr, &when);
    CloseHandle(handle);
    return set != FALSE;
}

LogTail::LogTail() : start_(readFileBytes(scratchDir() + L"yoxi_shim.log").size()) {}

std::string LogTail::bytes() const {
    const std::string all = readFileBytes(scratchDir() + L"yoxi_shim.log");
    // The size check also keeps substr from throwing if the log is now shorter than start_.
    return all.size() > start_ ? all.substr(start_) : std::string();
}

std::vector<std::string> LogTail::lines() const {
    std::vector<std::string> out;
    const std::string text = bytes();
    std::size_t pos = 0;
    while (pos < text.size()) {
        // "a\r\nb" gives "a" and "b"; "a\r\n" gives just "a", as pos then equals the size and the
        // loop ends.
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            out.push_back(text.substr(pos));
            break;
        }
        out.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

int runProgram(const std::wstring& exeName, const std::wstring& arguments,
               const std::wstring& workingDirectory) {
    std::wstring exe = programDir() + exeName;
    // The quotes keep a path with spaces as one argument. CreateProcessW may write to its command
    // line, so this has to be a modifiable string.
    std::wstring command = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        workingDirectory.c_str(), &si, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    // Both handles belong to the caller, and the process handle must stay open until the exit code
    // is read.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

}  // namespace wintest

// Each test program works in a scratch directory of its own, made fresh next
// to the program, before anything loads the DLL.
int main(int argc, char** argv) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring name(exe);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    std::wstring base = wintest::programDir() + L"scratch\\";
    CreateDirectoryW(base.c_str(), nullptr);
    wchar_t unique[64];
    swprintf(unique, 64, L"-%lu-%lu", GetCurrentProcessId(), GetTickCount());
    wintest::g_scratch = base + name + unique + L"\\";
    CreateDirectoryW(wintest::g_scratch.c_str(), nullptr);
    SetCurrentDirectoryW(wintest::g_scratch.c_str());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
