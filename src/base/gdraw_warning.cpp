#include "gdraw_warning.h"

#include "shim_log.h"
#include "shim_state.h"

namespace shim {

void sendGDrawWarning(void* context, std::string message) {
    // The runtime's buffer holds 1023 characters, for the log and the
    // callback alike.
    if (message.size() > 1023) message.resize(1023);
    shimLog("GDrawWarning: %s", message.c_str());
    ShimState& state = shimState();
    if (YoxiWarningCallback callback = state.warningCallback.load()) {
        callback(state.warningUserData.load(), context, 101, message.c_str());
    }
}

}  // namespace shim
