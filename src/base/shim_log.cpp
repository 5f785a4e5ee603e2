#include "shim_log.h"

#include "text_format.h"

namespace shim {

LogFile::~LogFile() {
    if (std::FILE* f = file_.exchange(nullptr)) std::fclose(f);
}

bool LogFile::writeLine(const std::string& message) {
    std::FILE* f = file_.load(std::memory_order_acquire);
    if (f == nullptr) {
        std::FILE* opened = std::fopen(path_.c_str(), "w");
        if (opened == nullptr) return false;
        // Two threads racing on the very first message both opened the file;
        // the loser closes its handle and writes through the winner's.
        if (file_.compare_exchange_strong(f, opened, std::memory_order_acq_rel)) {
            f = opened;
        } else {
            std::fclose(opened);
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
