// Key events: the first focus, presses and directional navigation, by a
// node's explicit link or by the nearest node in that direction.
#pragma once

#include <cstdint>
#include <vector>

#include "focus.h"
#include "yoxi_shim.h"

namespace shim {

// Windows virtual-key codes the dispatcher acts on.
constexpr std::int32_t kKeyEnter = 13;
constexpr std::int32_t kKeySpace = 32;
constexpr std::int32_t kKeyLeft = 37;
constexpr std::int32_t kKeyUp = 38;
constexpr std::int32_t kKeyRight = 39;
constexpr std::int32_t kKeyDown = 40;

// Dispatches one event to a live player (null event: nothing). Key-down
// events (kind 10) move the focus and press; the mouse's events act only when
// the game switched the mouse on (mouse_input.h). Returns 1 when the event
// moved the focus or pressed a node, else 0.
std::int32_t dispatchEvent(YoxiPlayer* player, const InputEventRecord* event);

// Presses a node as Enter presses the focus: "handlePress" with the node's
// "id" and 0, or for a list item its list's "id" (0 when the list is gone)
// and its own. Returns 1, or 0 for an empty node. The game's callback runs
// last.
std::int32_t pressNode(YoxiPlayer* player, const NodeRef& node);

// The spatial search: the node of `candidates` (skipping `from`) whose
// rectangle's centre lies in the direction of the arrow key and scores lowest
// (|distance along the direction| + 3 x |distance across it|); the earlier
// node wins a tie. Empty when no node lies more than one unit that way.
NodeRef nearestInDirection(const std::vector<NodeRef>& candidates, const NodeRef& from,
                           std::int32_t arrowKey);

}  // namespace shim
