// Small file helpers for host tests (each test process runs in its own
// scratch working directory).
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "author_log.h"

namespace testfiles {

inline std::string read(const std::string& path) {
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
    return out;
}

inline void write(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The registry is looked for at the first player creation of the process;
// tests about the lines of one call drop that one line.
inline std::string withoutRegistryLine(const std::string& text) {
    const std::string prefix = "scene_registry: ";
    if (text.compare(0, prefix.size(), prefix) != 0) return text;
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(end + 1);
}

// What the process log gained since construction.
class ProcessLogTail {
public:
    ProcessLogTail() : start_(read("yoxi_shim.log").size()) {}
    std::string text() const {
        const std::string all = read("yoxi_shim.log");
        return all.size() > start_ ? all.substr(start_) : std::string();
    }

private:
    std::size_t start_;
};

// The author's log switch (YOXI_SHIM_AUTHOR_LOG) set for one scope.
class AuthorLogSwitch {
public:
    explicit AuthorLogSwitch(bool on) {
        if (on) {
            setenv("YOXI_SHIM_AUTHOR_LOG", "1", 1);
        } else {
            unsetenv("YOXI_SHIM_AUTHOR_LOG");
        }
        shim::forgetAuthorLogSwitch();
    }
    ~AuthorLogSwitch() {
        unsetenv("YOXI_SHIM_AUTHOR_LOG");
        shim::forgetAuthorLogSwitch();
    }
    AuthorLogSwitch(const AuthorLogSwitch&) = delete;
    AuthorLogSwitch& operator=(const AuthorLogSwitch&) = delete;
};

}  // namespace testfiles
