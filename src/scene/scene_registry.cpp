#include "scene/scene_registry.h"

namespace shim {

// The registry file is not read yet: every movie is unidentified.
void ensureSceneRegistry() {}

const SceneRecord* identifyMovie(const void*, std::uint32_t) { return nullptr; }

}  // namespace shim
