// The one road by which the library calls the game: the external-function
// callback the game installs. Presses, focus changes and the end of intro
// and credits animations all reach the game through emitToGame.
#pragma once

#include <cstddef>

struct YoxiPlayer;

namespace shim {

// Emits `name` (NUL-terminated UTF-16) with `count` number arguments to the
// installed callback, synchronously, then logs
// "emit <name>(<count>) -> game [<scene>]". Does nothing at all when no
// callback is installed.
//
// The callback may call back into the library, emit again, and destroy or
// create players (the player passed here included): nothing of the player
// is read after the callback returns, and the log line always names the
// call it follows.
void emitToGame(YoxiPlayer* player, const char16_t* name, int count, double argument0,
                double argument1);

// Capacity of the process-wide name buffer, in units without the terminator.
// The names the library emits are far shorter; a longer name is cut there.
constexpr std::size_t kEmitNameCapacity = 63;

}  // namespace shim
