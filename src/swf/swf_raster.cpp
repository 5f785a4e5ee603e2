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

#include "swf_cairo.h"
#include "swf_error.h"
#include "swf_filtering.h"
#include "swf_layer.h"
#include "swf_outline.h"
#include "utf.h"

namespace swf {
namespace {

constexpr int kMaxNesting = 32;
constexpr std::uint32_t kMaxCharactersPerDrawing = 250000;
// The most copies of what lies below that one drawing makes from layers
// being recorded, and the most pixels of all its copies.
constexpr int kMaxBackdropReplays = 64;
constexpr std::size_t kMaxBackdropPixels = std::size_t{64} << 20;
// The most pixels of the gradient coverage images one drawing records into
// layers, and the largest one drawn onto the stage at a time.
constexpr std::size_t kMaxRecordedCoveragePixels = std::size_t{64} << 20;
constexpr std::int64_t kMaxCoveragePixels = std::int64_t{16} << 20;
constexpr double kHalfPi = 1.57079632679489661923;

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

// Where a point of a shape (twips) goes in the space a path is built in.
using PointMap = std::function<void(double& x, double& y)>;

// Adds a contour to the context's path: in the user space of its twips, or
// through `map`.
void addContour(cairo_t* cr, const SwfContour& c, bool close, const PointMap* map = nullptr) {
    auto at = [&](const SwfPoint& p, double& x, double& y) {
        x = p.x;
        y = p.y;
        if (map != nullptr) (*map)(x, y);
    };
    double x = 0, y = 0;
    at(c.segments.front().from, x, y);
    cairo_move_to(cr, x, y);
    for (const SwfSegment& e : c.segments) {
        double fx = 0, fy = 0, tx = 0, ty = 0;
        at(e.from, fx, fy);
        at(e.to, tx, ty);
        if (!e.curved) {
            cairo_line_to(cr, tx, ty);
            continue;
        }
        // Quadratic to cubic.
        double cx = 0, cy = 0;
        at(e.control, cx, cy);
        cairo_curve_to(cr, fx + 2.0 / 3.0 * (cx - fx), fy + 2.0 / 3.0 * (cy - fy),
                       tx + 2.0 / 3.0 * (cx - tx), ty + 2.0 / 3.0 * (cy - ty), tx, ty);
    }
    if (close) cairo_close_path(cr);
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
CairoSurface bitmapSurface(const SwfBitmap& b, const SwfColorTransform& cx, bool mask) {
    CairoSurface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height));
    cairo_surface_t* s = owned.get();
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return owned;
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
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
                        c.r = static_cast<std::uint8_t>(std::min(255, c.r * 255 / c.a));
                        c.g = static_cast<std::uint8_t>(std::min(255, c.g * 255 / c.a));
                        c.b = static_cast<std::uint8_t>(std::min(255, c.b * 255 / c.a));
                    }
                    c = apply(cx, c);
                    c.r = static_cast<std::uint8_t>((c.r * c.a + 127) / 255);
                    c.g = static_cast<std::uint8_t>((c.g * c.a + 127) / 255);
                    c.b = static_cast<std::uint8_t>((c.b * c.a + 127) / 255);
                }
            }
            row[x] = (static_cast<std::uint32_t>(c.a) << 24) |
                     (static_cast<std::uint32_t>(c.r) << 16) |
                     (static_cast<std::uint32_t>(c.g) << 8) | c.b;
        }
    }
    cairo_surface_mark_dirty(s);
    return owned;
}

double linearOf(double srgb) {
    return srgb <= 0.04045 ? srgb / 12.92 : std::pow((srgb + 0.055) / 1.055, 2.4);
}
double srgbOf(double linear) {
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// A gradient's stops with the colour transform applied. In linear-RGB
// interpolation the colours between two stops mix their light: cairo mixes
// sRGB values, so each stretch gets kLinearSteps stops of its own between.
void addStops(cairo_pattern_t* pattern, const SwfFillStyle& style, const SwfColorTransform& cx) {
    constexpr int kLinearSteps = 16;
    for (std::size_t i = 0; i < style.stops.size(); ++i) {
        const SwfGradientStop& stop = style.stops[i];
        const SwfColor c = apply(cx, stop.color);
        if (style.linearRgb && i > 0) {
            const SwfGradientStop& before = style.stops[i - 1];
            const SwfColor b = apply(cx, before.color);
            for (int k = 1; k < kLinearSteps; ++k) {
                const double t = static_cast<double>(k) / kLinearSteps;
                auto mix = [t](int from, int to) {
                    return srgbOf(linearOf(from / 255.0) * (1 - t) + linearOf(to / 255.0) * t);
                };
                const double at = (before.ratio + (stop.ratio - before.ratio) * t) / 255.0;
                cairo_pattern_add_color_stop_rgba(pattern, at, mix(b.r, c.r), mix(b.g, c.g),
                                                  mix(b.b, c.b), (b.a + (c.a - b.a) * t) / 255.0);
            }
        }
        cairo_pattern_add_color_stop_rgba(pattern, stop.ratio / 255.0, c.r / 255.0, c.g / 255.0,
                                          c.b / 255.0, c.a / 255.0);
    }
}

// Sets the source of a fill style (solid, gradient or bitmap) in the
// current user space (the shape's); false when it fills nothing visible (a
// missing bitmap or one whose data could not be decoded, a matrix that maps everything onto a
// line).
bool setFillSource(cairo_t* cr, const SwfMovie& movie, const SwfFillStyle& style,
                   const SwfColorTransform& cx) {
    if (style.kind == SwfFillKind::Solid) {
        setColor(cr, style.color, cx, false);
        return true;
    }
    if (!invertible(style.matrix)) return false;
    CairoPattern pattern;
    double shrink = 1;  // pattern units per unit of the fill's own space
    if (style.kind == SwfFillKind::Bitmap) {
        const auto it = movie.bitmaps.find(style.bitmapId);
        if (it == movie.bitmaps.end() || !it->second.undecodable.empty()) return false;
        const CairoSurface surface = bitmapSurface(it->second, cx, false);
        pattern.reset(cairo_pattern_create_for_surface(surface.get()));
        cairo_pattern_set_extend(pattern.get(),
                                 style.bitmapRepeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern.get(),
                                 style.bitmapSmoothed ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    } else {
        // The gradient square (-16384..16384 both ways under the fill's
        // matrix) is given to cairo at about its size in device pixels, the
        // matrix scaled back: pixman's fixed-point gradients whose pattern
        // space is far larger than the pixels (16384 units for a gradient a
        // few pixels wide) draw nothing at all.
        cairo_matrix_t device = toCairo(style.matrix);
        cairo_matrix_t ctm;
        cairo_get_matrix(cr, &ctm);
        cairo_matrix_multiply(&device, &device, &ctm);
        shrink = std::clamp(1 / std::sqrt(std::fabs(device.xx * device.yy - device.xy * device.yx)),
                            1e-3, 1e6);
        const double kHalf = 16384 / shrink;
        if (style.kind == SwfFillKind::LinearGradient) {
            pattern.reset(cairo_pattern_create_linear(-kHalf, 0, kHalf, 0));
        } else {
            const double fx = style.kind == SwfFillKind::FocalGradient
                                  ? std::clamp(style.focalPoint, -0.98, 0.98) * kHalf
                                  : 0;
            pattern.reset(cairo_pattern_create_radial(fx, 0, 0, 0, 0, kHalf));
        }
        addStops(pattern.get(), style, cx);
        cairo_pattern_set_extend(pattern.get(), extendOf(style.spread));
    }
    cairo_matrix_t pm = toCairo(style.matrix);
    cairo_matrix_scale(&pm, shrink, shrink);
    cairo_matrix_invert(&pm);
    cairo_pattern_set_matrix(pattern.get(), &pm);
    cairo_set_source(cr, pattern.get());
    return true;
}

bool drawsOntoImage(cairo_t* cr);

// The device pixels (in the context's device space) that cairo's fill of
// the current path composites: the edges it keeps (horizontal ones add
// nothing) of the path as cairo flattens it, rounded out to whole pixels.
// False when the fill covers nothing.
bool fillExtents(cairo_t* cr, int& x0, int& y0, int& x1, int& y1, bool& rectilinear) {
    const std::unique_ptr<cairo_path_t, void (*)(cairo_path_t*)> path(cairo_copy_path_flat(cr),
                                                                      cairo_path_destroy);
    if (path->status != CAIRO_STATUS_SUCCESS) return false;
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    rectilinear = true;
    double startX = 0, startY = 0, atX = 0, atY = 0;
    auto edge = [&](double toX, double toY) {
        if (toY != atY) {
            minX = std::min({minX, atX, toX});
            maxX = std::max({maxX, atX, toX});
            minY = std::min({minY, atY, toY});
            maxY = std::max({maxY, atY, toY});
            if (toX != atX) rectilinear = false;
        }
        atX = toX;
        atY = toY;
    };
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                edge(startX, startY);
                startX = atX = d[1].point.x;
                startY = atY = d[1].point.y;
                break;
            case CAIRO_PATH_LINE_TO: edge(d[1].point.x, d[1].point.y); break;
            case CAIRO_PATH_CLOSE_PATH: edge(startX, startY); break;
            case CAIRO_PATH_CURVE_TO: return false;  // a flat path holds none
        }
    }
    edge(startX, startY);
    if (!(minX < maxX && minY < maxY)) return false;
    if (maxX - minX > 1 << 20 || maxY - minY > 1 << 20) return false;
    x0 = static_cast<int>(std::floor(minX));
    y0 = static_cast<int>(std::floor(minY));
    x1 = static_cast<int>(std::ceil(maxX));
    y1 = static_cast<int>(std::ceil(maxY));
    return true;
}

