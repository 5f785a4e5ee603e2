#include "gdraw_warning.h"

#include "shim_log.h"
#include "shim_state.h"

namespace shim {

void sendGDrawWarning(void* context, std::string message) {
    // The runtime's buffer holds 1023 characters, for the log and the
    // callback alike.
    if (message.size() > 1023) message.resize(1023);
    shimLog("GDrawWarning: %s", message.c_str());
    const auto installed = shimState().warning.load();
    if (installed.callback != nullptr) {
        installed.callback(installed.userData, context, 101, message.c_str());
    }
}

}  // namespace shim
