#include "mouse_input.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "focus.h"
#include "navigation.h"
#include "player_record.h"
#include "property_names.h"
#include "tree_release.h"

namespace shim {

namespace {

// One axis of the stage-to-display scale as drawing computes it (1 for a
// stage size of 0); a scale that cannot be inverted maps pixels one to one.
float inverseScale(std::int32_t display, std::int32_t stage) {
    const float scale = stage != 0 ? static_cast<float>(display) / static_cast<float>(stage) : 1.0f;
    return scale != 0.0f && std::isfinite(scale) ? 1.0f / scale : 1.0f;
}

// Edges are inside on the top and left, outside on the bottom and right, so
// two controls that touch never both hold a point; a negative scale turns a
// rectangle over and still holds the points between its edges.
StagePoint pointOf(const PointerState& pointer) { return StagePoint{pointer.x, pointer.y}; }

bool holds(const ScreenRect& rect, StagePoint point) {
    const float left = std::min(rect.x0, rect.x1);
    const float right = std::max(rect.x0, rect.x1);
    const float top = std::min(rect.y0, rect.y1);
    const float bottom = std::max(rect.y0, rect.y1);
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
}

// The list under the mouse: the list of the control under it, else the last
// shown list in drawing order whose own rectangle holds it.
NodeRef listAt(const NodeRef& root, StagePoint point) {
    if (NodeRef node = focusableNodeAt(root, point)) {
        if (node->hasProperty(props::kListItem)) return node->parent.lock();
    }
    NodeRef found;
    std::vector<const NodeRef*> pending{&root};
    while (!pending.empty()) {
        const NodeRef& current = *pending.back();
        pending.pop_back();
        if (!current->visible) continue;
        if (current->hasProperty(props::kIsList) && holds(nodeScreenRect(*current), point)) {
            found = current;
        }
        const auto& children = current->children;
        for (std::size_t i = children.size(); i-- > 0;) {
            if (children[i]) pending.push_back(&children[i]);
        }
    }
    return found;
}

// The wheel steps through the items of the list under the mouse, or else of
// the list whose item has the focus: a negative delta (towards the user) to
// the next item, a positive one to the previous. From outside the list it
// enters at the first or the last item.
std::int32_t wheel(YoxiPlayer* player, std::int32_t delta) {
    if (delta == 0) return 0;
    const NodeRef focus = focusedNodeOf(player);
    NodeRef list =
        player->pointer.inside ? listAt(player->root, pointOf(player->pointer)) : nullptr;
    if (!list && focus && focus->hasProperty(props::kListItem)) list = focus->parent.lock();
    if (!list || !isShown(*list)) return 0;
    std::vector<NodeRef> items;
    for (const NodeRef& node : collectFocusables(list)) {
        if (node->hasProperty(props::kListItem) && node->parent.lock() == list) {
            items.push_back(node);
        }
    }
    if (items.empty()) return 0;
    const auto at = std::find(items.begin(), items.end(), focus);
    NodeRef next;
    if (at == items.end()) {
        next = delta < 0 ? items.front() : items.back();
    } else if (delta < 0) {
        if (at + 1 != items.end()) next = *(at + 1);
    } else if (at != items.begin()) {
        next = *(at - 1);
    }
    if (!next) return 0;
    setFocus(player, next, false);
    return 1;
}

std::int32_t move(YoxiPlayer* player, const InputEventRecord& event) {
    const StagePoint point = displayToStage(*player, event.x, event.y);
    player->pointer.inside = true;
    player->pointer.x = point.x;
    player->pointer.y = point.y;
    if (!player->input.hover) return 0;
    const NodeRef node = focusableNodeAt(player->root, point);
    if (!node || node == focusedNodeOf(player)) return 0;
    setFocus(player, node, false);
    return 1;
}

std::int32_t buttonDown(YoxiPlayer* player) {
    PointerState& pointer = player->pointer;
    const NodeRef node = pointer.inside ? focusableNodeAt(player->root, pointOf(pointer)) : nullptr;
    pointer.pressed = node;
    return node ? 1 : 0;
}

std::int32_t buttonUp(YoxiPlayer* player) {
    PointerState& pointer = player->pointer;
    const NodeRef pressed = pointer.pressed.lock();
    pointer.pressed.reset();
    if (!pressed || !pointer.inside) return 0;
    const NodeRef node = focusableNodeAt(player->root, pointOf(pointer));
    if (node != pressed) return 0;
    return pressNode(player, node);
}

}  // namespace

StagePoint displayToStage(const YoxiPlayer& player, std::int32_t x, std::int32_t y) {
    StagePoint point;
    point.x = static_cast<float>(x) * inverseScale(player.displayWidth, player.stageWidth);
    point.y = static_cast<float>(y) * inverseScale(player.displayHeight, player.stageHeight);
    return point;
}

NodeRef focusableNodeAt(const NodeRef& root, StagePoint point) {
    NodeRef found;
    for (const NodeRef& node : collectFocusables(root)) {
        if (holds(nodeScreenRect(*node), point)) found = node;
    }
    return found;
}

std::int32_t dispatchMouseEvent(YoxiPlayer* player, const InputEventRecord& event) {
    if (player == nullptr || !player->root || !player->input.mouse) return 0;
    // Nodes stay valid through the game's callbacks, which may destroy the
    // player; nothing of the player is touched after a callback.
    const TreeUseScope inUse;
    const InputSettings& settings = player->input;
    if (settings.hasButtonDown && event.type == settings.buttonDown) return buttonDown(player);
    if (settings.hasButtonUp && event.type == settings.buttonUp) return buttonUp(player);
    switch (event.type) {
        case YOXI_EVENT_MOUSE_MOVE: return move(player, event);
        case YOXI_EVENT_MOUSE_WHEEL: return wheel(player, event.code);
        case YOXI_EVENT_MOUSE_LEAVE:
            // The mouse left the movie: no control is under it, and a press
            // that began before cannot end in a click.
            player->pointer.inside = false;
            player->pointer.pressed.reset();
            return 0;
        default: return 0;
    }
}

}  // namespace shim
