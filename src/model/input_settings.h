// How a game's mouse reaches its movies: the game-wide settings of
// uiassets/input.tsv, and where the mouse is over one player's stage.
//
// The mouse is opt-in. Games pass the library the event kinds of their own
// input system for a button press and release, so a game that wants its
// menus to take the mouse names them; without that, mouse events do nothing.
#pragma once

#include <cstdint>
#include <memory>

namespace shim {

struct YoxiObjectNode;

struct InputSettings {
    // "mouse on": mouse events move the focus and press nodes.
    bool mouse = false;
    // "hover on|off": whether moving over a node gives it the focus.
    bool hover = true;
    // The event kinds the game passes to YoxiMakeEventMouseButton for a
    // press ("button-down") and a release ("button-up"), when it names them.
    bool hasButtonDown = false;
    std::int32_t buttonDown = 0;
    bool hasButtonUp = false;
    std::int32_t buttonUp = 0;
};

// The mouse over one player, in stage units: known from the last move until
// the mouse leaves the movie. Button and wheel events carry no position, so
// they act where the last move put the mouse.
struct PointerState {
    bool inside = false;
    float x = 0.0f;
    float y = 0.0f;
    // The node a button press began on, not owned: a release presses it
    // only over that same node.
    std::weak_ptr<YoxiObjectNode> pressed;
};

}  // namespace shim
