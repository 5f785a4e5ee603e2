// Writing bundle records back as lines.
//
// A record is written only when its line reads back as the same record:
// what a field cannot hold (a TAB, a line end or another control character
// in a name, a path or a link; a raw line that would read as a line of a
// known kind) is refused with the reason. A label's text is escaped instead.
#pragma once

#include <string>
#include <string_view>

#include "bundle_records.h"
#include "written_line.h"

namespace shim {

WrittenLine writeBundleLine(const BundleLine& record);

// Why a field that is written as it stands cannot hold `text`, or null when
// it can: a TAB, line end or other control character, which would split
// the line differently or change its end.
const char* plainFieldProblem(std::string_view text);

// The settings of a style in the order an S line holds them ("size=24",
// "color=#FF0000", ...), TAB-separated, without the path.
std::string styleSettingsText(const TextStyle& style);

}  // namespace shim
