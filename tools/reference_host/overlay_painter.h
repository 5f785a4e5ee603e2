// The preview's overlay, painted on the read-back pixels of a frame (so the
// library's own drawing stays untouched): node boxes with their captions and
// navigation links as arrows. Every stroke is a bright colour inside a black
// border, so it shows on light and dark pictures alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "truetype_font_provider.h"

namespace refhost {

struct OverlayColour {
    std::uint8_t r, g, b;
};
inline constexpr OverlayColour kOverlayBoxColour{0, 255, 255};     // a node's box
inline constexpr OverlayColour kOverlayFocusColour{255, 255, 0};   // the focused node's box
inline constexpr OverlayColour kOverlayLinkColour{255, 0, 255};    // a navigation link
inline constexpr OverlayColour kOverlayBorderColour{0, 0, 0};      // around every stroke
inline constexpr OverlayColour kOverlayTextColour{255, 255, 255};  // captions

// Directions of navigation links, in the order up, down, left, right.
enum class LinkDirection { Up, Down, Left, Right };

// Rectangles and points are in pixels of the frame, y growing downward.
struct OverlayBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string caption;  // the node's name and id
    bool focused = false;
};
struct OverlayLink {
    float fromX = 0, fromY = 0, toX = 0, toY = 0;
    LinkDirection direction = LinkDirection::Up;
};
struct Overlay {
    std::vector<OverlayBox> boxes;
    std::vector<OverlayLink> links;
};

// Paints `overlay` on an RGBA image of width x height pixels. Captions need a
// loaded font; without one they are left out. A link is drawn beside the
// line between its ends (to the left for up, right for down, above for left,
// below for right), so two controls linked both ways show two arrows.
void paintOverlay(const Overlay& overlay, int width, int height, std::vector<std::uint8_t>& rgba,
                  const TruetypeFontProvider* font);

}  // namespace refhost
