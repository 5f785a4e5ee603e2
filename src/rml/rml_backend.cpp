#include "rml/rml_backend.h"

namespace shim {

// The RmlUi presentation is not built yet: it stays off.
bool isRmlEnabled() { return false; }
void setRmlElapsedTime(double) {}
void buildPlayerDocument(YoxiPlayer*) {}
void renderPlayerContext(YoxiPlayer*) {}
void releasePlayerContext(YoxiPlayer*) {}

}  // namespace shim
