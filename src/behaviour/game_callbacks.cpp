#include "behaviour/game_callbacks.h"

namespace shim {

// Calls to the game are not made yet.
void emitToGame(YoxiPlayer*, const char16_t*, int, double, double) {}

}  // namespace shim
