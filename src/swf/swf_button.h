// Buttons (DefineButton, DefineButton2): the characters each state shows.
#pragma once

#include <cstdint>
#include <vector>

#include "swf_bit_reader.h"
#include "swf_filter.h"
#include "swf_records.h"

namespace swf {

struct SwfButtonRecord {
    bool up = false, over = false, down = false, hitTest = false;
    std::uint16_t characterId = 0;
    std::uint16_t depth = 0;
    SwfMatrix matrix;
    SwfColorTransform colorTransform;
    int filterCount = 0;
    std::vector<SwfFilter> filters;
    std::uint8_t blendMode = 0;  // 0 or 1: normal
};

struct SwfButton {
    std::uint16_t id = 0;
    int version = 1;
    bool trackAsMenu = false;
    std::vector<SwfButtonRecord> records;
    bool hasActions = false;
    // DefineButtonCxform: a colour transform of all the button's characters.
    SwfColorTransform colorTransform;
};

// DefineButton (version 1) or DefineButton2 (version 2).
SwfButton readDefineButton(SwfBitReader& in, int version);

}  // namespace swf
