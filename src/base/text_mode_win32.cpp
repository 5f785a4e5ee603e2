// Windows: the C runtime's text mode reads each CR LF as LF.
#include "text_mode.h"

namespace shim {

bool textModeDropsCarriageReturns() { return true; }

}  // namespace shim
