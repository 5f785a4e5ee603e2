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
    std::fwrite(message.data(), 1, message.size(), f);
    std::fputc('\n', f);
    std::fflush(f);
    return true;
}

LogFile& processLog() {
    // Never destroyed: messages from other static destructors at exit still
    // have a file to go to, and the handle is closed by the process teardown.
    static LogFile* log = new LogFile("yoxi_shim.log");
    return *log;
}

void shimLogV(const char* format, va_list args) {
    processLog().writeLine(formatTextV(format, args));
}

void shimLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    shimLogV(format, args);
    va_end(args);
}

}  // namespace shim
