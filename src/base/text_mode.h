// What the C runtime's text mode does to line ends when a file is read.
#pragma once

namespace shim {

// True where text mode itself turns each CR LF into LF (the Windows C
// runtime); false where text mode reads the bytes as stored.
bool textModeDropsCarriageReturns();

}  // namespace shim
