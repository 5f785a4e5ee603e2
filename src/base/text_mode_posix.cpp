// Host build: text mode is the same as binary mode; line ends come as stored.
#include "text_mode.h"

namespace shim {

bool textModeDropsCarriageReturns() { return false; }

}  // namespace shim
