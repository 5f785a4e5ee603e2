// How a node's label is drawn when its bundle styles it (an "S" line): the
// text's size, colours, where it sits in which box, and whether it wraps.
// It is settled once, when the bundle loads; both presentations read it on
// every frame without parsing anything. Every part left unset keeps the
// look of an unstyled label: 22 units high (a list item 26 display pixels),
// white, yellowish over a blue box when focused, centred in the node's image
// box, on one line.
#pragma once

#include <cstdint>

namespace shim {

// A colour as the author wrote it: red, green, blue and opacity from 0 to 1,
// not premultiplied.
struct LabelColour {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    bool operator==(const LabelColour& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    bool operator!=(const LabelColour& o) const { return !(*this == o); }
};

enum class LabelAlign : std::uint8_t { Left, Center, Right };
enum class LabelVAlign : std::uint8_t { Top, Middle, Bottom };

// The box behind a focused label: the usual blue one, none, or one of the
// author's colour.
enum class LabelHighlight : std::uint8_t { Usual, None, Colour };

struct LabelStyle {
    // Text size in the node's units (multiplied by its accumulated vertical
    // scale, as the unstyled 22 is).
    bool hasSize = false;
    float size = 0.0f;
    bool hasColour = false;
    LabelColour colour;
    bool hasFocusColour = false;
    LabelColour focusColour;
    LabelHighlight highlight = LabelHighlight::Usual;
    LabelColour highlightColour;
    // Where the text sits in its box. Centred text wider than its box, like
    // right-aligned text, starts at the box's left edge.
    LabelAlign align = LabelAlign::Center;
    LabelVAlign valign = LabelVAlign::Middle;
    // The text box in the node's units, relative to the node's origin;
    // without one, the node's image box.
    bool hasBox = false;
    float boxX = 0.0f, boxY = 0.0f, boxWidth = 0.0f, boxHeight = 0.0f;
    // Lines break at spaces to fit the box's width.
    bool wrap = false;

    bool operator==(const LabelStyle& o) const;
    bool operator!=(const LabelStyle& o) const { return !(*this == o); }
};

// A styled label's lines are this many text sizes apart.
constexpr float kLabelLineSpacing = 1.2f;

}  // namespace shim
