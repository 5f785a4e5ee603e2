// Support for the Windows test programs: they load yoxi_shim_w64.dll with
// LoadLibrary / GetProcAddress exactly as a game does, and each program runs
// in a scratch working directory of its own (created by the test main), so
// the library's log and uiassets/ lookups are private to it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "yoxi_shim.h"

namespace wintest {

// The DLL, loaded once from the directory of the test program.
HMODULE shimDll();

// Resolves an export; fails the current test (and returns null) when missing.
FARPROC entryPoint(const char* name);

template <class F>
F entry(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(entryPoint(name)));
}

// The directory of the running program, with a trailing backslash.
std::wstring programDir();
// The scratch working directory the test main created for this process.
const std::wstring& scratchDir();

// Whole file as bytes (empty when missing).
std::string readFileBytes(const std::wstring& path);
void writeFileBytes(const std::wstring& path, const std::string& bytes);

// Sets the last-write time of a file or directory `seconds` from now
// (negative: in the past); false when it cannot be opened or set.
bool setModifiedFromNow(const std::wstring& path, long long seconds);

// What the log gained since the object was made: the log is opened once per
// process, so tests look at the lines they caused.
class LogTail {
public:
    LogTail();
    // Raw bytes appended since construction.
    std::string bytes() const;
    // Lines appended since construction, split at CR LF (line ends removed).
    std::vector<std::string> lines() const;

private:
    std::size_t start_;
};

// Runs a program next to the test program and waits; returns its exit code.
int runProgram(const std::wstring& exeName, const std::wstring& arguments,
               const std::wstring& workingDirectory);

}  // namespace wintest

// Resolves an exported entry point with the type of its header declaration.
#define YOXI_ENTRY(name) ::wintest::entry<decltype(&name)>(#name)