// The pixel rectangle the context's clip keeps, in its device space; false
// when the clip is not one whole-pixel rectangle (a path, several
// rectangles). No clip counts as the target's bounds. Clears the path.
bool clipRectangle(cairo_t* cr, int& x0, int& y0, int& x1, int& y1) {
    constexpr double kFar = 1 << 22;  // within cairo's fixed-point range
    const CairoSaved saved(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, -kFar, -kFar, 2 * kFar, 2 * kFar);
    cairo_clip(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    const bool one = list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1;
    if (one) {
        const cairo_rectangle_t& r = list->rectangles[0];
        x0 = static_cast<int>(r.x);
        y0 = static_cast<int>(r.y);
        x1 = static_cast<int>(r.x + r.width);
        y1 = static_cast<int>(r.y + r.height);
    }
    cairo_rectangle_list_destroy(list);
    return one;
}

// Whether every row of an alpha image that holds any coverage has it in its
// first pixel.
bool rowsStartAtLeftEdge(cairo_surface_t* coverage) {
    cairo_surface_flush(coverage);
    const unsigned char* data = cairo_image_surface_get_data(coverage);
    const int stride = cairo_image_surface_get_stride(coverage);
    const int w = cairo_image_surface_get_width(coverage);
    const int h = cairo_image_surface_get_height(coverage);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        if (row[0] == 0 && std::any_of(row, row + w, [](unsigned char a) { return a != 0; })) {
            return false;
        }
    }
    return true;
}

// Fills the current path with the current source (a gradient) as cairo_fill
// would, pixel for pixel, in one composite where it can. Filled directly,
// cairo composites a gradient row by row, and each of those pixman calls
// clears its 24 KB of scanline buffers and sets the gradient up again: for
// the small shapes of a menu that costs several times the gradient itself.
// Here the path's coverage is drawn onto an alpha image of the pixels the
// fill composites (the same scan conversion, so the same coverage; the same
// rectangle, to which cairo fits the gradient's placement), and the gradient
// is composited through it in one call. That gives cairo's pixels only when
// each row's gradient is fetched from the same pixel as cairo's fill fetches
// it, which is the row's first covered pixel (pixman steps along a row from
// where it starts, and another start rounds a level differently here and
// there); so the one composite is taken only when every covered row starts
// at the rectangle's left edge and rows are at most 256 pixels wide (cairo
// composites longer runs apart). Otherwise, and where the context does not
// draw onto an image or a layer being recorded with its default operator
// under a clip of at most one whole-pixel rectangle, for paths of straight
// vertical and horizontal edges (cairo composites those a band at a time
// already) and past the recorded coverage budget, the path is filled
// directly. True when drawn in one piece; the path is consumed either way.
bool fillGradient(cairo_t* cr, std::size_t& recordedPixelsLeft) {
    constexpr int kMaxRow = 256;
    const bool recording =
        cairo_surface_get_type(cairo_get_group_target(cr)) == CAIRO_SURFACE_TYPE_RECORDING;
    if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || !(recording || drawsOntoImage(cr))) {
        cairo_fill(cr);
        return false;
    }
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_identity_matrix(cr);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    bool rectilinear = true;
    if (!fillExtents(cr, x0, y0, x1, y1, rectilinear) || rectilinear) {
        cairo_set_matrix(cr, &user);
        cairo_fill(cr);
        return false;
    }
    const std::unique_ptr<cairo_path_t, void (*)(cairo_path_t*)> path(cairo_copy_path(cr),
                                                                      cairo_path_destroy);
    if (path->status != CAIRO_STATUS_SUCCESS) {
        cairo_set_matrix(cr, &user);
        cairo_fill(cr);
        return false;
    }
    auto fillDirectly = [&] {
        cairo_new_path(cr);
        cairo_append_path(cr, path.get());
        cairo_set_matrix(cr, &user);
        cairo_fill(cr);
        return false;
    };
    const bool clipped = clipRectangle(cr, cx0, cy0, cx1, cy1);
    x0 = std::max(x0, cx0);
    y0 = std::max(y0, cy0);
    x1 = std::min(x1, cx1);
    y1 = std::min(y1, cy1);
    if (!clipped || x1 <= x0 || y1 <= y0 || x1 - x0 > kMaxRow) return fillDirectly();
    const std::int64_t pixels = static_cast<std::int64_t>(x1 - x0) * (y1 - y0);
    if (pixels > kMaxCoveragePixels ||
        (recording && static_cast<std::size_t>(pixels) > recordedPixelsLeft)) {
        return fillDirectly();
    }
    const CairoSurface coverage(cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0));
    {
        const CairoContext c(cairo_create(coverage.get()));
        cairo_set_antialias(c.get(), cairo_get_antialias(cr));
        cairo_set_fill_rule(c.get(), cairo_get_fill_rule(cr));
        cairo_set_tolerance(c.get(), cairo_get_tolerance(cr));
        cairo_translate(c.get(), -x0, -y0);
        cairo_append_path(c.get(), path.get());
        cairo_fill(c.get());
    }
    if (cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS ||
        !rowsStartAtLeftEdge(coverage.get())) {
        return fillDirectly();
    }
    if (recording) recordedPixelsLeft -= static_cast<std::size_t>(pixels);
    // Nearest-pixel sampling, which is what an image at whole pixels gets
    // anyway, keeps a layer's recorded extent to the coverage's pixels (with
    // another filter cairo counts half a pixel more on each side).
    const CairoPattern mask(cairo_pattern_create_for_surface(coverage.get()));
    cairo_pattern_set_filter(mask.get(), CAIRO_FILTER_NEAREST);
    cairo_matrix_t at;
    cairo_matrix_init_translate(&at, -x0, -y0);
    cairo_pattern_set_matrix(mask.get(), &at);
    cairo_mask(cr, mask.get());
    cairo_new_path(cr);
    cairo_set_matrix(cr, &user);
    return true;
}

