// YoxiGDrawSendWarning: a warning of the game's renderer, logged and handed
// to the warning callback the game installed.
#pragma once

#include <string>

namespace shim {

// Cuts the message to the 1023 characters of the runtime's buffer, logs
// "GDrawWarning: <message>" and calls the warning callback, if one is
// installed, with code 101 (no lock held).
void sendGDrawWarning(void* context, std::string message);

}  // namespace shim
