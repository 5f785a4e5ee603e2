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

// CRC-32 (zlib/PNG) of the first min(size, 4096) bytes; 0 for no bytes.
std::uint32_t movieCrc32(const void* bytes, std::uint32_t size);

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

// The registry row for a record, without line end: name, size in decimal,
// CRC-32 as eight upper-case hex digits, width, height, frame rate (shortest
// text that reads back as the same float) and doc, separated by TABs.
std::string formatSceneRow(const SceneRecord& record);

// Why a record cannot be written as a registry row that reads back as the
// same record (a TAB or line end inside the name or doc, an empty name, or a
// name starting with "#"), or null when it can.
const char* sceneRowProblem(const SceneRecord& record);

}  // namespace shim
