#include "render/scene_drawing.h"

namespace shim {

// Scenes are not drawn yet.
void drawScene(YoxiPlayer*) {}

}  // namespace shim