cairo_line_cap_t cairoCap(SwfCap c) {
    return c == SwfCap::None     ? CAIRO_LINE_CAP_BUTT
           : c == SwfCap::Square ? CAIRO_LINE_CAP_SQUARE
                                 : CAIRO_LINE_CAP_ROUND;
}

// Adds to the path the cap at (ex, ey) of a run whose last stretch comes
// from (fx, fy), both in the current user space (the pen's), for a pen
// `width` wide: half a disc or half a square beyond the end.
void addCap(cairo_t* cr, SwfCap cap, double ex, double ey, double fx, double fy, double width) {
    if (cap == SwfCap::None) return;
    const double len = std::hypot(ex - fx, ey - fy);
    if (len == 0) return;
    const double tx = (ex - fx) / len, ty = (ey - fy) / len;  // outwards
    const double r = width / 2;
    if (cap == SwfCap::Round) {
        const double a = std::atan2(ty, tx);
        cairo_new_sub_path(cr);
        cairo_arc(cr, ex, ey, r, a - kHalfPi, a + kHalfPi);
        cairo_close_path(cr);
        return;
    }
    const double nx = -ty * r, ny = tx * r;
    cairo_move_to(cr, ex + nx, ey + ny);
    cairo_line_to(cr, ex + nx + tx * r, ey + ny + ty * r);
    cairo_line_to(cr, ex - nx + tx * r, ey - ny + ty * r);
    cairo_line_to(cr, ex - nx, ey - ny);
    cairo_close_path(cr);
}

}  // namespace

// Keeps the list's own order, because placements takes it as the drawing order.
std::vector<SwfPlacement> placementsOf(const SwfDisplayList& list) {
    std::vector<SwfPlacement> out;
    out.reserve(list.size());
    for (const auto& p : list) out.push_back(p.second);
    return out;
}

void SwfRenderer::drawPlacement(cairo_t* cr, const SwfPlacement& p, const SwfMatrix& parent,
                                const SwfColorTransform& parentCx) const {
    startDrawing();
    placed(cr, p, parent, parentCx, Mode{});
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

void SwfRenderer::startDrawing() const {
    charactersLeft_ = kMaxCharactersPerDrawing;
    edgesLeft_ = kMaxEdgesPerDrawing;
    filterWork_.drawing = kMaxFilterWork;
    backdropReplaysLeft_ = kMaxBackdropReplays;
    backdropPixelsLeft_ = kMaxBackdropPixels;
    coveragePixelsLeft_ = kMaxRecordedCoveragePixels;
    drawing_.clear();
}

bool SwfRenderer::mayCopyBackdrop(cairo_t* cr, const SwfLayer& rect) const {
    const std::size_t pixels = static_cast<std::size_t>(rect.width) * rect.height;
    const bool recording =
        cairo_surface_get_type(cairo_get_group_target(cr)) == CAIRO_SURFACE_TYPE_RECORDING;
    if (pixels > backdropPixelsLeft_ || (recording && backdropReplaysLeft_ == 0)) return false;
    backdropPixelsLeft_ -= pixels;
    if (recording) --backdropReplaysLeft_;
    return true;
}

void SwfRenderer::placements(cairo_t* cr, const std::vector<SwfPlacement>& list,
                             const SwfMatrix& parent, const SwfColorTransform& cx,
                             Mode mode) const {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const SwfPlacement& p = list[i];
        if (p.clipDepth == 0) {
            placed(cr, p, parent, cx, mode);
            continue;
        }
        // A mask: the placements above it up to its clip depth show only
        // where its fills cover (each with its own fill rule).
        std::vector<SwfPlacement> clipped;
        std::size_t j = i + 1;
        while (j < list.size() && list[j].depth <= p.clipDepth) clipped.push_back(list[j++]);
        i = j - 1;
        // Inside a mask too: a mask covers where its masked parts show.
        masked(cr, p, clipped, parent, cx, mode);
    }
}

void SwfRenderer::masked(cairo_t* cr, const SwfPlacement& mask,
                         const std::vector<SwfPlacement>& list, const SwfMatrix& parent,
                         const SwfColorTransform& cx, Mode mode) const {
    Mode maskMode = mode;
    maskMode.mask = true;
    maskMode.ratio = mask.ratio;
    const SwfLayer coverage = drawLayer(cr, [&](cairo_t* c) {
        character(c, mask.characterId, multiply(parent, mask.matrix), SwfColorTransform{},
                  maskMode);
    });
    if (coverage.empty()) return;
    std::vector<std::uint16_t> seen;
    // (Inside a mask nothing blends: all of it is coverage.)
    if (!mode.mask && blendsWithBelow(list, seen) && mayCopyBackdrop(cr, coverage)) {
        // A mask clips, it makes no layer: what the masked content blends
        // with is what lies below it. It is drawn onto a copy of that,
        // which replaces the original as far as the mask covers.
        SwfLayer below = backdropImage(cr, coverage.x, coverage.y, coverage.width, coverage.height);
        {
            const CairoContext c(cairo_create(below.surface.get()));
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            m.x0 -= below.x;
            m.y0 -= below.y;
            cairo_set_matrix(c.get(), &m);
            cairo_set_antialias(c.get(), cairo_get_antialias(cr));
            placements(c.get(), list, parent, cx, mode);
        }
        replaceWith(cr, below, &coverage);
        return;
    }
    const SwfLayer content =
        drawLayer(cr, [&](cairo_t* c) { placements(c, list, parent, cx, mode); });
    if (content.empty()) return;
    const CairoSaved saved(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, coverage.x, coverage.y, coverage.width, coverage.height);
    cairo_clip(cr);
    cairo_rectangle(cr, content.x, content.y, content.width, content.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, content.surface.get(), 0, 0);
    cairo_mask_surface(cr, coverage.surface.get(), 0, 0);
}

