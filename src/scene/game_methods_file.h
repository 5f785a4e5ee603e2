// The game's own method names for every scene, uiassets/methods.tsv: "M"
// lines as in a scene bundle ("M<TAB>gameName<TAB>Builtin" or
// "M<TAB>gameName<TAB>=prop"); every other line is ignored. A scene's own M
// line for the same name wins over the game-wide one. Read once per process,
// at the first player creation.
#pragma once

#include <string_view>
#include <vector>

#include "bundle_records.h"

namespace shim {

// The M lines of uiassets/methods.tsv in file order, read on the first call
// (thread-safe); empty without the file.
const std::vector<MethodAliasLine>& gameMethodAliases();

// The M lines of a file's text.
std::vector<MethodAliasLine> parseGameMethodAliases(std::string_view text);

}  // namespace shim
