// The player's focus: which node is highlighted, how that shows in the tree,
// which nodes can take it, and the rectangles the navigation compares.
//
// The focus refers to a node without owning it and must never refer to a
// node that has left the player's tree. Any edit can remove the focused node
// or one of its ancestors (a list edit, a property write that replaces the
// object holding it), so the focus is checked against the tree each time it
// is read: focusedNodeOf() clears a focus whose node is gone or no longer in
// the tree, silently. Every reader goes through it.
//
// Tree walks here are iterative: trees may be arbitrarily deep.
#pragma once

#include <vector>

#include "object_node.h"

struct YoxiPlayer;

namespace shim {

// The focused node, or empty. Clears the focus first (without telling the
// game) when its node has left the player's tree.
NodeRef focusedNodeOf(YoxiPlayer* player);

// Moves the focus to `node` (empty clears it): unmarks the old focus
// ("__focused" false, frame 1 for nodes of two or more frames), marks the new
// one ("__focused" true, frame 2) and tells the game: "handleInitFocus" when
// `initial` is set, else "handleFocusChange", with the node's id and 0.
// Nothing happens when the node already has the focus, and a node that is not
// in the player's tree is refused. The game's callback runs last: the caller
// must not assume the player still exists afterwards.
void setFocus(YoxiPlayer* player, const NodeRef& node, bool initial);

// The focus the game sets by a node's address (YoxiPlayerSetFocusRS): null
// clears it; an address that is not a node of the player's tree now is
// ignored. Otherwise as setFocus (never "handleInitFocus").
void setFocusByAddress(YoxiPlayer* player, void* nodeAddress);

// Whether `node` is the player's root or a node held in its tree: each step
// up the parent chain must be held by that parent (child list, property or
// array slot); a node without a living parent must be held by the root
// (objects the game creates are root children without a parent).
bool isInPlayerTree(const YoxiPlayer& player, const YoxiObjectNode* node);

// The node's id as the game receives it: toNumber of its "id" (0 when missing).
double nodeId(const YoxiObjectNode& node);

// Whether a visible node can take the focus: a list item, or a node whose
// "id" is a number >= 0; in both cases unless "enabled" is present and false.
bool isFocusable(const YoxiObjectNode& node);

// Whether "enabled" is absent or true by toBoolean.
bool isEnabled(const YoxiObjectNode& node);

// Whether the node shows: its own `visible` and that of every ancestor.
bool isShown(const YoxiObjectNode& node);

// The focusable nodes of a subtree in pre-order; a node that is not visible
// hides its whole subtree.
std::vector<NodeRef> collectFocusables(const NodeRef& node);

// The first node in pre-order whose "id" property is the number `id`
// (visibility and "enabled" do not matter); empty for a negative id.
NodeRef findNodeById(const NodeRef& node, double id);

// A node's rectangle in movie coordinates, computed in 32-bit floats: the
// positions and scales of the node and its ancestors (rotation ignored), and
// "width" x "height" (200 x 40 when not positive numbers) scaled.
struct ScreenRect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};
ScreenRect nodeScreenRect(const YoxiObjectNode& node);

}  // namespace shim
