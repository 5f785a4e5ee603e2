#include "library_table.h"

#include <map>
#include <mutex>
#include <string>

#include "shim_log.h"
#include "shim_state.h"

namespace shim {
namespace {

// The table and its id counter, guarded by the process mutex. Created on
// first use (thread-safe), released at process exit.
struct LibraryTable {
    std::int32_t nextId = 1;
    std::map<std::int32_t, std::string> urls;
};

LibraryTable& libraryTable() {
    static LibraryTable table;
    return table;
}

}  // namespace

std::int32_t createLibrary(const char* url) {
    std::int32_t id = 0;
    {
        std::lock_guard<std::mutex> lock(shimState().mutex);
        LibraryTable& table = libraryTable();
        id = table.nextId;
        // Wraps instead of overflowing after 2^31 libraries.
        table.nextId = static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 1u);
        table.urls[id] = url != nullptr ? std::string(url) : std::string();
    }
    // The line is written with the mutex released: no lock is held around
    // file I/O.
    shimLog("YoxiLibraryCreateFromMemory url=%s -> %d", url != nullptr ? url : "(null)", id);
    return id;
}

void destroyLibrary(std::int32_t id) {
    std::lock_guard<std::mutex> lock(shimState().mutex);
    libraryTable().urls.erase(id);
}

bool libraryExists(std::int32_t id) {
    std::lock_guard<std::mutex> lock(shimState().mutex);
    return libraryTable().urls.count(id) != 0;
}

void clearLibraryTableForTesting() {
    std::lock_guard<std::mutex> lock(shimState().mutex);
    libraryTable().urls.clear();
}

}  // namespace shim
