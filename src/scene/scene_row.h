// Registry rows as text: what the authoring tools write into
// uiassets/scenes.tsv for a movie (no log, no files, no state).
#pragma once

#include <string>

#include "scene_registry.h"

namespace shim {

// The registry row for a record, without line end: name, size in decimal,
// CRC-32 as eight upper-case hex digits, width, height, frame rate (shortest
// text that reads back as the same float) and doc, separated by TABs.
std::string formatSceneRow(const SceneRecord& record);

// Why a record cannot be written as a registry row that reads back as the
// same record (a TAB or line end inside the name or doc, an empty name, a
// name starting with "#" or with a UTF-8 byte-order mark, which a reader skips
// at the start of the file), or null when it can.
const char* sceneRowProblem(const SceneRecord& record);

}  // namespace shim
