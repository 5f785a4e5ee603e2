// Reading one bundle line into its record.
//
// The library's loader reads each line with the fast forms: bundleLineKind
// (bundle_records.h), then the reader of that kind, which gives views into
// the line and numbers and takes no heap memory. The tools read whole lines
// into owned records with readBundleLine, which also says what is wrong with
// a line (a problem never stops a line from being read the way the library
// reads it).
#pragma once

#include <string_view>
#include <vector>

#include "bundle_records.h"
#include "data_problem.h"

namespace shim {

// A line of kind Node. Numbers are read as C atoi / atof read them; fields
// the line does not have are empty (numbers 0).
NodeLineView readNodeLine(std::string_view line);

// A line of kind Navigation.
NavigationLineView readNavigationLine(std::string_view line);

// A line of kind Text: the path up to the second TAB, the text after it (TABs
// included). False when the line has no TAB after its path: such a line is
// not a text line and the library ignores it.
bool readTextLine(std::string_view line, TextLineView& out);

// Lines of kinds Style, Method and Play. `problems`, when given, receives
// what the reader could not use (an unknown setting, an unreadable value).
TextStyleLine readTextStyleLine(std::string_view line, std::vector<LineProblem>* problems);
MethodAliasLine readMethodAliasLine(std::string_view line, std::vector<LineProblem>* problems);
PlayLine readPlayLine(std::string_view line, std::vector<LineProblem>* problems);

// One setting of an S line ("size=24"), applied to `style`. False when the
// key is unknown or the value unreadable: `style` is then unchanged and
// `why` says what is wrong.
bool readStyleSetting(std::string_view setting, TextStyle& style, std::string& why);

// Any line, as its record: lines of no kind the library knows, comments and
// empty lines become RawLines holding the line as it stands.
BundleLine readBundleLine(std::string_view line, std::vector<LineProblem>* problems = nullptr);

}  // namespace shim
