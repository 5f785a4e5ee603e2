// The optional RmlUi presentation of scenes.
#pragma once

struct YoxiPlayer;

namespace shim {

// Whether players are drawn through RmlUi instead of the quad pipeline.
bool isRmlEnabled();
// RmlUi's clock, in seconds.
void setRmlElapsedTime(double seconds);
// Builds the RML document of an identified player (brings RmlUi up on first use).
void buildPlayerDocument(YoxiPlayer* player);
void renderPlayerContext(YoxiPlayer* player);
void releasePlayerContext(YoxiPlayer* player);

}  // namespace shim
