#include "shim_log.h"

#include "text_format.h"

namespace shim {

LogFile::~LogFile() {
    if (std::FILE* f = file_.exchange(nullptr)) std::fclose(f);
}

bool LogFile::writeLine(const std::string& message) {
    std::FILE* f = file_.load(std::memory_order_acquire);
    if (f == nullptr) {
        // The file is opened (and so truncated) once: a second thread
        // opening it as well would truncate the lines the first one had
        // already written.
        std::lock_guard<std::mutex> lock(openMutex_);
        f = file_.load(std::memory_order_acquire);
        if (f == nullptr) {
            f = std::fopen(path_.c_str(), "w");
            if (f == nullptr) return false;
            file_.store(f, std::memory_order_release);
        }
    }
    // One stdio call per line: stdio locks the stream for each call, so a
    // line written whole is never split by another thread's line.
    std::string line;
    line.reserve(message.size() + 1);
    line.append(message).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), f);
    std::fflush(f);
    return true;
}

LogFile& processLog() {
    // Never destroyed: messages from other static destructors at exit still
    // have a file to go to, and the handle is closed by the process teardown.
    static LogFile* log = new LogFile("yoxi_shim.log");
    return *log;
}

namespace {
std::atomic<LogObserver> g_observer{nullptr};
}

void setLogObserverForTesting(LogObserver observer) { g_observer = observer; }

void shimLogV(const char* format, va_list args) {
    const std::string message = formatTextV(format, args);
    if (LogObserver observer = g_observer.load()) observer(message);
    processLog().writeLine(message);
}

void shimLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    shimLogV(format, args);
    va_end(args);
}

}  // namespace shim