bool SwfRenderer::blendsWithBelow(const std::vector<SwfPlacement>& list,
                                  std::vector<std::uint16_t>& seen) const {
    for (const SwfPlacement& p : list) {
        if (!p.visible) continue;
        if (p.blendMode > kBlendLayer && p.blendMode <= kBlendHardLight) return true;
        // A layer or a filtered object blends its content within itself.
        if (p.blendMode == kBlendLayer || !p.filters.empty()) continue;
        if (std::find(seen.begin(), seen.end(), p.characterId) != seen.end()) continue;
        seen.push_back(p.characterId);
        const SwfCharacterKind kind = movie_.kindOf(p.characterId);
        if (kind == SwfCharacterKind::Sprite) {
            const SwfTimeline& t = movie_.sprites.at(p.characterId).timeline;
            if (t.frameCount() == 0) continue;
            const std::size_t frame = std::min(spriteFrame, t.frameCount() - 1);
            if (blendsWithBelow(placementsOf(t.displayList(frame)), seen)) return true;
        } else if (kind == SwfCharacterKind::Button) {
            if (blendsWithBelow(buttonPlacements(p.characterId), seen)) return true;
        }
    }
    return false;
}

std::vector<SwfPlacement> SwfRenderer::buttonPlacements(std::uint16_t id) const {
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
        p.blendMode = r.blendMode;
        p.filters = r.filters;
        list[r.depth] = p;
    }
    return placementsOf(list);
}

void SwfRenderer::showBackground(cairo_t* cr, int x, int y, int width, int height) const {
    if (!hasStageBackground) return;
    const CairoSaved saved(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, stageBackground.r / 255.0, stageBackground.g / 255.0,
                         stageBackground.b / 255.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
    cairo_paint(cr);
}

namespace {

// The cairo operator of a blend mode drawn with one (PlaceObject3's
// numbering); CAIRO_OPERATOR_OVER for those drawn otherwise.
cairo_operator_t blendOperator(std::uint8_t mode) {
    switch (mode) {
        case kBlendMultiply: return CAIRO_OPERATOR_MULTIPLY;
        case kBlendScreen: return CAIRO_OPERATOR_SCREEN;
        case kBlendLighten: return CAIRO_OPERATOR_LIGHTEN;
        case kBlendDarken: return CAIRO_OPERATOR_DARKEN;
        // Subtraction has no cairo operator: onto a layer (not yet pixels),
        // the difference, which is the same wherever what lies below is the
        // brighter.
        case kBlendSubtract:
        case kBlendDifference: return CAIRO_OPERATOR_DIFFERENCE;
        case kBlendAdd: return CAIRO_OPERATOR_ADD;
        case kBlendOverlay: return CAIRO_OPERATOR_OVERLAY;
        case kBlendHardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        default: return CAIRO_OPERATOR_OVER;
    }
}

// Subtracts a layer's colours from an image whose top-left pixel lies at
// device pixel (originX, originY): each channel less the layer's, never
// under 0, the alpha kept.
void subtractFrom(cairo_surface_t* target, int originX, int originY, const SwfLayer& layer,
                  double alpha) {
    const SwfLayer src = layerImage(layer, 0);
    cairo_surface_flush(target);
    cairo_surface_flush(src.surface.get());
    unsigned char* dst = cairo_image_surface_get_data(target);
    const int dstStride = cairo_image_surface_get_stride(target);
    const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    const unsigned char* from = cairo_image_surface_get_data(src.surface.get());
    const int fromStride = cairo_image_surface_get_stride(src.surface.get());
    for (int y = 0; y < src.height; ++y) {
        const int ty = src.y + y - originY;
        if (ty < 0 || ty >= h) continue;
        const auto* s =
            reinterpret_cast<const std::uint32_t*>(from + std::ptrdiff_t{y} * fromStride);
        auto* d = reinterpret_cast<std::uint32_t*>(dst + std::ptrdiff_t{ty} * dstStride);
        for (int x = 0; x < src.width; ++x) {
            const int tx = src.x + x - originX;
            if (tx < 0 || tx >= w) continue;
            std::uint32_t out = d[tx] & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const double below = (d[tx] >> shift) & 0xFF;
                const double taken = ((s[x] >> shift) & 0xFF) * alpha;
                const auto v =
                    static_cast<std::uint32_t>(std::lround(std::max(0.0, below - taken)));
                out |= v << shift;
            }
            d[tx] = out;
        }
    }
    cairo_surface_mark_dirty(target);
}

bool drawsOntoImage(cairo_t* cr) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    return cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32;
}

// Subtracts a layer's colours from what lies below it: in place where the
// drawing's target is an image (the stage), else (a layer being recorded)
// on an image of what the target holds so far, which then replaces it.
void subtractFromBelow(cairo_t* cr, const SwfLayer& layer, double alpha) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (drawsOntoImage(cr)) {
        double dx = 0, dy = 0;
        cairo_surface_get_device_offset(target, &dx, &dy);
        subtractFrom(target, -static_cast<int>(std::lround(dx)), -static_cast<int>(std::lround(dy)),
                     layer, alpha);
        return;
    }
    const SwfLayer below = backdropImage(cr, layer.x, layer.y, layer.width, layer.height);
    subtractFrom(below.surface.get(), below.x, below.y, layer, alpha);
    replaceWith(cr, below);
}

}  // namespace

void SwfRenderer::placed(cairo_t* cr, const SwfPlacement& p, const SwfMatrix& parent,
                         const SwfColorTransform& cx, Mode mode) const {
    if (!p.visible) return;
    mode.ratio = p.ratio;
    const SwfColorTransform t = combine(cx, p.colorTransform);
    std::uint8_t blend = mode.mask ? kBlendNormal : p.blendMode;
    if (blend > kBlendHardLight) blend = kBlendNormal;
    const bool filtered = !mode.mask && !p.filters.empty();
    if (blend <= kBlendNormal && !filtered) {
        content(cr, p, parent, t, mode);
        return;
    }
    // Any other mode, and filters, draw the object as one layer first, so
    // that its own alpha applies to the whole (where its children overlap,
    // only the top one shows through) and the filters see all of it.
    double alpha = 1;
    SwfColorTransform inner = t;
    if (t.addA == 0) {
        alpha = std::clamp(t.multA / 256.0, 0.0, 1.0);
        inner.multA = 256;
    }
    Mode inside = mode;
    inside.onStage = false;
    std::vector<SwfFilter> filters;
    if (filtered) {
        filters = p.filters;
        for (SwfFilter& f : filters) {
            f.blurX *= deviceScale;
            f.blurY *= deviceScale;
            f.distance *= deviceScale;
        }
    }
    // Filters that leave nothing of the object: nothing to draw.
    if (filtered && filtersShowNothing(filters)) return;
    const int margin = filtered ? filterMargin(filters) : 0;
    SwfLayer layer = drawLayer(
        cr, [&](cairo_t* c) { content(c, p, parent, inner, inside); },
        filtered ? filterSight(filters) : 0);
    if (layer.empty()) return;
    if (filtered) {
        // The filters see the object as its colour transform made it, its
        // alpha included (a half-transparent object casts a half-dark
        // shadow, which shows through it).
        // Charged on a copy: a list refused part way charges nothing.
        FilterWork work = filterWork_;
        chargeFilterWork(filters, layer.width + 2 * margin, layer.height + 2 * margin, margin,
                         work);
        filterWork_ = work;
        layer = layerImage(layer, margin, alpha);
        alpha = 1;
        applyFilters(layer.surface.get(), filters, margin);
        layer = cropped(std::move(layer));
        if (layer.empty()) return;
    }
    switch (blend) {
        case kBlendInvert: {
            // The colours below turned over wherever the object covers.
            const CairoSaved saved(cr);
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, layer.x, layer.y, layer.width, layer.height);
            cairo_clip(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, alpha);
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            cairo_mask_surface(cr, layer.surface.get(), layer.sourceX, layer.sourceY);
            return;
        }
        case kBlendSubtract:
            if (drawsOntoImage(cr) || mayCopyBackdrop(cr, layer)) {
                subtractFromBelow(cr, layer, alpha);
            } else {
                compositeLayer(cr, layer, blendOperator(blend), alpha);
            }
            return;
        case kBlendErase:
            // What lies below, in the enclosing layer, loses the object's alpha.
            compositeLayer(cr, layer, CAIRO_OPERATOR_DEST_OUT, alpha);
            if (mode.onStage) showBackground(cr, layer.x, layer.y, layer.width, layer.height);
            return;
        case kBlendAlpha: {
            // What lies below keeps only the object's alpha: everything of the
            // enclosing layer outside the object goes.
            int x = 0, y = 0, w = 0, h = 0;
            if (!targetRect(cr, x, y, w, h)) return;
            const SwfLayer outside = drawLayer(cr, [&](cairo_t* c) {
                cairo_identity_matrix(c);
                cairo_rectangle(c, x, y, w, h);
                cairo_set_source_rgba(c, 0, 0, 0, 1);
                cairo_fill(c);
                compositeLayer(c, layer, CAIRO_OPERATOR_DEST_OUT, alpha);
            });
            compositeLayer(cr, outside, CAIRO_OPERATOR_DEST_OUT, 1);
            if (mode.onStage) showBackground(cr, x, y, w, h);
            return;
        }
        default: compositeLayer(cr, layer, blendOperator(blend), alpha); return;
    }
}

