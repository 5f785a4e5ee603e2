// The optional RmlUi presentation of scenes: switched on once per process by
// YOXI_SHIM_RML, it gives each identified player an RmlUi context holding
// the RML document of its scene and draws that instead of the quad pipeline.
#pragma once

#include <cstddef>
#include <string>

struct YoxiPlayer;

namespace shim {

class RmlEngine;

// The scene font, relative to the game directory, and the family the
// documents' style asks for. The face is registered under that family, so any
// TrueType font copied to the path draws the labels, whatever its own name.
constexpr const char* kRmlFontPath = "uiassets/font/Galvorine.ttf";
constexpr const char* kRmlFontFamily = "Galvorine";

// Whether players are drawn through RmlUi instead of the quad pipeline.
bool isRmlEnabled();
// Runs the bring-up on the first call (reads YOXI_SHIM_RML, initialises
// RmlUi, loads the font); returns whether the backend is on.
bool bringUpRml();
// RmlUi's clock, in seconds: set from the player being drawn.
void setRmlElapsedTime(double seconds);
double rmlElapsedTime();
// Builds the RML document of an identified player in a context of its own
// (brings RmlUi up on first use). Replaces any earlier context of the player.
void buildPlayerDocument(YoxiPlayer* player);
// One frame of the player's context; nothing when it has none.
void renderPlayerContext(YoxiPlayer* player);
// Removes the player's context, if it has one.
void releasePlayerContext(YoxiPlayer* player);

// The name of a player's context: "scene_" and the handle's address in decimal.
std::string playerContextName(const YoxiPlayer* player);

// RmlUi's log messages: warnings and worse become "rml: " lines, information
// and debug messages are dropped. `type` is RmlUi's Log::Type value.
void logRmlMessage(int type, const std::string& message);

// Tests only: forget the bring-up and the registry (without touching RmlUi),
// and use another engine (null: the build's own).
void resetRmlBackendForTesting(RmlEngine* engine);
// Tests only: players with a registry entry.
std::size_t rmlContextCountForTesting();

}  // namespace shim
