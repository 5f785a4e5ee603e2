// The focus as the game lists it (YoxiPlayerGetFocusableObjects): the
// focusable nodes of the player's tree with their rectangles.
#pragma once

#include <cstdint>

#include "yoxi_shim.h"

namespace shim {

// Writes up to `maxItems` focusable nodes of the player's tree, in pre-order,
// each with its rectangle in movie coordinates, and returns how many it
// wrote; null items, a count of 0 or less or a player without a root give 0.
std::int32_t fillFocusableItems(YoxiPlayer& player, FocusableItem* items, std::int32_t maxItems);

}  // namespace shim