namespace {

bool scaledOnly(const SwfMatrix& own) {
    return own.b == 0 && own.c == 0 && own.a > 0 && own.d > 0 &&
           (std::fabs(own.a - 1) > 1e-6 || std::fabs(own.d - 1) > 1e-6);
}

// 9-slice: content whose bounds are cut at the grid; in the placement's
// space (`own`, a scale and a move) the corners keep their size, the edges
// stretch along their length only and the middle takes the rest of the
// scale. `draw` draws the content at a matrix.
void nineSlices(cairo_t* cr, const SwfRect& grid, const SwfMatrix& own, const SwfMatrix& parent,
                const std::function<void(cairo_t*, const SwfMatrix&)>& draw) {
    double bx = 0, by = 0, bw = 0, bh = 0;
    {
        const SwfLayer bounds = drawLayer(
            cr,
            [&](cairo_t* c) {
                cairo_identity_matrix(c);
                draw(c, SwfMatrix{});
            },
            kUnclipped);
        cairo_recording_surface_ink_extents(bounds.surface.get(), &bx, &by, &bw, &bh);
    }
    if (bw <= 0 || bh <= 0) return;
    struct Axis {
        double from[4], to[4];  // cell edges in the content's space, and placed
    };
    auto axis = [](double lo, double hi, double g0, double g1, double scale, double at) {
        Axis a{};
        g0 = std::clamp(g0, lo, hi);
        g1 = std::clamp(g1, g0, hi);
        const double size = (hi - lo) * scale;
        const double fixed = (g0 - lo) + (hi - g1);
        a.from[0] = lo;
        a.from[1] = g0;
        a.from[2] = g1;
        a.from[3] = hi;
        a.to[0] = at + lo * scale;
        a.to[3] = a.to[0] + size;
        if (fixed > size) {
            // Too small for the corners: they shrink alike to share the
            // size, the middle has none.
            a.to[1] = a.to[2] = a.to[0] + (g0 - lo) * size / fixed;
        } else {
            a.to[1] = a.to[0] + (g0 - lo);
            a.to[2] = a.to[3] - (hi - g1);
        }
        return a;
    };
    const Axis ax = axis(bx, bx + bw, grid.xMin, grid.xMax, own.a, own.tx);
    const Axis ay = axis(by, by + bh, grid.yMin, grid.yMax, own.d, own.ty);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const double fw = ax.from[i + 1] - ax.from[i], fh = ay.from[j + 1] - ay.from[j];
            const double tw = ax.to[i + 1] - ax.to[i], th = ay.to[j + 1] - ay.to[j];
            if (fw <= 0 || fh <= 0 || tw <= 0 || th <= 0) continue;
            const double kx = tw / fw, ky = th / fh;
            const SwfMatrix cell{
                kx, 0, 0, ky, ax.to[i] - ax.from[i] * kx, ay.to[j] - ay.from[j] * ky};
            const CairoSaved saved(cr);
            cairo_matrix_t base;
            cairo_get_matrix(cr, &base);
            const cairo_matrix_t pm = toCairo(parent);
            cairo_transform(cr, &pm);
            cairo_rectangle(cr, ax.to[i], ay.to[j], tw, th);
            cairo_clip(cr);
            cairo_set_matrix(cr, &base);
            draw(cr, multiply(parent, cell));
        }
    }
}

}  // namespace

void SwfRenderer::content(cairo_t* cr, const SwfPlacement& p, const SwfMatrix& parent,
                          const SwfColorTransform& cx, Mode mode) const {
    // The format gives scaling grids to sprites and buttons.
    const auto grid = movie_.scalingGrids.find(p.characterId);
    const SwfCharacterKind kind = movie_.kindOf(p.characterId);
    if (grid == movie_.scalingGrids.end() || !scaledOnly(p.matrix) ||
        (kind != SwfCharacterKind::Sprite && kind != SwfCharacterKind::Button)) {
        character(cr, p.characterId, multiply(parent, p.matrix), cx, mode);
        return;
    }
    nineSlices(cr, grid->second, p.matrix, parent,
               [&](cairo_t* c, const SwfMatrix& at) { character(c, p.characterId, at, cx, mode); });
}

void SwfRenderer::drawSpriteFrame(cairo_t* cr, const SwfPlacement& p,
                                  const std::vector<SwfPlacement>& shown, const SwfMatrix& parent,
                                  const SwfColorTransform& parentCx) const {
    startDrawing();
    Mode mode;
    mode.shown = &shown;
    placed(cr, p, parent, parentCx, mode);
}

