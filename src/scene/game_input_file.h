// The game's input settings, uiassets/input.tsv: lines "key<TAB>value".
//
//   mouse        on | off       mouse events take effect (default off)
//   button-down  K              the event kind of a mouse button press
//   button-up    K              the event kind of a mouse button release
//   hover        on | off       moving over a control focuses it (default on)
//
// Lines starting with '#', blank lines, unknown keys and values that cannot
// be read are ignored; a later line for a key replaces an earlier one. The
// file is read once per process, at the first player creation; without it the
// mouse stays off.
#pragma once

#include <string_view>

#include "input_settings.h"

namespace shim {

// The settings of uiassets/input.tsv, read on the first call (thread-safe).
const InputSettings& gameInputSettings();

// The settings a file's text gives.
InputSettings parseInputSettings(std::string_view text);

}  // namespace shim
