#include "scene/scene_bundle.h"

namespace shim {

// Bundles are not read yet.
bool loadSceneBundle(YoxiPlayer*) { return false; }

}  // namespace shim