void SwfRenderer::character(cairo_t* cr, std::uint16_t id, const SwfMatrix& m,
                            const SwfColorTransform& cx, Mode mode) const {
    if (mode.level > kMaxNesting || !invertible(m)) return;
    if (charactersLeft_ == 0) {
        throw SwfError("the drawing places more than " + std::to_string(kMaxCharactersPerDrawing) +
                       " characters (sprites nested into each other many times over)");
    }
    --charactersLeft_;
    const SwfCharacterKind kind = movie_.kindOf(id);
    const bool container = kind == SwfCharacterKind::Sprite || kind == SwfCharacterKind::Button;
    if (container) {
        // A sprite or button inside itself: what a player would never finish drawing.
        if (std::find(drawing_.begin(), drawing_.end(), id) != drawing_.end()) return;
        drawing_.push_back(id);
    }
    struct Leave {
        std::vector<std::uint16_t>* stack;
        ~Leave() {
            if (stack != nullptr) stack->pop_back();
        }
    } leave{container ? &drawing_ : nullptr};
    Mode inner = mode;
    ++inner.level;
    inner.shown = nullptr;
    switch (kind) {
        case SwfCharacterKind::Shape: shape(cr, movie_.shapes.at(id), m, cx, mode); break;
        case SwfCharacterKind::MorphShape:
            shape(cr, morphAt(movie_.morphShapes.at(id), mode.ratio), m, cx, mode);
            break;
        case SwfCharacterKind::StaticText: text(cr, movie_.texts.at(id), m, cx, mode); break;
        case SwfCharacterKind::Bitmap: bitmap(cr, movie_.bitmaps.at(id), m, cx, mode.mask); break;
        case SwfCharacterKind::Sprite: {
            const SwfTimeline& t = movie_.sprites.at(id).timeline;
            if (t.frameCount() == 0) break;
            if (mode.shown != nullptr) {
                placements(cr, *mode.shown, m, cx, inner);
                break;
            }
            const std::size_t frame = std::min(spriteFrame, t.frameCount() - 1);
            placements(cr, placementsOf(t.displayList(frame)), m, cx, inner);
            break;
        }
        case SwfCharacterKind::Button:
            placements(cr, buttonPlacements(id), m,
                       combine(cx, movie_.buttons.at(id).colorTransform), inner);
            break;
        case SwfCharacterKind::EditText: editText(cr, movie_.editTexts.at(id), m, cx, mode); break;
        default: break;  // fonts: nothing drawn here
    }
}

void SwfRenderer::shape(cairo_t* cr, const SwfShape& s, const SwfMatrix& m,
                        const SwfColorTransform& cx, Mode mode) const {
    ++shapesDrawn;
    if (edgesLeft_ < s.edges.size()) {
        throw SwfError("the drawing holds more than " + std::to_string(kMaxEdgesPerDrawing) +
                       " shape edges (shapes of many edges placed many times)");
    }
    edgesLeft_ -= s.edges.size();
    const SwfOutlines outlines = outlinesOf(s);
    const CairoSaved saved(cr);
    const cairo_matrix_t cm = toCairo(m);
    cairo_transform(cr, &cm);
    // The format fills even-odd unless DefineShape4 asks for non-zero
    // winding; glyph outlines, wound consistently, are filled non-zero.
    cairo_set_fill_rule(cr, s.version == 0 || (s.version == 4 && s.nonZeroWinding)
                                ? CAIRO_FILL_RULE_WINDING
                                : CAIRO_FILL_RULE_EVEN_ODD);
    std::vector<SwfStyleGroup> groups = s.groups;
    if (groups.empty()) {
        groups.push_back({1, static_cast<std::uint32_t>(s.fills.size()) + 1, 1,
                          static_cast<std::uint32_t>(s.lines.size()) + 1});
    }
    // Each style group above the one before it: its fills, then its lines.
    for (const SwfStyleGroup& g : groups) {
        for (std::uint32_t f = g.firstFill; f < g.endFill && f <= s.fills.size(); ++f) {
            const std::vector<SwfContour>& loops = outlines.fills[f - 1];
            if (loops.empty()) continue;
            cairo_new_path(cr);
            for (const SwfContour& loop : loops) addContour(cr, loop, true);
            if (mode.mask) {
                cairo_set_source_rgba(cr, 0, 0, 0, 1);
            } else if (!setFillSource(cr, movie_, s.fills[f - 1], cx)) {
                cairo_new_path(cr);
                continue;
            } else if (gradientsInOnePiece && s.fills[f - 1].kind != SwfFillKind::Solid &&
                       s.fills[f - 1].kind != SwfFillKind::Bitmap) {
                if (fillGradient(cr, coveragePixelsLeft_)) ++gradientFillsInOnePiece;
                continue;
            }
            cairo_fill(cr);
        }
        if (mode.mask) continue;  // a mask is its fills' coverage
        for (std::uint32_t l = g.firstLine; l < g.endLine && l <= s.lines.size(); ++l) {
            strokeRuns(cr, outlines.lines[l - 1], s.lines[l - 1], cx);
        }
    }
}

void SwfRenderer::strokeRuns(cairo_t* cr, const std::vector<SwfContour>& runs,
                             const SwfLineStyle& style, const SwfColorTransform& cx) const {
    if (runs.empty()) return;
    const CairoSaved saved(cr);
    cairo_matrix_t shapeMatrix;
    cairo_get_matrix(cr, &shapeMatrix);
    // The source is set in the shape's space, where a gradient's or a
    // bitmap's matrix places it.
    if (style.hasFill && style.fill.kind != SwfFillKind::Solid) {
        if (!setFillSource(cr, movie_, style.fill, cx)) return;
    } else {
        setColor(cr, style.color, cx, false);
    }
    // The pen: the shape's scale, or a twip of the stage (deviceScale / 20
    // device pixels) along an axis whose scale the style refuses; a hairline
    // (width 0) or a pen thinner than a pixel both ways is one pixel wide.
    cairo_matrix_t pen = shapeMatrix;
    if (style.noHScale || style.noVScale) {
        const double sx = std::hypot(shapeMatrix.xx, shapeMatrix.yx);
        const double sy = std::hypot(shapeMatrix.xy, shapeMatrix.yy);
        cairo_matrix_init_scale(&pen, style.noHScale ? deviceScale / kTwipsPerPixel : sx,
                                style.noVScale ? deviceScale / kTwipsPerPixel : sy);
    }
    double width = style.width;
    double wx = width, wy = 0, hx = 0, hy = width;
    cairo_matrix_transform_distance(&pen, &wx, &wy);
    cairo_matrix_transform_distance(&pen, &hx, &hy);
    if (style.width == 0 || std::max(std::hypot(wx, wy), std::hypot(hx, hy)) < 1) {
        cairo_matrix_init_identity(&pen);
        width = 1;
    }
    // Pixel hinting, for a shape drawn upright with an even pen: the pen a
    // whole number of pixels wide, each point moved to the nearest pixel
    // centre (an odd width) or pixel corner (an even one), so that upright
    // lines cover whole pixels.
    const bool upright = shapeMatrix.xy == 0 && shapeMatrix.yx == 0 && pen.xy == 0 && pen.yx == 0 &&
                         std::fabs(std::fabs(pen.xx) - std::fabs(pen.yy)) < 1e-9;
    const bool hinted = style.pixelHinting && upright;
    PointMap toPen = [&](double& x, double& y) {
        cairo_matrix_transform_point(&shapeMatrix, &x, &y);
        cairo_device_to_user(cr, &x, &y);
    };
    if (hinted) {
        width = std::max(1.0, std::round(width * std::fabs(pen.xx)));
        cairo_matrix_init_identity(&pen);
        const bool odd = std::fmod(width, 2) == 1;
        toPen = [&shapeMatrix, odd](double& x, double& y) {
            cairo_matrix_transform_point(&shapeMatrix, &x, &y);
            x = odd ? std::floor(x) + 0.5 : std::round(x);
            y = odd ? std::floor(y) + 0.5 : std::round(y);
        };
    }
    cairo_set_matrix(cr, &pen);
    const bool differentCaps = style.startCap != style.endCap;
    cairo_new_path(cr);
    for (const SwfContour& r : runs) addContour(cr, r, r.closed && !style.noClose, &toPen);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, differentCaps ? CAIRO_LINE_CAP_BUTT : cairoCap(style.startCap));
    cairo_set_line_join(cr, style.join == SwfJoin::Bevel   ? CAIRO_LINE_JOIN_BEVEL
                            : style.join == SwfJoin::Miter ? CAIRO_LINE_JOIN_MITER
                                                           : CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr, std::max(1.0, style.miterLimit));
    cairo_stroke(cr);
    if (!differentCaps) return;
    // cairo has one cap for both ends: the stroke was cut square at both
    // and each open run gets its own start and end caps here.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (const SwfContour& r : runs) {
        if (r.closed && !style.noClose) continue;
        const SwfSegment& first = r.segments.front();
        const SwfSegment& last = r.segments.back();
        const SwfPoint towards = first.curved ? first.control : first.to;
        const SwfPoint from = last.curved ? last.control : last.from;
        auto cap = [&](SwfCap kind, const SwfPoint& end, const SwfPoint& before) {
            if (end == before) return;
            double ex = end.x, ey = end.y, fx = before.x, fy = before.y;
            toPen(ex, ey);
            toPen(fx, fy);
            addCap(cr, kind, ex, ey, fx, fy, width);
        };
        cap(style.startCap, first.from, towards);
        cap(style.endCap, last.to, from);
    }
    cairo_fill(cr);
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

