// The choice between the two presentations of a scene: the library's own
// quad renderer (render/) or, when YOXI_SHIM_RML switched it on, the player's
// RmlUi context (rml/).
#pragma once

struct YoxiPlayer;

namespace shim {

// Draws one frame of the player (null: the direct renderer does nothing, the
// RmlUi presentation renders no context).
void drawPlayer(YoxiPlayer* player);

}  // namespace shim
