// The method table of a player: the built-in names, the game-wide aliases of
// uiassets/methods.tsv and the scene's own M lines, which win over game-wide
// lines of the same name. Lines that cannot be taken (a built-in name, a
// target that is neither a built-in method nor "=prop") are ignored; the
// author's log says why.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bundle_records.h"
#include "method_table.h"

namespace shim {

// Null when neither list holds a line: the built-in names alone serve.
std::shared_ptr<const MethodTable> sceneMethodTable(const std::vector<MethodAliasLine>& gameWide,
                                                    const std::vector<MethodAliasLine>& scene,
                                                    const std::string& sceneName);

}  // namespace shim