bool sameColor(const SwfColor& a, const SwfColor& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A line of a text field: its bytes and the colour of each, and whether it
// begins a paragraph (the field's indent moves such a line in).
struct FieldLine {
    std::string text;
    std::vector<SwfColor> colors;
    int align = -1;  // its paragraph's; -1: the field's
    bool startsParagraph = true;
    FieldLine part(std::size_t from, std::size_t to, bool first) const {
        return {text.substr(from, to - from),
                std::vector<SwfColor>(colors.begin() + static_cast<std::ptrdiff_t>(from),
                                      colors.begin() + static_cast<std::ptrdiff_t>(to)),
                align, first};
    }
};

// A text split at line breaks (CR, LF or CR LF).
std::vector<FieldLine> linesOf(const SwfStyledText& text) {
    std::vector<FieldLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.text.size(); ++i) {
        if (i < text.text.size() && text.text[i] != '\r' && text.text[i] != '\n') continue;
        // A line's paragraph: that of its first byte, or of the break ending it.
        const int align = start < text.aligns.size() ? text.aligns[start] : -1;
        lines.push_back(FieldLine{
            text.text.substr(start, i - start),
            std::vector<SwfColor>(text.colors.begin() + static_cast<std::ptrdiff_t>(start),
                                  text.colors.begin() + static_cast<std::ptrdiff_t>(i)),
            align});
        if (i + 1 < text.text.size() && text.text[i] == '\r' && text.text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

// Lines broken before the words that would reach beyond `width` (a word
// wider than that alone on its line), as a word-wrapping field shows them;
// the first line of each paragraph has `firstIndent` less room.
std::vector<FieldLine> wrapped(const std::vector<FieldLine>& lines, double width,
                               double firstIndent,
                               const std::function<double(const std::string&)>& widthOf) {
    std::vector<FieldLine> out;
    for (const FieldLine& line : lines) {
        const std::string& text = line.text;
        std::size_t from = 0;  // where the line being filled starts
        double currentWidth = 0;
        std::size_t at = 0;
        while (true) {
            // The next word with the spaces before it.
            std::size_t end = text.find_first_not_of(' ', at);
            if (end == std::string::npos) end = text.size();
            end = std::min(text.find(' ', end), text.size());
            const double wordWidth = widthOf(text.substr(at, end - at));
            const double room = width - (from == 0 ? firstIndent : 0);
            if (at > from && currentWidth + wordWidth > room) {
                out.push_back(line.part(from, at, from == 0));
                from = std::min(text.find_first_not_of(' ', at), end);
                currentWidth = widthOf(text.substr(from, end - from));
            } else {
                currentWidth += wordWidth;
            }
            if (end == text.size()) break;
            at = end;
        }
        out.push_back(line.part(from, text.size(), from == 0));
    }
    return out;
}

// The code points of a line with the byte each starts at; a malformed byte
// stands for itself.
std::vector<std::pair<std::uint32_t, std::size_t>> codePointsAt(const std::string& s) {
    std::vector<std::pair<std::uint32_t, std::size_t>> out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        const shim::Utf8Sequence q = shim::readUtf8Sequence(bytes + i, s.size() - i);
        if (q.wellFormed) {
            out.emplace_back(q.value, i);
            i += q.length;
        } else {
            out.emplace_back(bytes[i], i);
            ++i;
        }
    }
    return out;
}

// A password field's text: an asterisk for each character, in its colour;
// line breaks stay.
SwfStyledText maskedForPassword(const SwfStyledText& text) {
    SwfStyledText out;
    for (const auto& [c, at] : codePointsAt(text.text)) {
        const bool lineBreak = c == '\r' || c == '\n';
        out.text.push_back(lineBreak ? static_cast<char>(c) : '*');
        out.colors.push_back(text.colors[at]);
        if (at < text.aligns.size()) out.aligns.push_back(text.aligns[at]);
    }
    return out;
}

}  // namespace

// A text field shows its text inside its bounds, 2 pixels in from the edges
// and its margins, aligned left, right or centred, the first line of each
// paragraph moved in by its indent, its lines broken between words when it
// wraps them (a password field: an asterisk for each character); the
// embedded font's glyphs draw it when the field asks for
// them and the font has one for every character, else a plain font of the
// system (the font's name, or sans-serif). A field with a border has a white
// background and a black frame.
void SwfRenderer::editText(cairo_t* cr, const SwfEditText& t, const SwfMatrix& m,
                           const SwfColorTransform& cx, Mode mode) const {
    const CairoSaved saved(cr);
    const cairo_matrix_t cm = toCairo(m);
    cairo_transform(cr, &cm);
    const double boxWidth = t.bounds.xMax - t.bounds.xMin;
    const double boxHeight = t.bounds.yMax - t.bounds.yMin;
    if (t.border && boxWidth > 0 && boxHeight > 0) {
        cairo_rectangle(cr, t.bounds.xMin, t.bounds.yMin, boxWidth, boxHeight);
        setColor(cr, {255, 255, 255, 255}, cx, mode.mask);
        cairo_fill_preserve(cr);
        if (!mode.mask) {
            setColor(cr, {0, 0, 0, 255}, cx, false);
            const CairoSaved pen(cr);
            cairo_identity_matrix(cr);
            cairo_set_line_width(cr, std::max(1.0, deviceScale));
            cairo_stroke_preserve(cr);
        }
        cairo_new_path(cr);
    }
    SwfStyledText text = styledTextOf(t, t.hasColor ? t.color : SwfColor{0, 0, 0, 255});
    if (t.password) text = maskedForPassword(text);
    if (text.text.empty()) return;
    constexpr double kGutter = 2 * kTwipsPerPixel;
    const double height = t.fontHeight > 0 ? t.fontHeight : kFieldHeightWithoutFont;
    const SwfFont* font = nullptr;
    if (t.hasFont) {
        const auto f = movie_.fonts.find(t.fontId);
        if (f != movie_.fonts.end()) font = &f->second;
    }
    std::vector<FieldLine> lines = linesOf(text);
    // The embedded font draws the field when it has a glyph for every
    // character (a space it lacks only advances).
    bool glyphs = t.useOutlines && font != nullptr && !font->glyphs.empty() &&
                  font->codes.size() == font->glyphs.size();
    std::unordered_map<std::uint32_t, std::size_t> glyphOf;  // the first glyph of each code
    if (glyphs) {
        for (std::size_t g = 0; g < font->codes.size(); ++g) glyphOf.emplace(font->codes[g], g);
        for (const FieldLine& line : lines) {
            for (const auto& [c, at] : codePointsAt(line.text)) {
                if (c != ' ' && glyphOf.find(c) == glyphOf.end()) glyphs = false;
            }
        }
    }
    (glyphs ? fieldsWithGlyphs : fieldsWithPlainFont).insert(t.id);
    // The glyph of a code point; a space the font lacks is glyphs.size().
    auto glyphIndex = [&](std::uint32_t c) {
        const auto at = glyphOf.find(c);
        return at == glyphOf.end() ? font->glyphs.size() : at->second;
    };

    const double left = t.bounds.xMin + kGutter + t.leftMargin;
    const double right = t.bounds.xMax - kGutter - t.rightMargin;
    // The field shows nothing beyond its bounds.
    cairo_rectangle(cr, t.bounds.xMin, t.bounds.yMin, boxWidth, boxHeight);
    cairo_clip(cr);
    auto startOf = [&](double width, bool startsParagraph, int paragraphAlign) {
        const double from = left + (startsParagraph ? t.indent : 0);
        const int align = paragraphAlign >= 0 ? paragraphAlign : t.align;
        if (align == 1) return right - width;
        if (align == 2) return from + (right - from - width) / 2;
        return from;
    };
    if (glyphs) {
        const double scale = height / font->emSquare;
        const double ascent = font->hasLayout ? font->ascent * scale : 0.8 * height;
        const double descent = font->hasLayout ? font->descent * scale : 0.2 * height;
        const double lineGap = (font->hasLayout ? font->leading * scale : 0) + t.leading;
        auto advanceOf = [&](std::size_t g) {
            if (font->hasLayout && g < font->advances.size()) return font->advances[g] * scale;
            return height / 3;  // a space without layout, or no advances
        };
        auto widthOf = [&](const std::string& line) {
            double width = 0;
            for (const auto& [c, at] : codePointsAt(line)) width += advanceOf(glyphIndex(c));
            return width;
        };
        if (t.wordWrap) lines = wrapped(lines, right - left, t.indent, widthOf);
        double baseline = t.bounds.yMin + kGutter + ascent;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            double x = startOf(widthOf(lines[l].text), lines[l].startsParagraph, lines[l].align);
            for (const auto& [c, at] : codePointsAt(lines[l].text)) {
                const std::size_t g = glyphIndex(c);
                if (g < font->glyphs.size()) {
                    SwfShape glyph = font->glyphs[g];
                    if (!glyph.fills.empty()) glyph.fills[0].color = lines[l].colors[at];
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
        const CairoFontOptions options(cairo_font_options_create());
        cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr, options.get());
        auto widthOf = [&](const std::string& line) {
            cairo_text_extents_t te;
            cairo_text_extents(cr, line.c_str(), &te);
            return te.x_advance;
        };
        if (t.wordWrap) lines = wrapped(lines, right - left, t.indent, widthOf);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        double baseline = t.bounds.yMin + kGutter + fe.ascent;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const FieldLine& line = lines[l];
            double x = startOf(widthOf(line.text), line.startsParagraph, line.align);
            // Each run of one colour on its own.
            for (std::size_t from = 0; from < line.text.size();) {
                std::size_t to = from + 1;
                while (to < line.text.size() && sameColor(line.colors[to], line.colors[from])) ++to;
                const std::string run = line.text.substr(from, to - from);
                setColor(cr, line.colors[from], cx, mode.mask);
                cairo_move_to(cr, x, baseline);
                cairo_text_path(cr, run.c_str());
                cairo_fill(cr);
                x += widthOf(run);
                from = to;
            }
            baseline += fe.height + t.leading;
        }
    }
}

void SwfRenderer::bitmap(cairo_t* cr, const SwfBitmap& b, const SwfMatrix& m,
                         const SwfColorTransform& cx, bool mask) const {
    // A bitmap whose data could not be decoded draws nothing, as a fill of
    // a missing bitmap does.
    if (!b.undecodable.empty()) return;
    const CairoSaved saved(cr);
    const cairo_matrix_t cm = toCairo(multiply(m, SwfMatrix{20, 0, 0, 20, 0, 0}));
    cairo_transform(cr, &cm);
    cairo_rectangle(cr, 0, 0, b.width, b.height);
    if (mask) {
        cairo_set_source_rgba(cr, 0, 0, 0, 1);  // a mask covers the bitmap's rectangle
        cairo_fill(cr);
        return;
    }
    const CairoSurface s = bitmapSurface(b, cx, false);
    cairo_set_source_surface(cr, s.get(), 0, 0);
    cairo_fill(cr);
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
    if (width <= 0 || height <= 0) return SwfImage{x, y, 0, 0, {}};
    checkImageSize(width, height);
    const CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    {
        const CairoContext cr(cairo_create(s.get()));
        cairo_translate(cr.get(), -x, -y);
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GOOD);
        draw(cr.get());  // may refuse the drawing (SwfError)
    }
    return fromSurface(s.get(), x, y);
}

