#include "scene/library_table.h"

#include <mutex>

#include "core/shim_log.h"
#include "core/shim_state.h"

namespace shim {

std::int32_t createLibrary(const char* url) {
    ShimState& state = shimState();
    std::lock_guard<std::mutex> lock(state.mutex);
    const std::int32_t id = state.nextLibraryId;
    // Wraps instead of overflowing after 2^31 libraries.
    state.nextLibraryId = static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 1u);
    state.libraries[id] = url != nullptr ? std::string(url) : std::string();
    shimLog("YoxiLibraryCreateFromMemory url=%s -> %d", url != nullptr ? url : "(null)", id);
    return id;
}

void destroyLibrary(std::int32_t id) {
    ShimState& state = shimState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.libraries.erase(id);
}

}  // namespace shim
