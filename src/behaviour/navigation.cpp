#include "navigation.h"

#include <cmath>
#include <string>

#include "author_log.h"
#include "game_callbacks.h"
#include "live_players.h"
#include "log_budget.h"
#include "mouse_input.h"
#include "player_record.h"
#include "property_names.h"
#include "shim_log.h"
#include "tree_release.h"
#include "utf.h"

namespace shim {

namespace {

// The first 300 key events of the process are logged.
LogBudget dispatchLogBudget{300};

// Whether the handle still names the same player: the game's callback may
// have destroyed it, and even made a new player at the same address. The
// caller holds a reference to the old root, so a new player cannot have it.
bool samePlayer(YoxiPlayer* player, const NodeRef& root) {
    return isLivePlayer(player) && player->root == root;
}

const std::u16string* linkPropertyOf(std::int32_t key) {
    switch (key) {
        case kKeyUp: return &props::kNavUp;
        case kKeyDown: return &props::kNavDown;
        case kKeyLeft: return &props::kNavLeft;
        case kKeyRight: return &props::kNavRight;
        default: return nullptr;
    }
}

struct Centre {
    float x;
    float y;
};

Centre centreOf(const YoxiObjectNode& node) {
    const ScreenRect r = nodeScreenRect(node);
    return Centre{(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
}

std::int32_t navigate(YoxiPlayer* player, const NodeRef& root, std::int32_t key) {
    const std::vector<NodeRef> focusables = collectFocusables(root);
    if (focusables.empty()) return 0;
    const NodeRef focus = focusedNodeOf(player);
    if (!focus) {
        setFocus(player, focusables.front(), false);
        return 1;
    }
    // An explicit link names a direct child of the root. A linked node that
    // is hidden (itself or through an ancestor) or disabled would take the
    // focus off the screen: the key goes on to the spatial search instead.
    const NodeValue* link = focus->findProperty(*linkPropertyOf(key));
    if (link != nullptr && link->kind == ValueKind::String && !link->string.empty()) {
        NodeRef target = root->findChild(link->string);
        if (target && isShown(*target) && isEnabled(*target)) {
            setFocus(player, target, false);
            return 1;
        }
    }
    const NodeRef best = nearestInDirection(focusables, focus, key);
    if (!best) return 0;
    setFocus(player, best, false);
    return 1;
}

}  // namespace

std::int32_t pressNode(YoxiPlayer* player, const NodeRef& node) {
    if (!node) return 0;
    if (node->hasProperty(props::kListItem)) {
        const NodeRef list = node->parent.lock();
        const double listId = list ? nodeId(*list) : 0.0;
        emitToGame(player, u"handlePress", 2, listId, nodeId(*node));
    } else {
        emitToGame(player, u"handlePress", 2, nodeId(*node), 0.0);
    }
    return 1;
}

NodeRef nearestInDirection(const std::vector<NodeRef>& candidates, const NodeRef& from,
                           std::int32_t arrowKey) {
    if (!from) return nullptr;
    const Centre c = centreOf(*from);
    const bool vertical = arrowKey == kKeyUp || arrowKey == kKeyDown;
    NodeRef best;
    float bestScore = 1e30f;
    for (const NodeRef& node : candidates) {
        if (!node || node == from) continue;
        const Centre h = centreOf(*node);
        const float dx = h.x - c.x;
        const float dy = h.y - c.y;
        bool ahead = false;
        switch (arrowKey) {
            case kKeyUp: ahead = dy < -1.0f; break;
            case kKeyDown: ahead = dy > 1.0f; break;
            case kKeyLeft: ahead = dx < -1.0f; break;
            case kKeyRight: ahead = dx > 1.0f; break;
            default: return nullptr;
        }
        if (!ahead) continue;
        const float primary = vertical ? dy : dx;
        const float cross = vertical ? dx : dy;
        const float score = std::fabs(primary) + 3.0f * std::fabs(cross);
        if (score < bestScore) {  // strictly smaller: the earlier node keeps a tie
            bestScore = score;
            best = node;
        }
    }
    return best;
}

std::int32_t dispatchEvent(YoxiPlayer* player, const InputEventRecord* event) {
    if (player == nullptr || event == nullptr) return 0;
    if (event->type != YOXI_EVENT_KEY_DOWN) {
        // Every other event has an effect only for a game that switched the
        // mouse on.
        return player->input.mouse ? dispatchMouseEvent(player, *event) : 0;
    }
    // Held for the whole dispatch: nodes stay valid through the game's
    // callbacks, and the player can be recognised afterwards (samePlayer).
    // A player the game destroys meanwhile has the rest of its tree freed
    // when the dispatch ends.
    const TreeUseScope inUse;
    const NodeRef root = player->root;
    const std::int32_t key = event->code;

    // Any key event gives the first focusable node the focus when none has it.
    if (!focusedNodeOf(player)) {
        const std::vector<NodeRef> focusables = collectFocusables(root);
        if (!focusables.empty()) {
            setFocus(player, focusables.front(), false);
            if (!samePlayer(player, root)) return 0;
        }
    }

    const NodeRef focus = focusedNodeOf(player);
    const bool logged = dispatchLogBudget.take();
    if (logged) {
        const std::string name = focus ? utf16ToUtf8(focus->name) : std::string("(none)");
        shimLog("dispatch %s key=%d focus='%s' id=%g", player->sceneName.c_str(), key, name.c_str(),
                focus ? nodeId(*focus) : -1.0);
    }

    std::int32_t result = 0;
    switch (key) {
        case kKeyEnter:
        case kKeySpace: result = pressNode(player, focus); break;
        case kKeyLeft:
        case kKeyUp:
        case kKeyRight:
        case kKeyDown: result = navigate(player, root, key); break;
        default: break;
    }
    // Where the focus ended, for authors; only while the dispatch lines are
    // within their budget, and not when the game destroyed the player.
    if (logged && authorLogOn() && samePlayer(player, root)) {
        const NodeRef after = focusedNodeOf(player);
        const std::string name = after ? utf16ToUtf8(after->name) : std::string("(none)");
        shimLog("author: focus after key=%d: '%s' id=%g", key, name.c_str(),
                after ? nodeId(*after) : -1.0);
    }
    return result;
}

}  // namespace shim
