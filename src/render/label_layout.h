// Where a node's label goes, in display pixels: its text size, its lines and
// the block they make, measured with the captured bitmap font. An unstyled
// label is one line centred in the node's image box; a styled one (the
// node's LabelStyle) sits in its own box, aligned, broken at line feeds and,
// when it wraps, at spaces.
#pragma once

#include <string>
#include <vector>

#include "label_style.h"

namespace shim {

// The node as the label sees it: its drawn origin and accumulated scale,
// whether it is a list item, and the pixel size of its image record (0 when
// it has none).
struct LabelFrame {
    float x = 0.0f, y = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    bool listItem = false;
    float imageWidth = 0.0f, imageHeight = 0.0f;

    bool operator==(const LabelFrame& o) const {
        return x == o.x && y == o.y && scaleX == o.scaleX && scaleY == o.scaleY &&
               listItem == o.listItem && imageWidth == o.imageWidth && imageHeight == o.imageHeight;
    }
};

struct LabelLine {
    std::u16string text;
    float x = 0.0f, y = 0.0f;  // the line's top left
    float width = 0.0f;
};

struct LabelLayout {
    float size = 0.0f;  // text height
    std::vector<LabelLine> lines;
    // The block the lines fill: the highlight of a focused label surrounds it.
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
};

// `style` is null for an unstyled label.
LabelLayout layoutLabel(const std::u16string& label, const LabelStyle* style,
                        const LabelFrame& frame);

}  // namespace shim
