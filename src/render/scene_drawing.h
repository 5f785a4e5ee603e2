// Drawing a player's scene with the library's own quad pipeline.
#pragma once

struct YoxiPlayer;

namespace shim {

// Does nothing for a null player or while no GDraw table is installed.
void drawScene(YoxiPlayer* player);

}  // namespace shim
