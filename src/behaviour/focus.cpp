#include "focus.h"

#include <string>

#include "game_callbacks.h"
#include "live_nodes.h"
#include "player_record.h"
#include "property_names.h"
#include "tree_release.h"
#include "value_conversions.h"

namespace shim {

namespace {

bool holdsObject(const NodeValue& value, const YoxiObjectNode* node) {
    return value.kind == ValueKind::Object && value.object.get() == node;
}

// Whether `parent` holds `node` in its child list, a property or an array slot.
bool holds(const YoxiObjectNode& parent, const YoxiObjectNode* node) {
    for (const auto& child : parent.children) {
        if (child.get() == node) return true;
    }
    for (const auto& entry : parent.properties) {
        if (holdsObject(entry.second, node)) return true;
    }
    for (const auto& slot : parent.elements) {
        if (holdsObject(slot, node)) return true;
    }
    return false;
}

void markFocused(YoxiObjectNode& node, bool focused) {
    node.propertyEntry(props::kFocused) = NodeValue::fromBoolean(focused);
    if (node.totalFrames >= 2) node.currentFrame = focused ? 2 : 1;
}

}  // namespace

bool isInPlayerTree(const YoxiPlayer& player, const YoxiObjectNode* node) {
    const YoxiObjectNode* root = player.root.get();
    if (root == nullptr || node == nullptr) return false;
    // Parent links are set once, to a node that existed before, so a chain
    // cannot loop; the bound only guards against a damaged tree.
    std::size_t stepsLeft = liveNodeCount() + 1;
    const YoxiObjectNode* current = node;
    NodeRef held;  // keeps the node being looked at alive during its step
    while (stepsLeft-- > 0) {
        if (current == root) return true;
        NodeRef parent = current->parent.lock();
        if (!parent) return holds(*root, current);
        if (!holds(*parent, current)) return false;
        held = std::move(parent);
        current = held.get();
    }
    return false;
}

NodeRef focusedNodeOf(YoxiPlayer* player) {
    if (player == nullptr) return nullptr;
    NodeRef node = player->focusedNode.lock();
    if (node && isInPlayerTree(*player, node.get())) return node;
    // Gone or out of the tree: the focus is dropped without a notification.
    // A node that lives on elsewhere no longer shows as focused.
    if (node) markFocused(*node, false);
    player->focusedNode.reset();
    return nullptr;
}

void setFocus(YoxiPlayer* player, const NodeRef& node, bool initial) {
    if (player == nullptr) return;
    if (node && !isInPlayerTree(*player, node.get())) return;
    const NodeRef old = focusedNodeOf(player);
    if (old == node) return;
    if (old) markFocused(*old, false);
    player->focusedNode = node;
    if (!node) return;
    markFocused(*node, true);
    // Last: the game's callback may edit the tree or destroy the player.
    emitToGame(player, initial ? u"handleInitFocus" : u"handleFocusChange", 2, nodeId(*node), 0.0);
}

void setFocusByAddress(YoxiPlayer* player, void* nodeAddress) {
    if (player == nullptr) return;
    if (nodeAddress == nullptr) {
        setFocus(player, nullptr, false);
        return;
    }
    // The address comes from the game: only a node that exists now is used,
    // and setFocus refuses one that is not in this player's tree. The focus
    // callback may destroy the player while `target` is held.
    const TreeUseScope inUse;
    const NodeRef target = liveNodeFromAddress(nodeAddress);
    if (target) setFocus(player, target, false);
}

double nodeId(const YoxiObjectNode& node) { return toNumber(node.getProperty(props::kId)); }

bool isFocusable(const YoxiObjectNode& node) {
    bool candidate = node.hasProperty(props::kListItem);
    if (!candidate) {
        const NodeValue* id = node.findProperty(props::kId);
        candidate = id != nullptr && id->kind == ValueKind::Number && id->number >= 0.0;
    }
    return candidate && isEnabled(node);
}

bool isEnabled(const YoxiObjectNode& node) {
    const NodeValue* enabled = node.findProperty(props::kEnabled);
    return enabled == nullptr || toBoolean(*enabled);
}

bool isShown(const YoxiObjectNode& node) {
    const YoxiObjectNode* current = &node;
    NodeRef held;
    while (current != nullptr) {
        if (!current->visible) return false;
        held = current->parent.lock();
        current = held.get();
    }
    return true;
}

std::vector<NodeRef> collectFocusables(const NodeRef& node) {
    std::vector<NodeRef> found;
    if (!node) return found;
    // Pre-order with an explicit stack; children are pushed last-first so the
    // first child is visited next. Nothing edits the tree during the walk.
    std::vector<const NodeRef*> pending{&node};
    while (!pending.empty()) {
        const NodeRef& current = *pending.back();
        pending.pop_back();
        if (!current->visible) continue;
        if (isFocusable(*current)) found.push_back(current);
        const auto& children = current->children;
        for (std::size_t i = children.size(); i-- > 0;) {
            if (children[i]) pending.push_back(&children[i]);
        }
    }
    return found;
}

NodeRef findNodeById(const NodeRef& node, double id) {
    if (!node || id < 0.0) return nullptr;
    std::vector<const NodeRef*> pending{&node};
    while (!pending.empty()) {
        const NodeRef& current = *pending.back();
        pending.pop_back();
        const NodeValue* value = current->findProperty(props::kId);
        if (value != nullptr && value->kind == ValueKind::Number && value->number == id) {
            return current;
        }
        const auto& children = current->children;
        for (std::size_t i = children.size(); i-- > 0;) {
            if (children[i]) pending.push_back(&children[i]);
        }
    }
    return nullptr;
}

ScreenRect nodeScreenRect(const YoxiObjectNode& node) {
    float accX = 0.0f;
    float accY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    const YoxiObjectNode* current = &node;
    NodeRef held;
    while (current != nullptr) {
        const float sx = static_cast<float>(current->scaleX);
        const float sy = static_cast<float>(current->scaleY);
        accX = accX * sx + static_cast<float>(current->x);
        accY = accY * sy + static_cast<float>(current->y);
        scaleX *= sx;
        scaleY *= sy;
        held = current->parent.lock();
        current = held.get();
    }
    const NodeValue width = node.getProperty(props::kWidth);
    const NodeValue height = node.getProperty(props::kHeight);
    const float w = width.kind == ValueKind::Number && width.number > 0.0
                        ? static_cast<float>(width.number)
                        : 200.0f;
    const float h = height.kind == ValueKind::Number && height.number > 0.0
                        ? static_cast<float>(height.number)
                        : 40.0f;
    ScreenRect rect;
    rect.x0 = accX;
    rect.y0 = accY;
    rect.x1 = accX + w * scaleX;
    rect.y1 = accY + h * scaleY;
    return rect;
}

}  // namespace shim
