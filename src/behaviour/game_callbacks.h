// The one road by which the library calls the game: the external-function
// callback the game installs.
#pragma once

struct YoxiPlayer;

namespace shim {

// Emits `name` (NUL-terminated UTF-16) with `count` number arguments.
void emitToGame(YoxiPlayer* player, const char16_t* name, int count, double argument0,
                double argument1);

}  // namespace shim
