// The scene registry (uiassets/scenes.tsv) and movie identification.
//
// A movie is known by its size in bytes and the CRC-32 of its first 4096
// bytes. The registry maps that pair to a scene: its name (which selects the
// scene bundle), stage size and frame rate. It is read once per process, at
// the first player creation, and never changes afterwards. Its rows are
// read with the scene data's reader (scene_row.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "movie_identity.h"
#include "scene_row.h"

namespace shim {

// Loads the registry once per process (called by both player-create paths).
// A missing file leaves it empty for the life of the process.
void ensureSceneRegistry();

// The first registry row whose movie size and CRC-32 match, or null.
const SceneRecord* identifyMovie(const void* bytes, std::uint32_t size);

// The process-wide rows, in file order (empty before ensureSceneRegistry).
const std::vector<SceneRecord>& sceneRegistryRecords();

// The first record of `records` matching the movie, or null.
const SceneRecord* findSceneRecord(const std::vector<SceneRecord>& records, const void* bytes,
                                   std::uint32_t size);

}  // namespace shim
