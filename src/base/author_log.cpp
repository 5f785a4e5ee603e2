/*
 * Caches an environment switch in one atomic, so later calls skip getenv until the cache is reset.
 */
#include "author_log.h"

#include <atomic>
#include <cstdlib>

namespace shim {
namespace {

// -1 not read yet, 0 off, 1 on.
std::atomic<int> authorLogState{-1};

}  // namespace

bool authorLogOn() {
    int state = authorLogState.load(std::memory_order_relaxed);
    if (state < 0) {
        const char* value = std::getenv("YOXI_SHIM_AUTHOR_LOG");
        // Only the first character counts: "1" and "10" switch it on, "0" and "true" do not.
        state = value != nullptr && value[0] == '1' ? 1 : 0;
        authorLogState.store(state, std::memory_order_relaxed);
    }
    return state == 1;
}

void forgetAuthorLogSwitch() { authorLogState.store(-1, std::memory_order_relaxed); }

}  // namespace shim
