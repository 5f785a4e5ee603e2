#include "overlay_painter.h"

#include <algorithm>
#include <cmath>

#include "utf.h"

namespace refhost {

namespace {

// Opposite links end up 8 pixels apart; with borders reaching 2 pixels from each centre, 3 pixels
// of picture stay visible between them.
constexpr float kLinkShift = 4.0f;       // pixels beside the centre line
constexpr float kArrowLength = 12.0f;    // pixels of each arrowhead stroke
constexpr float kCaptionHeight = 14.0f;  // pixels of a caption line
constexpr int kStrokeRadius = 1;         // colour: 3 pixels wide
// Must stay larger than kStrokeRadius: the difference is the black left showing on each side.
constexpr int kBorderRadius = 2;         // border: 5 pixels wide

// Keeps a reference to the pixels, so the vector must outlive the canvas and hold at least width x
// height x 4 bytes; paintOverlay checks this before building one.
class Canvas {
public:
    Canvas(int width, int height, std::vector<std::uint8_t>& rgba)
        : width_(width), height_(height), rgba_(rgba) {}

    // Mixes the colour over the old pixel by coverage: 255 at 0.25 over 100 gives 63.75 + 75,
    // rounded to 139. Coverage above 1 counts as 1.
    void blend(int x, int y, OverlayColour c, float coverage) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0f) return;
        std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
        const float a = std::min(coverage, 1.0f);
        p[0] = static_cast<std::uint8_t>(std::lround(c.r * a + p[0] * (1.0f - a)));
        p[1] = static_cast<std::uint8_t>(std::lround(c.g * a + p[1] * (1.0f - a)));
        p[2] = static_cast<std::uint8_t>(std::lround(c.b * a + p[2] * (1.0f - a)));
        // Even a faintly covered pixel becomes opaque, so the overlay also shows where the frame
        // was transparent.
        p[3] = 255;
    }

    // A straight stroke: a square brush of `radius` stamped at every pixel
    // step from one end to the other.
    void line(float x0, float y0, float x1, float y1, int radius, OverlayColour c) {
        const float dx = x1 - x0;
        const float dy = y1 - y0;
        // Strokes far outside the frame are clipped to a bounded number of steps.
        const float length = std::min(std::max(std::fabs(dx), std::fabs(dy)), 65536.0f);
        // Counting steps along the longer axis leaves no gaps: (0,0) to (10,4) takes 10 steps of 1
        // and 0.4 pixels. The minimum of 1 avoids dividing by zero when both ends coincide.
        const int steps = std::max(1, static_cast<int>(std::ceil(length)));
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            const int cx = static_cast<int>(std::lround(x0 + dx * t));
            const int cy = static_cast<int>(std::lround(y0 + dy * t));
            // Only saves work: a stamp centred this far out cannot touch the frame.
            if (cx < -radius || cy < -radius || cx > width_ + radius || cy > height_ + radius)
                continue;
            for (int oy = -radius; oy <= radius; ++oy)
                for (int ox = -radius; ox <= radius; ++ox) blend(cx + ox, cy + oy, c, 1.0f);
        }
    }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t>& rgba_;
};

struct Segment {
    float x0, y0, x1, y1;
};

// Appends exactly four edges per box; paintOverlay relies on that count to find a box's edges
// again.
void boxSegments(const OverlayBox& b, std::vector<Segment>& out) {
    out.push_back({b.x0, b.y0, b.x1, b.y0});
    out.push_back({b.x1, b.y0, b.x1, b.y1});
    out.push_back({b.x1, b.y1, b.x0, b.y1});
    out.push_back({b.x0, b.y1, b.x0, b.y0});
}

// The link's shaft and the two strokes of its arrowhead at the target end.
void linkSegments(const OverlayLink& l, std::vector<Segment>& out) {
    float sx = 0, sy = 0;
    // The shift follows the stated direction, not the actual end points, and moves both ends
    // alike, so the shaft keeps its slope.
    switch (l.direction) {
        case LinkDirection::Up: sx = -kLinkShift; break;
        case LinkDirection::Down: sx = kLinkShift; break;
        case LinkDirection::Left: sy = -kLinkShift; break;
        case LinkDirection::Right: sy = kLinkShift; break;
    }
    const Segment shaft{l.fromX + sx, l.fromY + sy, l.toX + sx, l.toY + sy};
    out.push_back(shaft);
    const float dx = shaft.x1 - shaft.x0;
    const float dy = shaft.y1 - shaft.y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Too short to give a direction to divide by; the shaft stays without a head. A link therefore
    // yields one or three segments.
    if (length < 1.0f) return;
    const float ux = dx / length;
    const float uy = dy / length;
    // Two strokes back from the tip, 30 degrees either side of the shaft.
    const float c = std::cos(0.5236f), s = std::sin(0.5236f);
    // For a shaft pointing right with its tip at (100, 50), the strokes end near (89.6, 44) and
    // (89.6, 56).
    out.push_back({shaft.x1, shaft.y1, shaft.x1 - kArrowLength * (ux * c - uy * s),
                   shaft.y1 - kArrowLength * (uy * c + ux * s)});
    out.push_back({shaft.x1, shaft.y1, shaft.x1 - kArrowLength * (ux * c + uy * s),
                   shaft.y1 - kArrowLength * (uy * c - ux * s)});
}

