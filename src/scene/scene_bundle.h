// The scene bundle loader: fills an identified player's tree from
// uiassets/scenes/<scene>.scene.
#pragma once

struct YoxiPlayer;

namespace shim {

// True when the bundle file was opened and read.
bool loadSceneBundle(YoxiPlayer* player);

}  // namespace shim
