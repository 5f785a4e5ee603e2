// The scene registry (uiassets/scenes.tsv) and movie identification.
//
// A movie is known by its size in bytes and the CRC-32 of its first 4096
// bytes. The registry maps that pair to a scene: its name (which selects the
// scene bundle), stage size and frame rate. It is read once per process, at
// the first player creation, and never changes afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "movie_identity.h"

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
// A missing file leaves it empty for the life of the process.
void ensureSceneRegistry();

// The first registry row whose movie size and CRC-32 match, or null.
const SceneRecord* identifyMovie(const void* bytes, std::uint32_t size);

// The process-wide rows, in file order (empty before ensureSceneRegistry).
const std::vector<SceneRecord>& sceneRegistryRecords();

// Parsing, callable on a memory buffer without touching the process-wide
// registry. `text` is the file's content; lines follow the rules of
// text_lines.h.
std::vector<SceneRecord> parseSceneRegistry(std::string_view text);
// Whether a line of the registry is a scene row (not empty, not a comment).
bool isSceneRow(std::string_view line);
// One scene row (a line for which isSceneRow holds).
SceneRecord parseSceneRow(std::string_view line);

// The first record of `records` matching the movie, or null.
const SceneRecord* findSceneRecord(const std::vector<SceneRecord>& records, const void* bytes,
                                   std::uint32_t size);

}  // namespace shim
