// The library's one diagnostic channel: yoxi_shim.log in the working directory.
//
// Opened (truncated) at the first message of the process, one flushed line
// per message, never closed. While the file cannot be opened every message is
// dropped and the next one tries again.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "text_format.h"

namespace shim {

class LogFile {
public:
    explicit LogFile(std::string path) : path_(std::move(path)) {}
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile();

    // Writes `message` and one newline (CR LF on Windows, text mode) and
    // flushes. Returns false when the message was dropped.
    bool writeLine(const std::string& message);

private:
    std::string path_;
    std::atomic<std::FILE*> file_{nullptr};
    std::mutex openMutex_;
};

// The process's log, yoxi_shim.log in the current working directory.
LogFile& processLog();

// Formats one message (printf conventions, see text_format.h) and writes it
// as a line of the process log.
void shimLog(const char* format, ...) YOXI_PRINTF_FORMAT(1, 2);
void shimLogV(const char* format, va_list args);

// Tests only: a function called with each message of the process log, on the
// logging thread, just before the line is written (null: none).
using LogObserver = void (*)(const std::string& message);
void setLogObserverForTesting(LogObserver observer);

}  // namespace shim
