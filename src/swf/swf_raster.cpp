/*
 * Draws the characters of a parsed movie onto a cairo context and turns such drawings into RGBA
 * images. The draw entry points reset a shared budget and a stack of open containers, then
 * placements and character call each other down through sprites and buttons, composing matrices
 * and colour transforms until a shape, text, field or bitmap is reached. Under a mask the same
 * path runs with Mode::mask set, and the leaves then add outlines to the current path instead of
 * painting. The rasterize functions own the cairo surfaces and run a drawing callback on them, and
 * renderFrame joins both halves for one frame of the main timeline. Pixels stay premultiplied
 * until unpremultiplied is called.
 */
#include "swf_raster.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "swf_error.h"

namespace swf {
namespace {

// Levels rise only on entering a sprite or button. Anything deeper is silently left out, unlike
// the character budget below, which throws.
constexpr int kMaxNesting = 32;
// The nesting limit alone does not bound the work: sprites that each place the next one twice
// reach 2^20, over a million characters, after 20 levels. Glyphs are not charged, since text and
// editText call shape directly.
constexpr std::uint32_t kMaxCharactersPerDrawing = 250000;

// The fields go over in cairo's own order, so x' = a*x + c*y + tx and y' = b*x + d*y + ty.
cairo_matrix_t toCairo(const SwfMatrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return c;
}

// A singular matrix puts a cairo context into an error state in which all later drawing on it is
// lost, so matrices are tested before they reach cairo. A scale of less than 1e-6 on both axes
// counts as flat, and a NaN fails the comparison and is refused too.
bool invertible(const SwfMatrix& m) { return std::fabs(m.a * m.d - m.b * m.c) > 1e-12; }

// A mask needs coverage only, so its source is opaque black and the colour transform is passed
// over. Cairo takes straight, not premultiplied, components here.
void setColor(cairo_t* cr, const SwfColor& c, const SwfColorTransform& cx, bool mask) {
    if (mask) {
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        return;
    }
    const SwfColor t = apply(cx, c);
    cairo_set_source_rgba(cr, t.r / 255.0, t.g / 255.0, t.b / 255.0, t.a / 255.0);
}

// Coordinates stay whole numbers so that the end of one edge matches the start of the next
// exactly; the ordering exists to make a point a multimap key.
struct Point {
    std::int32_t x, y;
    bool operator<(const Point& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// An edge in the direction that keeps its fill on the right... or, for fill
// 0, reversed: either way the edges of one fill chain into closed loops.
struct Directed {
    Point from, control, to;
    // When false, control is never read and the edge is a straight line.
    bool curved;
};

// Unless first is set, the context's current point must already be e.from. A curve's two cubic
// control points lie two thirds of the way from each end to the quadratic one: from (0,0) by
// (30,60) to (60,0) gives (20,40) and (40,40).
void addSegment(cairo_t* cr, const Directed& e, bool first) {
    if (first) cairo_move_to(cr, e.from.x, e.from.y);
    if (!e.curved) {
        cairo_line_to(cr, e.to.x, e.to.y);
        return;
    }
    // Quadratic to cubic.
    const double c1x = e.from.x + 2.0 / 3.0 * (e.control.x - e.from.x);
    const double c1y = e.from.y + 2.0 / 3.0 * (e.control.y - e.from.y);
    const double c2x = e.to.x + 2.0 / 3.0 * (e.control.x - e.to.x);
    const double c2y = e.to.y + 2.0 / 3.0 * (e.control.y - e.to.y);
    cairo_curve_to(cr, c1x, c1y, c2x, c2y, e.to.x, e.to.y);
}

// Chains the edges of one fill into closed paths on the context.
void addLoops(cairo_t* cr, const std::vector<Directed>& edges) {
    // A multimap, because several edges of one fill may leave the same point.
    std::multimap<Point, std::size_t> byStart;
    for (std::size_t i = 0; i < edges.size(); ++i) byStart.emplace(edges[i].from, i);
    std::vector<bool> used(edges.size(), false);
    // Each edge not yet used starts a loop, which then follows end points to start points. For a
    // square stored as A-B, C-D, B-C, D-A the walk takes edges 0, 2, 1, 3, and the later passes
    // find nothing left to do.
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (used[i]) continue;
        std::size_t cur = i;
        bool first = true;
        while (true) {
            used[cur] = true;
            addSegment(cr, edges[cur], first);
            first = false;
            // Tested before looking for a successor, so a loop ends as soon as it is back at its
            // start, even if other edges leave that point; those form loops of their own.
            if (edges[cur].to == edges[i].from) break;
            auto range = byStart.equal_range(edges[cur].to);
            std::size_t next = edges.size();
            for (auto it = range.first; it != range.second; ++it) {
                if (!used[it->second]) {
                    next = it->second;
                    break;
                }
            }
            // No unused edge continues from here, so the chain is open and cairo_close_path joins
            // its ends with a straight line.
            if (next == edges.size()) break;
            cur = next;
        }
        cairo_close_path(cr);
    }
}

cairo_extend_t extendOf(SwfSpread s) {
    switch (s) {
        case SwfSpread::Reflect: return CAIRO_EXTEND_REFLECT;
        case SwfSpread::Repeat: return CAIRO_EXTEND_REPEAT;
        case SwfSpread::Pad: break;
    }
    return CAIRO_EXTEND_PAD;
}

// A cairo image of a bitmap with a colour transform applied (premultiplied).
cairo_surface_t* bitmapSurface(const SwfBitmap& b, const SwfColorTransform& cx, bool mask) {
    // The caller owns the returned surface and must destroy it. A failed creation still returns a
    // surface object, in an error state, so callers need no null test.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Without a transform the stored premultiplied pixels go over as they are, which avoids the
    // rounding of dividing and multiplying again.
    const bool plain = isIdentity(cx) && !mask;
    for (int y = 0; y < b.height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < b.width; ++x) {
            const std::uint8_t* p = &b.rgba[(static_cast<std::size_t>(y) * b.width + x) * 4];
            SwfColor c{p[0], p[1], p[2], p[3]};
            if (!plain) {
                if (mask) {
                    c = SwfColor{0, 0, 0, 255};
                } else {
                    // Straight colour for the transform, premultiplied again after.
                    if (c.a != 0 && c.a != 255) {
                        // Division truncates and min caps a channel that is larger than its alpha.
                        // With alpha 128 a stored 64 becomes 127, and if the transform changes
                        // nothing, (127 * 128 + 127) / 255 gives 64 again. Alpha 0 is skipped as
                        // it would divide by zero.
                        c.r = static_cast<std::uint8_t>(std::min(255, c.r * 255 / c.a));
                        c.g = static_cast<std::uint8_t>(std::min(255, c.g * 255 / c.a));
                        c.b = static_cast<std::uint8_t>(std::min(255, c.b * 255 / c.a));
                    }
                    c = apply(cx, c);
                    // Uses the alpha the transform produced, not the one that was read from the
                    // bitmap.
                    c.r = static_cast<std::uint8_t>((c.r * c.a + 127) / 255);
                    c.g = static_cast<std::uint8_t>((c.g * c.a + 127) / 255);
                    c.b = static_cast<std::uint8_t>((c.b * c.a + 127) / 255);
                }
            }
            // ARGB32 is a 32-bit word in the machine's byte order, so it is built with shifts
            // rather than byte by byte.
            row[x] = (static_cast<std::uint32_t>(c.a) << 24) |
                     (static_cast<std::uint32_t>(c.r) << 16) |
                     (static_cast<std::uint32_t>(c.g) << 8) | c.b;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

}  // namespace

// Keeps the list's own order, because placements takes it as the drawing order.
std::vector<SwfPlacement> placementsOf(const SwfDisplayList& list) {
    std::vector<SwfPlacement> out;
    out.reserve(list.size());
    for (const auto& p : list) out.push_back(p.second);
    return out;
}

// The clip depth is not looked at, so a mask placement passed here is painted like an ordinary
// character.
void SwfRenderer::drawPlacement(cairo_t* cr, const SwfPlacement& p, const SwfMatrix& parent,
                                const SwfColorTransform& parentCx) const {
    if (!p.visible) return;
    startDrawing();
    character(cr, p.characterId, multiply(parent, p.matrix), combine(parentCx, p.colorTransform),
              Mode{});
}

// The list must be in ascending depth: a mask takes the entries that follow it and stops at the
// first one beyond its clip depth.
void SwfRenderer::drawPlacements(cairo_t* cr, const std::vector<SwfPlacement>& list,
                                 const SwfMatrix& parent, const SwfColorTransform& parentCx) const {
    startDrawing();
    placements(cr, list, parent, parentCx, Mode{});
}

void SwfRenderer::drawCharacter(cairo_t* cr, std::uint16_t id, const SwfMatrix& m,
                                const SwfColorTransform& cx) const {
    startDrawing();
    character(cr, id, m, cx, Mode{});
}

// The draw entry points call this before their first character, so each drawing gets the whole
// budget. The state changes inside const methods, so two threads must not draw with one renderer
// at the same time.
void SwfRenderer::startDrawing() const {
    charactersLeft_ = kMaxCharactersPerDrawing;
    drawing_.clear();
}

void SwfRenderer::placements(cairo_t* cr, const std::vector<SwfPlacement>& list,
                             const SwfMatrix& parent, const SwfColorTransform& cx,
                             Mode mode) const {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const SwfPlacement& p = list[i];
        if (p.clipDepth == 0) {
            if (p.visible) {
                character(cr, p.characterId, multiply(parent, p.matrix),
                          combine(cx, p.colorTransform), mode);
            }
            continue;
        }
        // A mask: the placements above it up to its clip depth show only
        // where its outline covers. The outline becomes a clip path (no
        // intermediate surfaces, so drawings stay measurable).
        std::vector<SwfPlacement> masked;
        // For a mask at depth 5 with clip depth 8, followed by depths 6, 8 and 9, the entries at 6
        // and 8 are masked and the outer loop goes on at 9. A mask inside that range is gathered
        // too and handled by the recursive call, where its clip narrows this one.
        std::size_t j = i + 1;
        while (j < list.size() && list[j].depth <= p.clipDepth) masked.push_back(list[j++]);
        i = j - 1;
        // The outlines gathered so far live in the context's current path, and the cairo_new_path
        // and cairo_clip below would wipe them.
        if (mode.mask) {
            // Inside a mask's outline, a mask only adds what it clips.
            placements(cr, masked, parent, cx, mode);
            continue;
        }
        // A cairo clip can only shrink, so the restore at the end is what lifts this mask again
        // for the placements above it.
        cairo_save(cr);
        cairo_new_path(cr);
        Mode maskMode = mode;
        maskMode.mask = true;
        // The visible flag is not consulted for a mask. If the character adds no outline, say
        // because its matrix is flat, the clip is empty and the masked placements show nothing.
        character(cr, p.characterId, multiply(parent, p.matrix), SwfColorTransform{}, maskMode);
        // Set here because the fill rule chosen inside shape was undone by that method's own
        // restore.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
        placements(cr, masked, parent, cx, mode);
        cairo_restore(cr);
    }
}

void SwfRenderer::character(cairo_t* cr, std::uint16_t id, const SwfMatrix& m,
                            const SwfColorTransform& cx, Mode mode) const {
    // Hands one character to the method for its kind; sprites and buttons come back through
    // placements one level deeper.
    if (mode.level > kMaxNesting || !invertible(m)) return;
    // Tested before the decrement, so exactly kMaxCharactersPerDrawing characters pass and the
    // next one throws.
    if (charactersLeft_ == 0) {
        throw SwfError("the drawing places more than " + std::to_string(kMaxCharactersPerDrawing) +
                       " characters (sprites nested into each other many times over)");
    }
    --charactersLeft_;
    // The at() lookups below need every id in characters to be present in the map of its kind as
    // well, or they throw std::out_of_range.
    const SwfCharacterKind kind = movie_.kindOf(id);
    const bool container = kind == SwfCharacterKind::Sprite || kind == SwfCharacterKind::Button;
    if (container) {
        // A sprite or button inside itself: what a player would never finish drawing.
        if (std::find(drawing_.begin(), drawing_.end(), id) != drawing_.end()) return;
        drawing_.push_back(id);
    }
    // Takes the id off the stack however the method ends, an exception included. It holds null for
    // characters that were not pushed, which then pop nothing.
    struct Leave {
        std::vector<std::uint16_t>* stack;
        ~Leave() {
            if (stack != nullptr) stack->pop_back();
        }
    } leave{container ? &drawing_ : nullptr};
    Mode inner = mode;
    ++inner.level;
    switch (kind) {
        case SwfCharacterKind::Shape: shape(cr, movie_.shapes.at(id), m, cx, mode); break;
        case SwfCharacterKind::StaticText: text(cr, movie_.texts.at(id), m, cx, mode); break;
        case SwfCharacterKind::Bitmap: bitmap(cr, movie_.bitmaps.at(id), m, cx, mode.mask); break;
        case SwfCharacterKind::Sprite: {
            const SwfTimeline& t = movie_.sprites.at(id).timeline;
            // Also keeps frameCount() - 1 below from wrapping round at zero.
            if (t.frameCount() == 0) break;
            // One spriteFrame serves all sprites, nested ones included, and a shorter sprite holds
            // its last frame: index 10 in a sprite of 4 frames shows index 3.
            const std::size_t frame = std::min(spriteFrame, t.frameCount() - 1);
            placements(cr, placementsOf(t.displayList(frame)), m, cx, inner);
            break;
        }
        case SwfCharacterKind::Button: {
            // Keyed by depth, so of two shown records at one depth the later replaces the earlier.
            SwfDisplayList list;
            for (const SwfButtonRecord& r : movie_.buttons.at(id).records) {
                const bool shown = buttonState == SwfButtonState::Up     ? r.up
                                   : buttonState == SwfButtonState::Over ? r.over
                                                                         : r.down;
                if (!shown) continue;
                SwfPlacement p;
                p.depth = r.depth;
                p.characterId = r.characterId;
                p.matrix = r.matrix;
                p.colorTransform = r.colorTransform;
                list[r.depth] = p;
            }
            placements(cr, placementsOf(list), m, cx, inner);
            break;
        }
        case SwfCharacterKind::EditText: editText(cr, movie_.editTexts.at(id), m, cx, mode); break;
        default: break;  // fonts: nothing drawn here
    }
}

void SwfRenderer::shape(cairo_t* cr, const SwfShape& s, const SwfMatrix& m,
                        const SwfColorTransform& cx, Mode mode) const {
    // Shapes that only serve as mask outlines are counted too.
    ++shapesDrawn;
    cairo_save(cr);
    const cairo_matrix_t cm = toCairo(m);
    cairo_transform(cr, &cm);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Edges number the fills from 1, with 0 for no fill, hence the f - 1 when the style is read.
    for (std::uint32_t f = 1; f <= s.fills.size(); ++f) {
        std::vector<Directed> edges;
        for (const SwfEdge& e : s.edges) {
            const Point a{e.x0, e.y0}, c{e.cx, e.cy}, b{e.x1, e.y1};
            // An edge from (0,0) to (100,0) with fill1 = 1 and fill0 = 2 joins fill 1 as it stands
            // and fill 2 from (100,0) to (0,0). With the same fill on both sides it goes in twice,
            // in opposite directions, and the two cancel under the winding rule.
            if (e.fill1 == f) edges.push_back({a, c, b, e.curved});
            if (e.fill0 == f) edges.push_back({b, c, a, e.curved});
        }
        if (edges.empty()) continue;
        if (mode.mask) {
            // Cairo fixes points with the matrix in force when they are added, and the path is not
            // part of the saved state. The outline thus keeps this shape's position and outlasts
            // the cairo_restore at the end.
            addLoops(cr, edges);  // the outline joins the mask's clip path
            continue;
        }
        cairo_new_path(cr);
        addLoops(cr, edges);
        const SwfFillStyle& style = s.fills[f - 1];
        cairo_pattern_t* pattern = nullptr;
        cairo_surface_t* surface = nullptr;
        if (mode.mask || style.kind == SwfFillKind::Solid) {
            setColor(cr, style.color, cx, mode.mask);
        } else if (style.kind == SwfFillKind::Bitmap) {
            const auto it = movie_.bitmaps.find(style.bitmapId);
            if (it == movie_.bitmaps.end() || !invertible(style.matrix)) {
                // A missing bitmap fills nothing visible.
                cairo_new_path(cr);
                continue;
            }
            surface = bitmapSurface(it->second, cx, false);
            pattern = cairo_pattern_create_for_surface(surface);
            cairo_pattern_set_extend(pattern,
                                     style.bitmapRepeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(
                pattern, style.bitmapSmoothed ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        } else {
            // The matrix is inverted further down, which a flat one does not allow; the outline is
            // dropped instead of painted.
            if (!invertible(style.matrix)) {
                cairo_new_path(cr);
                continue;
            }
            if (style.kind == SwfFillKind::LinearGradient) {
                // Gradients are laid out in a fixed square from -16384 to 16384 around zero, and
                // style.matrix brings that square into the shape's units.
                pattern = cairo_pattern_create_linear(-16384, 0, 16384, 0);
            } else {
                // Kept inside the outer circle, where the gradient would degenerate at the rim: a
                // focal point of 1 becomes 0.98, or 16056.32 units.
                const double fx = style.kind == SwfFillKind::FocalGradient
                                      ? std::clamp(style.focalPoint, -0.98, 0.98) * 16384
                                      : 0;
                pattern = cairo_pattern_create_radial(fx, 0, 0, 0, 0, 16384);
            }
            for (const SwfGradientStop& stop : style.stops) {
                // The transform is applied to each stop, and cairo then blends between the changed
                // colours.
                const SwfColor c = apply(cx, stop.color);
                cairo_pattern_add_color_stop_rgba(pattern, stop.ratio / 255.0, c.r / 255.0,
                                                  c.g / 255.0, c.b / 255.0, c.a / 255.0);
            }
            cairo_pattern_set_extend(pattern, extendOf(style.spread));
        }
        // A solid fill has no pattern, as setColor has already set the source.
        if (pattern != nullptr) {
            // style.matrix leads from the pattern to the shape, while cairo wants the way from
            // user space to the pattern, hence the inverse.
            cairo_matrix_t pm = toCairo(style.matrix);
            cairo_matrix_invert(&pm);
            cairo_pattern_set_matrix(pattern, &pm);
            cairo_set_source(cr, pattern);
        }
        cairo_fill(cr);
        // The context and the pattern hold references of their own, so these calls release only
        // the ones taken here.
        if (pattern != nullptr) cairo_pattern_destroy(pattern);
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
    // Lines: each style's edges as connected strokes (not part of masks).
    for (std::uint32_t l = 1; l <= s.lines.size() && !mode.mask; ++l) {
        const SwfLineStyle& style = s.lines[l - 1];
        cairo_new_path(cr);
        bool any = false;
        Point last{0, 0};
        for (const SwfEdge& e : s.edges) {
            if (e.line != l) continue;
            const Directed d{{e.x0, e.y0}, {e.cx, e.cy}, {e.x1, e.y1}, e.curved};
            // Moves only where an edge does not start at the end of the one before, so touching
            // edges get a join instead of two caps. Unlike addLoops, this keeps the stored order
            // and does not search for a continuation.
            addSegment(cr, d, !any || !(last == d.from));
            last = d.to;
            any = true;
        }
        if (!any) continue;
        // At least a pixel wide, as hairlines are drawn.
        double px = 1, py = 0;
        // Turns one device pixel into the shape's units: at 0.05 pixels a unit it is 20 units
        // long, so a line of width 1 is drawn 20 wide.
        cairo_device_to_user_distance(cr, &px, &py);
        const double onePixel = std::sqrt(px * px + py * py);
        cairo_set_line_width(cr, std::max<double>(style.width, onePixel));
        // Cairo has one cap style for a whole stroke, so startCap serves both ends.
        cairo_set_line_cap(cr, style.startCap == SwfCap::None     ? CAIRO_LINE_CAP_BUTT
                               : style.startCap == SwfCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                                  : CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, style.join == SwfJoin::Bevel   ? CAIRO_LINE_JOIN_BEVEL
                                : style.join == SwfJoin::Miter ? CAIRO_LINE_JOIN_MITER
                                                               : CAIRO_LINE_JOIN_ROUND);
        cairo_set_miter_limit(cr, style.miterLimit);
        setColor(cr, style.color, cx, mode.mask);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void SwfRenderer::text(cairo_t* cr, const SwfStaticText& t, const SwfMatrix& m,
                       const SwfColorTransform& cx, Mode mode) const {
    const SwfMatrix base = multiply(m, t.matrix);
    for (const SwfTextRecord& r : t.records) {
        const auto font = movie_.fonts.find(r.fontId);
        if (font == movie_.fonts.end()) continue;
        // The pen moves in the text's units, not the glyph's, and moves on even when a glyph index
        // is out of range, so the glyphs after it keep their places.
        double x = r.x;
        for (const SwfGlyphEntry& g : r.glyphs) {
            if (g.index < font->second.glyphs.size()) {
                const double scale = r.height / font->second.emSquare;
                const SwfMatrix at = multiply(base, SwfMatrix{scale, 0, 0, scale, x, double(r.y)});
                // Copied because the font is shared while the colour belongs to the record.
                SwfShape glyph = font->second.glyphs[g.index];
                glyph.fills[0].color = r.color;
                shape(cr, glyph, at, cx, mode);
                --shapesDrawn;  // glyphs are not counted as shapes
            }
            x += g.advance;
        }
    }
}

namespace {

// The code points of UTF-8 text; a malformed byte stands for itself.
std::vector<std::uint32_t> codePoints(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The number of continuation bytes the lead byte announces; a stray continuation byte gets
        // 0 and stands for itself.
        const int n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // Keeps the payload bits of the lead byte. For C3 A9, n is 1 and c starts as 3, then (3 <<
        // 6) | 0x29 gives E9. The size test on the next line catches a sequence cut off by the end
        // of the text.
        std::uint32_t c = n == 0 ? b : b & (0x3Fu >> n);
        bool ok = i + static_cast<std::size_t>(n) < s.size();
        for (int k = 1; ok && k <= n; ++k) {
            const auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3Fu);
        }
        if (!ok) {
            // Only one byte is consumed, so reading resumes at the very next byte, which may start
            // a valid sequence.
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(n) + 1;
    }
    return out;
}

// A text split at line breaks (CR, LF or CR LF).
std::vector<std::string> linesOf(const std::string& text) {
    // Starts with one line, so the result is never empty, and a break at the end adds an empty
    // last line: "a\r\nb\n" gives "a", "b" and "".
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

}  // namespace

// A text field shows its text inside its bounds, 2 pixels in from the edges,
// aligned left, right or centred; the embedded font's glyphs draw it when
// the field asks for them and the font has one for every character, else
// a plain font of the system (the font's name, or sans-serif).
void SwfRenderer::editText(cairo_t* cr, const SwfEditText& t, const SwfMatrix& m,
                           const SwfColorTransform& cx, Mode mode) const {
    const std::string text = plainTextOf(t);
    // Such fields draw nothing and appear in neither of the two field sets.
    if (text.empty() || t.password) return;
    constexpr double kGutter = 2 * kTwipsPerPixel;
    const double height = t.fontHeight > 0 ? t.fontHeight : 12 * kTwipsPerPixel;
    const SwfColor color = t.hasColor ? t.color : SwfColor{0, 0, 0, 255};
    const SwfFont* font = nullptr;
    if (t.hasFont) {
        const auto f = movie_.fonts.find(t.fontId);
        if (f != movie_.fonts.end()) font = &f->second;
    }
    const std::vector<std::string> lines = linesOf(text);
    // Glyph indices of every line, when the embedded font covers them all.
    std::vector<std::vector<std::size_t>> glyphLines;
    // Equal sizes are required because a position in codes is used as an index into glyphs.
    bool glyphs = t.useOutlines && font != nullptr && !font->glyphs.empty() &&
                  font->codes.size() == font->glyphs.size();
    std::unordered_map<std::uint32_t, std::size_t> glyphOf;  // the first glyph of each code
    if (glyphs) {
        for (std::size_t g = 0; g < font->codes.size(); ++g) glyphOf.emplace(font->codes[g], g);
    }
    // One missing character ends the search for the whole field, and the partly filled glyphLines
    // then goes unused, so a field never mixes both fonts.
    for (std::size_t l = 0; glyphs && l < lines.size(); ++l) {
        std::vector<std::size_t> indices;
        for (const std::uint32_t c : codePoints(lines[l])) {
            const auto at = glyphOf.find(c);
            if (at == glyphOf.end()) {
                if (c == ' ') {
                    // One past the last glyph, which the drawing loop recognises as having no
                    // shape.
                    indices.push_back(font->glyphs.size());  // a space: advance only
                    continue;
                }
                glyphs = false;
                break;
            }
            indices.push_back(at->second);
        }
        glyphLines.push_back(std::move(indices));
    }
    (glyphs ? fieldsWithGlyphs : fieldsWithPlainFont).insert(t.id);

    cairo_save(cr);
    const cairo_matrix_t cm = toCairo(m);
    cairo_transform(cr, &cm);
    const double left = t.bounds.xMin + kGutter + t.leftMargin;
    const double right = t.bounds.xMax - kGutter - t.rightMargin;
    // Skipped in a mask, because cairo_clip consumes the current path and with it the outlines
    // gathered so far.
    if (!mode.mask) {
        // The field shows nothing beyond its bounds.
        cairo_rectangle(cr, t.bounds.xMin, t.bounds.yMin, t.bounds.xMax - t.bounds.xMin,
                        t.bounds.yMax - t.bounds.yMin);
        cairo_clip(cr);
    }
    // With left 40, right 1040 and a width of 400, align 1 starts at 640 and align 2 at 340. The
    // indent counts only for the first line of the field, and right alignment ignores it.
    auto startOf = [&](double width, bool first) {
        const double from = left + (first ? t.indent : 0);
        if (t.align == 1) return right - width;
        if (t.align == 2) return from + (right - from - width) / 2;
        return from;
    };
    if (glyphs) {
        const double scale = height / font->emSquare;
        // Without layout data the height is split 0.8 to 0.2: a height of 240 gives 192 above the
        // baseline and 48 below, so baselines lie 240 plus the field's leading apart.
        const double ascent = font->hasLayout ? font->ascent * scale : 0.8 * height;
        const double descent = font->hasLayout ? font->descent * scale : 0.2 * height;
        const double lineGap = (font->hasLayout ? font->leading * scale : 0) + t.leading;
        // Both the measuring and the drawing pass use this, so alignment agrees with what is
        // drawn.
        auto advanceOf = [&](std::size_t g) {
            if (font->hasLayout && g < font->advances.size()) return font->advances[g] * scale;
            return height / 3;  // a space without layout, or no advances
        };
        double baseline = t.bounds.yMin + kGutter + ascent;
        for (std::size_t l = 0; l < glyphLines.size(); ++l) {
            double width = 0;
            for (const std::size_t g : glyphLines[l]) width += advanceOf(g);
            double x = startOf(width, l == 0);
            for (const std::size_t g : glyphLines[l]) {
                if (g < font->glyphs.size()) {
                    SwfShape glyph = font->glyphs[g];
                    if (!glyph.fills.empty()) glyph.fills[0].color = color;
                    // The context already carries m, so this matrix only places the glyph within
                    // the field; text passes the full matrix instead.
                    shape(cr, glyph, SwfMatrix{scale, 0, 0, scale, x, baseline}, cx, mode);
                    --shapesDrawn;  // glyphs are not counted as shapes
                }
                x += advanceOf(g);
            }
            baseline += ascent + descent + lineGap;
        }
    } else {
        const bool bold = font != nullptr && font->bold, italic = font != nullptr && font->italic;
        const std::string family =
            font != nullptr && !font->name.empty() ? font->name : "sans-serif";
        cairo_select_font_face(cr, family.c_str(),
                               italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, height);
        cairo_font_options_t* options = cairo_font_options_create();
        // Hinted metrics are rounded to device pixels, which would make widths and alignment
        // depend on the scale of the drawing.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        double baseline = t.bounds.yMin + kGutter + fe.ascent;
        setColor(cr, color, cx, mode.mask);
        for (std::size_t l = 0; l < lines.size(); ++l) {
            cairo_text_extents_t te;
            cairo_text_extents(cr, lines[l].c_str(), &te);
            cairo_move_to(cr, startOf(te.x_advance, l == 0), baseline);
            cairo_text_path(cr, lines[l].c_str());
            // In a mask the text outlines stay on the path for the clip; otherwise the fill
            // consumes them line by line.
            if (!mode.mask) cairo_fill(cr);
            baseline += fe.height + t.leading;
        }
    }
    cairo_restore(cr);
}

void SwfRenderer::bitmap(cairo_t* cr, const SwfBitmap& b, const SwfMatrix& m,
                         const SwfColorTransform& cx, bool mask) const {
    cairo_save(cr);
    // One bitmap pixel covers 20 twips, so after this transform the drawing is in bitmap pixels.
    const cairo_matrix_t cm = toCairo(multiply(m, SwfMatrix{20, 0, 0, 20, 0, 0}));
    cairo_transform(cr, &cm);
    if (mask) {
        // The whole rectangle counts, whatever the bitmap's alpha; like other outlines it survives
        // the restore.
        cairo_rectangle(cr, 0, 0, b.width, b.height);  // joins the clip path
        cairo_restore(cr);
        return;
    }
    cairo_surface_t* s = bitmapSurface(b, cx, false);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_rectangle(cr, 0, 0, b.width, b.height);
    cairo_fill(cr);
    cairo_surface_destroy(s);
    cairo_restore(cr);
}

namespace {

// Copies the pixels out as R, G, B, A bytes, still premultiplied. Rows are found by stride, in
// bytes, which may exceed four times the width.
SwfImage fromSurface(cairo_surface_t* s, int x, int y) {
    SwfImage img;
    img.x = x;
    img.y = y;
    img.width = cairo_image_surface_get_width(s);
    img.height = cairo_image_surface_get_height(s);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
    for (int row = 0; row < img.height; ++row) {
        const auto* p = reinterpret_cast<const std::uint32_t*>(
            data + static_cast<std::ptrdiff_t>(row) * stride);
        for (int col = 0; col < img.width; ++col) {
            std::uint8_t* o = &img.rgba[(static_cast<std::size_t>(row) * img.width + col) * 4];
            o[0] = static_cast<std::uint8_t>(p[col] >> 16);
            o[1] = static_cast<std::uint8_t>(p[col] >> 8);
            o[2] = static_cast<std::uint8_t>(p[col]);
            o[3] = static_cast<std::uint8_t>(p[col] >> 24);
        }
    }
    return img;
}

}  // namespace

// Takes doubles so that a measured size can be checked before it is cast to int, where a huge
// value would not fit.
void checkImageSize(double width, double height) {
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
        char size[64];
        std::snprintf(size, sizeof size, "%.0fx%.0f", width, height);
        throw SwfError(std::string("an image of ") + size + " pixels exceeds the limit of " +
                       std::to_string(kMaxImageSide) + " pixels a side and " +
                       std::to_string(kMaxImagePixels) + " pixels");
    }
}

SwfImage rasterize(const std::function<void(cairo_t*)>& draw, int x, int y, int width, int height) {
    // An empty window gives an empty image, and draw is not called at all.
    if (width <= 0 || height <= 0) return SwfImage{x, y, 0, 0, {}};
    checkImageSize(width, height);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    // x and y name the drawing's point that lands on the image's top left corner.
    cairo_translate(cr, -x, -y);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    try {
        draw(cr);  // may refuse the drawing (SwfError)
    } catch (...) {
        // An error in mid-drawing can leave cairo_save calls unbalanced, so the context is
        // discarded, not reused. Both objects are raw pointers and must be released before the
        // error goes on.
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        throw;
    }
    cairo_destroy(cr);
    SwfImage img = fromSurface(s, x, y);
    cairo_surface_destroy(s);
    return img;
}

SwfImage rasterize(const std::function<void(cairo_t*)>& draw) {
    // Null extents make the recording unbounded, so the drawing's size need not be known in
    // advance. It is recorded once, measured, and then replayed onto an image of the right size.
    cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(rec);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    try {
        draw(cr);  // may refuse the drawing (SwfError)
    } catch (...) {
        cairo_destroy(cr);
        cairo_surface_destroy(rec);
        throw;
    }
    cairo_destroy(cr);
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(rec, &x, &y, &w, &h);
    SwfImage img;
    if (w > 0 && h > 0) {
        try {
            checkImageSize(std::ceil(x + w) - std::floor(x), std::ceil(y + h) - std::floor(y));
        } catch (...) {
            cairo_surface_destroy(rec);
            throw;
        }
        // Rounded outwards so that partly covered edge pixels are kept: ink from 1.4 to 4.6 gives
        // columns 1 up to 5, four pixels wide.
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const int x1 = static_cast<int>(std::ceil(x + w));
        const int y1 = static_cast<int>(std::ceil(y + h));
        img = rasterize(
            [&](cairo_t* c) {
                // Replays the recorded operations, so rec must live until this inner call has
                // returned.
                cairo_set_source_surface(c, rec, 0, 0);
                cairo_paint(c);
            },
            x0, y0, x1 - x0, y1 - y0);
    }
    cairo_surface_destroy(rec);
    return img;
}

SwfImage renderFrame(const SwfMovie& movie, std::size_t frame, double scale, bool withBackground) {
    const int w = static_cast<int>(std::lround(movie.width() * scale));
    const int h = static_cast<int>(std::lround(movie.height() * scale));
    // Nothing sets spriteFrame or buttonState here, so sprites and buttons show the renderer's
    // initial ones.
    const SwfRenderer renderer(movie);
    return rasterize(
        [&](cairo_t* cr) {
            if (withBackground && movie.hasBackground) {
                cairo_set_source_rgb(cr, movie.background.r / 255.0, movie.background.g / 255.0,
                                     movie.background.b / 255.0);
                cairo_paint(cr);
            }
            // Pixels per twip. The offsets below bring the frame's corner to the image's origin:
            // with k = 0.05 and xMin = -200 the drawing moves 10 pixels to the right.
            const double k = scale / kTwipsPerPixel;
            const SwfMatrix toPixels{
                k, 0, 0, k, -movie.header.frameSize.xMin * k, -movie.header.frameSize.yMin * k};
            renderer.drawPlacements(cr, placementsOf(movie.timeline.displayList(frame)), toPixels,
                                    SwfColorTransform{});
        },
        0, 0, w, h);
}

std::vector<std::uint8_t> unpremultiplied(const SwfImage& image) {
    std::vector<std::uint8_t> out = image.rgba;
    for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
        const int a = out[i + 3];
        // At alpha 0 there is no colour to recover and the division would be by zero; at 255 both
        // forms are equal.
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            // Adding a / 2 rounds to nearest: 64 at alpha 128 becomes (16320 + 64) / 128 = 128.
            // The cap covers a channel larger than its alpha.
            out[i + c] = static_cast<std::uint8_t>(std::min(255, (out[i + c] * 255 + a / 2) / a));
        }
    }
    return out;
}

}  // namespace swf