SwfImage rasterize(const std::function<void(cairo_t*)>& draw) {
    const CairoSurface rec(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    {
        const CairoContext cr(cairo_create(rec.get()));
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GOOD);
        draw(cr.get());  // may refuse the drawing (SwfError)
    }
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(rec.get(), &x, &y, &w, &h);
    if (w <= 0 || h <= 0) return SwfImage{};
    checkImageSize(std::ceil(x + w) - std::floor(x), std::ceil(y + h) - std::floor(y));
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const int x1 = static_cast<int>(std::ceil(x + w));
    const int y1 = static_cast<int>(std::ceil(y + h));
    return rasterize(
        [&](cairo_t* c) {
            cairo_set_source_surface(c, rec.get(), 0, 0);
            cairo_paint(c);
        },
        x0, y0, x1 - x0, y1 - y0);
}

SwfImage renderFrame(const SwfMovie& movie, std::size_t frame, double scale, bool withBackground) {
    const int w = static_cast<int>(std::lround(movie.width() * scale));
    const int h = static_cast<int>(std::lround(movie.height() * scale));
    SwfRenderer renderer(movie);
    renderer.deviceScale = scale;
    renderer.hasStageBackground = withBackground && movie.hasBackground;
    renderer.stageBackground = movie.background;
    return rasterize(
        [&](cairo_t* cr) {
            if (withBackground && movie.hasBackground) {
                cairo_set_source_rgb(cr, movie.background.r / 255.0, movie.background.g / 255.0,
                                     movie.background.b / 255.0);
                cairo_paint(cr);
            }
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
