// What the preview's overlay shows, asked of a live player through the
// library's exported entry points: each node of the scene's bundle (its box,
// name and id as the player holds them now) and each control's navigation
// links, resolved the way a key press resolves them.
#pragma once

#include <cstdint>
#include <string>

#include "overlay_painter.h"
#include "yoxi_shim.h"

namespace refhost {

// The entry points the overlay reads through (resolved from the DLL).
struct OverlayEntryPoints {
    decltype(&YoxiPlayerRootPath) rootPath = nullptr;
    decltype(&YoxiValuePathMakeNameRef) makeNameRef = nullptr;
    decltype(&YoxiValuePathFromRef) pathFromRef = nullptr;
    decltype(&YoxiValueRefFromPath) refFromPath = nullptr;
    decltype(&YoxiValueGetTypeRS) getType = nullptr;
    decltype(&YoxiValueGetF64RS) getNumber = nullptr;
    decltype(&YoxiValueGetBooleanRS) getBoolean = nullptr;
    decltype(&YoxiValueGetStringUTF8RS) getString = nullptr;
    decltype(&YoxiPlayerGetFocusableObjects) focusables = nullptr;
    bool complete() const;
};

// Where the player draws: its stage size, the display size the game set and
// the render target's size (the display area is centred in the target).
struct OverlayFrame {
    int stageWidth = 0, stageHeight = 0;
    int displayWidth = 0, displayHeight = 0;
    int targetWidth = 0, targetHeight = 0;
};

// Reads the scene's bundle (uiassets/scenes/<scene>.scene, relative to the
// working directory, with the library's bundle reader) for the nodes' names,
// nesting and images, and asks the player for everything that can change
// while the game plays: positions, scales, visibility, frames, ids and links.
// Nodes the game created itself are not in the bundle and get no box; their
// links are drawn when they are controls.
Overlay collectOverlay(YoxiPlayer* player, const std::string& scene,
                       const OverlayEntryPoints& entry, const OverlayFrame& frame);

}  // namespace refhost
