// The mouse, for games that switch it on (uiassets/input.tsv): moving over a
// control focuses it, a press and release over the same control presses it as
// Enter does, and the wheel steps through a list.
//
// Event positions are display pixels; the movie's controls are placed in
// stage units, so a position is divided by the display's scale of the stage
// (display size over stage size, as drawing scales it).
#pragma once

#include <cstdint>

#include "object_node.h"
#include "yoxi_shim.h"

namespace shim {

// Dispatches a mouse move, leave, wheel or one of the game's button kinds to
// a live player whose game switched the mouse on; any other event does
// nothing. Returns 1 when the focus moved or a node was pressed (a button
// press over a node also answers 1: the click is the movie's), else 0.
// Never gives the first focus on its own.
std::int32_t dispatchMouseEvent(YoxiPlayer* player, const InputEventRecord& event);

// A display position in the player's stage units.
struct StagePoint {
    float x = 0.0f;
    float y = 0.0f;
};
StagePoint displayToStage(const YoxiPlayer& player, std::int32_t x, std::int32_t y);

// The node under a stage position: the last focusable node in drawing order
// (pre-order) whose rectangle (nodeScreenRect) holds it; empty when none does.
NodeRef focusableNodeAt(const NodeRef& root, StagePoint point);

}  // namespace shim