// UTF-8 to code points; a broken sequence reads as '?'.
std::u32string codePoints(const std::string& text) { return shim::utf8ToCodePoints(text, U'?'); }

// A caption with its top-left corner at (x, y): white glyphs over a black
// border one pixel wide.
void paintCaption(Canvas& canvas, const TruetypeFontProvider& font, const std::string& text,
                  float x, float y) {
    std::vector<TruetypeFontProvider::GlyphImage> glyphs;
    for (std::uint32_t cp : codePoints(text)) {
        TruetypeFontProvider::GlyphImage g;
        // A character the font cannot draw becomes '?'; if that fails too, it is dropped and takes
        // no room.
        if (!font.rasterise(cp, kCaptionHeight, g) && !font.rasterise('?', kCaptionHeight, g))
            continue;
        glyphs.push_back(std::move(g));
    }
    const float baseline = y + kCaptionHeight * 0.8f;
    // The borders of the whole caption go first, otherwise a glyph's border would darken the white
    // of the glyph before it.
    for (int pass = 0; pass < 2; ++pass) {
        float pen = x;
        for (const auto& g : glyphs) {
            // Only the drawing position is rounded; the pen keeps its fraction, so rounding errors
            // do not add up along the caption.
            const int left = static_cast<int>(std::lround(pen)) + g.offsetX;
            const int top = static_cast<int>(std::lround(baseline)) + g.offsetY;
            for (int gy = 0; gy < g.height; ++gy) {
                for (int gx = 0; gx < g.width; ++gx) {
                    const float cover =
                        g.coverage[static_cast<std::size_t>(gy) * g.width + gx] / 255.0f;
                    if (pass == 0) {
                        for (int oy = -1; oy <= 1; ++oy)
                            for (int ox = -1; ox <= 1; ++ox)
                                canvas.blend(left + gx + ox, top + gy + oy, kOverlayBorderColour,
                                             cover);
                    } else {
                        canvas.blend(left + gx, top + gy, kOverlayTextColour, cover);
                    }
                }
            }
            pen += g.advance;
        }
    }
}

}  // namespace

void paintOverlay(const Overlay& overlay, int width, int height, std::vector<std::uint8_t>& rgba,
                  const TruetypeFontProvider* font) {
    // An unusable size or a short buffer leaves the image untouched.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return;
    Canvas canvas(width, height, rgba);
    // Borders first, then colours, so a colour is never covered by the
    // border of a neighbouring stroke of the same kind.
    std::vector<Segment> segments;
    for (const OverlayBox& b : overlay.boxes) boxSegments(b, segments);
    for (const Segment& s : segments)
        canvas.line(s.x0, s.y0, s.x1, s.y1, kBorderRadius, kOverlayBorderColour);
    // Segments do not carry the focus state, so each box's edges are looked up by index: box 2
    // owns segments 8 to 11.
    for (std::size_t i = 0; i < overlay.boxes.size(); ++i) {
        const OverlayColour c = overlay.boxes[i].focused ? kOverlayFocusColour : kOverlayBoxColour;
        for (std::size_t k = 0; k < 4; ++k) {
            const Segment& s = segments[i * 4 + k];
            canvas.line(s.x0, s.y0, s.x1, s.y1, kStrokeRadius, c);
        }
    }
    // Without this the box edges would be stroked again in the link colour.
    segments.clear();
    for (const OverlayLink& l : overlay.links) linkSegments(l, segments);
    for (const Segment& s : segments)
        canvas.line(s.x0, s.y0, s.x1, s.y1, kBorderRadius, kOverlayBorderColour);
    for (const Segment& s : segments)
        canvas.line(s.x0, s.y0, s.x1, s.y1, kStrokeRadius, kOverlayLinkColour);
    // The inset starts the text past the 2 pixels that the edge's border reaches into the box.
    if (font != nullptr && font->loaded()) {
        for (const OverlayBox& b : overlay.boxes)
            paintCaption(canvas, *font, b.caption, b.x0 + 4.0f, b.y0 + 3.0f);
    }
}

}  // namespace refhost
