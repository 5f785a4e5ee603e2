// The scene registry (uiassets/scenes.tsv) and movie identification.
#pragma once

#include <cstdint>
#include <string>

namespace shim {

// One row of the registry.
struct SceneRecord {
    std::string name;
    std::uint32_t movieSize = 0;
    std::uint32_t crc = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float frameRate = 0.0f;
    std::string doc;
};

// Loads the registry once per process (called by both player-create paths).
void ensureSceneRegistry();

// The first registry row whose movie size and CRC-32 match, or null.
const SceneRecord* identifyMovie(const void* bytes, std::uint32_t size);

}  // namespace shim
