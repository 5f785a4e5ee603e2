// The label text of a "T" line, and the comments the tools write.
//
// A T line holds its text after the path, with a backslash before n, r, t or
// another backslash standing for a line feed, carriage return, TAB or
// backslash; any other backslash is the character itself. Other bytes stand
// as they are (the files are read byte for byte).
#pragma once

#include <string>
#include <string_view>

namespace shim {

std::string unescapeBundleText(std::string_view text);
std::string escapeBundleText(std::string_view text);

// A comment line ("# " and the text) that holds `text` whatever it is: each
// control character (a line feed, a TAB, ...) is written as \xNN, so a text
// taken from outside (a movie's file name) can never end the comment, start
// a line or add a field. For bundles and the registry alike.
std::string commentLineText(std::string_view text);

}  // namespace shim
