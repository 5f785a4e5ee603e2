// Display filters (drop shadow, blur, glow, bevel, ...): the importer does
// not draw them, but their list must be stepped over to reach what follows.
#pragma once

#include "swf_bit_reader.h"

namespace swf {

// Reads a filter list (count, then each filter) and returns how many
// filters it held.
int skipFilterList(SwfBitReader& in);

}  // namespace swf
