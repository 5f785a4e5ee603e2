// Drawing a player's scene with the library's own quad pipeline: one quad per
// visible node image, labels glyph by glyph with the game's bitmap font, and
// a highlight behind the focused label.
#pragma once

struct YoxiPlayer;

namespace shim {

struct YoxiObjectNode;

// Does nothing for a null player or while no GDraw table is installed.
void drawScene(YoxiPlayer* player);

// Draws a node and its subtree at an origin and scale (display pixels) and
// with an inherited alpha.
void drawNode(const YoxiObjectNode& node, float originX, float originY, float scaleX, float scaleY,
              float alpha);

// Tests only: forgets the white texture, the debug switch, the draw count and
// the remembered frame directories.
void resetSceneDrawingForTesting();

}  // namespace shim
