// A line of a game-wide settings file (uiassets/input.tsv): "key<TAB>value".
// Text after a second TAB is not part of the value.
#pragma once

#include <string_view>

namespace shim {

struct SettingLine {
    std::string_view key;
    std::string_view value;
};

// False for an empty line, a comment ('#' first) and a line with no TAB
// after its key: none of them sets anything.
bool readSettingLine(std::string_view line, SettingLine& out);

}  // namespace shim
