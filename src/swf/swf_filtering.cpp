#include "swf_filtering.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "swf_box_blur.h"
#include "swf_cairo.h"
#include "swf_error.h"

namespace swf {
namespace {

// Premultiplied ARGB pixels (pixman's a8r8g8b8, cairo's ARGB32), rows of
// `width`.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> p;
    Pixels(int w, int h) : width(w), height(h), p(static_cast<std::size_t>(w) * h, 0) {}
    PixmanImage image() {
        return PixmanImage(
            pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, p.data(), width * 4));
    }
    BytePlane bytes() {
        return BytePlane{reinterpret_cast<std::uint8_t*>(p.data()), width, height, 4,
                         std::ptrdiff_t{width} * 4};
    }
};

// One byte a pixel: an object's alpha for the filters that
// blur only that (shadows, glows, bevels), a quarter of the work.
struct Plane {
    int width = 0, height = 0, stride = 0;
    std::vector<std::uint8_t> p;
    Plane(int w, int h)
        : width(w), height(h), stride((w + 3) & ~3), p(static_cast<std::size_t>(stride) * h, 0) {}
    BytePlane bytes() { return BytePlane{p.data(), width, height, 1, stride}; }
    // The value at (x, y), `outside` beyond the plane.
    std::uint32_t at(int x, int y, std::uint32_t outside) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return outside;
        return p[static_cast<std::size_t>(y) * stride + x];
    }
};

inline std::uint32_t alphaOf(std::uint32_t v) { return v >> 24; }
inline std::uint32_t pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

double clampedBlur(double b) { return std::clamp(b, 0.0, kMaxBlur); }
int clampedPasses(int n) { return std::clamp(n, 1, kMaxPasses); }

// The box blur of a filter: `passes` times along x, then along y. Each
// pass costs a few operations per byte whatever its width, counted against
// the work one drawing may take.
template <class Image>
void blur(Image& img, double bx, double by, int passes, double& work) {
    bx = clampedBlur(bx);
    by = clampedBlur(by);
    passes = clampedPasses(passes);
    const int axes = (bx > 1 ? 1 : 0) + (by > 1 ? 1 : 0);
    if (axes == 0) return;  // a box of one pixel changes nothing
    const BytePlane probe = img.bytes();
    const double cost =
        static_cast<double>(probe.width) * probe.height * probe.channels * passes * axes;
    if (cost > work) {
        throw SwfError("a filter's blur of " + std::to_string(static_cast<int>(bx)) + "x" +
                       std::to_string(static_cast<int>(by)) + " px over " +
                       std::to_string(img.width) + "x" + std::to_string(img.height) +
                       " pixels exceeds the limit of the work one drawing may take");
    }
    work -= cost;
    Image other(img.width, img.height);
    for (int axis = 0; axis < 2; ++axis) {
        const double w = axis == 0 ? bx : by;
        if (w <= 1) continue;
        for (int i = 0; i < passes; ++i) {
            boxBlurPass(img.bytes(), other.bytes(), w, axis == 0);
            std::swap(img.p, other.p);
        }
    }
}

// dst = src `op` dst, pixel by pixel.
void composite(pixman_op_t op, Pixels& src, Pixels& dst) {
    const PixmanImage s = src.image();
    const PixmanImage d = dst.image();
    pixman_image_composite32(op, s.get(), nullptr, d.get(), 0, 0, 0, 0, 0, 0, dst.width,
                             dst.height);
}

// The filter's offset, pixels.
void offsetOf(const SwfFilter& f, double& dx, double& dy) {
    const double d = std::clamp(f.distance, -kMaxBlur, kMaxBlur);
    dx = d * std::cos(f.angle);
    dy = d * std::sin(f.angle);
}

// One axis of a move: each pixel takes the two pixels its moved square
// straddles, by the part of each it covers (a whole move takes one).
template <class Read>
std::uint8_t movedSample(const Read& read, int at, int whole, std::uint32_t part) {
    const std::uint32_t near = read(at - whole), far = read(at - whole - 1);
    return static_cast<std::uint8_t>((near * (256 - part) + far * part + 128) >> 8);
}

// The plane moved by (dx, dy) pixels; `outside` beyond it.
Plane moved(const Plane& a, double dx, double dy, std::uint8_t outside) {
    const int wx = static_cast<int>(std::floor(dx)), wy = static_cast<int>(std::floor(dy));
    const auto px = static_cast<std::uint32_t>(std::lround((dx - wx) * 256));
    const auto py = static_cast<std::uint32_t>(std::lround((dy - wy) * 256));
    Plane across(a.width, a.height), out(a.width, a.height);
    for (int y = 0; y < a.height; ++y) {
        auto read = [&](int x) { return a.at(x, y, outside); };
        for (int x = 0; x < a.width; ++x) {
            across.p[static_cast<std::size_t>(y) * a.stride + x] = movedSample(read, x, wx, px);
        }
    }
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            auto read = [&](int row) { return across.at(x, row, outside); };
            out.p[static_cast<std::size_t>(y) * a.stride + x] = movedSample(read, y, wy, py);
        }
    }
    return out;
}

// A gradient of up to 16 stops as 256 premultiplied colours.
std::vector<std::uint32_t> gradientTable(const SwfFilter& f) {
    std::vector<std::uint32_t> table(256, 0);
    const std::size_t n = std::min(f.colors.size(), f.ratios.size());
    if (n == 0) return table;
    for (int i = 0; i < 256; ++i) {
        std::size_t k = 0;
        while (k + 1 < n && f.ratios[k + 1] <= i) ++k;
        SwfColor c = f.colors[k];
        if (i > f.ratios[k] && k + 1 < n && f.ratios[k + 1] > f.ratios[k]) {
            const double t = double(i - f.ratios[k]) / (f.ratios[k + 1] - f.ratios[k]);
            const SwfColor& e = f.colors[k + 1];
            auto mix = [&](int a, int b) {
                return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
            };
            c = SwfColor{mix(c.r, e.r), mix(c.g, e.g), mix(c.b, e.b), mix(c.a, e.a)};
        }
        table[static_cast<std::size_t>(i)] =
            pack(c.a, (c.r * c.a + 127) / 255, (c.g * c.a + 127) / 255, (c.b * c.a + 127) / 255);
    }
    return table;
}

// Puts an effect (shadow, glow, bevel) together with the object: inside
// it (inner), around it (outer) or over it (full), the object kept or
// knocked out or hidden.
void combine(Pixels& object, Pixels& effect, const SwfFilter& f, bool full) {
    const bool objectShown = f.compositeSource && !f.knockout;
    if (f.inner && !full) {
        composite(PIXMAN_OP_IN_REVERSE, object, effect);  // the effect within the object
        if (objectShown) composite(PIXMAN_OP_ATOP, effect, object);
        if (!objectShown) object.p = effect.p;
        return;
    }
    if (f.knockout) {
        composite(PIXMAN_OP_OUT_REVERSE, object, effect);  // the effect outside the object
        object.p = effect.p;
    } else if (!f.compositeSource) {
        object.p = effect.p;
    } else if (full) {
        composite(PIXMAN_OP_OVER, effect, object);
    } else {
        composite(PIXMAN_OP_OVER, object, effect);  // the object over its effect
        object.p = effect.p;
    }
}

// The object's alpha, or its inverse, blurred as the filter says and times
// its strength.
Plane blurredAlpha(const Pixels& img, const SwfFilter& f, bool inverse, double strength,
                   double& work) {
    Plane a(img.width, img.height);
    if (strength <= 0) return a;  // nothing to blur: no effect at all
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const std::uint32_t v = alphaOf(img.p[static_cast<std::size_t>(y) * img.width + x]);
            a.p[static_cast<std::size_t>(y) * a.stride + x] =
                static_cast<std::uint8_t>(inverse ? 255 - v : v);
        }
    }
    blur(a, f.blurX, f.blurY, f.passes, work);
    if (strength != 1) {
        std::uint8_t times[256];
        for (int v = 0; v < 256; ++v) {
            times[v] = static_cast<std::uint8_t>(std::clamp(std::lround(v * strength), 0L, 255L));
        }
        for (std::uint8_t& v : a.p) v = times[v];
    }
    return a;
}

std::uint32_t tinted(const SwfColor& c, std::uint32_t alpha) {
    const std::uint32_t a = (alpha * c.a + 127) / 255;
    return pack(a, (c.r * a + 127) / 255, (c.g * a + 127) / 255, (c.b * a + 127) / 255);
}

void shadowOrGlow(Pixels& img, const SwfFilter& f, double& work) {
    const SwfColor color = f.colors.empty() ? SwfColor{} : f.colors[0];
    Plane a = blurredAlpha(img, f, f.inner, f.strength, work);
    double dx = 0, dy = 0;
    if (f.kind == SwfFilterKind::DropShadow) offsetOf(f, dx, dy);
    // Moved by the offset; beyond the image the inverse of nothing is opaque.
    if (dx != 0 || dy != 0) a = moved(a, dx, dy, f.inner ? 255 : 0);
    Pixels effect(img.width, img.height);
    std::vector<std::uint32_t> colours(256);
    for (std::uint32_t v = 0; v < 256; ++v) colours[v] = tinted(color, v);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            effect.p[static_cast<std::size_t>(y) * img.width + x] = colours[a.at(x, y, 0)];
        }
    }
    combine(img, effect, f, false);
}

// Bevels: the blurred alpha seen from the light's side minus from the
// shadow's side; positive lights, negative shades. Gradient bevels map that
// difference onto their gradient (ratio 128 at none).
void bevel(Pixels& img, const SwfFilter& f, double& work) {
    const Plane a = blurredAlpha(img, f, false, 1, work);
    double dx = 0, dy = 0;
    offsetOf(f, dx, dy);
    const Plane towardsLight = moved(a, -dx, -dy, 0), awayFromIt = moved(a, dx, dy, 0);
    const bool gradient = f.kind == SwfFilterKind::GradientBevel;
    const std::vector<std::uint32_t> table =
        gradient ? gradientTable(f) : std::vector<std::uint32_t>();
    const SwfColor shadow = f.colors.size() > 0 ? f.colors[0] : SwfColor{0, 0, 0, 255};
    const SwfColor light = f.colors.size() > 1 ? f.colors[1] : SwfColor{255, 255, 255, 255};
    Pixels effect(img.width, img.height);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const double lit = towardsLight.at(x, y, 0), shaded = awayFromIt.at(x, y, 0);
            const double v = std::clamp((lit - shaded) / 255 * f.strength, -1.0, 1.0);
            std::uint32_t out = 0;
            if (gradient) {
                out = table[static_cast<std::size_t>(std::lround(127.5 - v * 127.5))];
            } else {
                out = tinted(v >= 0 ? light : shadow,
                             static_cast<std::uint32_t>(std::lround(std::fabs(v) * 255)));
            }
            effect.p[static_cast<std::size_t>(y) * img.width + x] = out;
        }
    }
    combine(img, effect, f, f.onTop);
}

void gradientGlow(Pixels& img, const SwfFilter& f, double& work) {
    Plane a = blurredAlpha(img, f, f.inner, f.strength, work);
    double dx = 0, dy = 0;
    offsetOf(f, dx, dy);
    if (dx != 0 || dy != 0) a = moved(a, dx, dy, f.inner ? 255 : 0);
    const std::vector<std::uint32_t> table = gradientTable(f);
    Pixels effect(img.width, img.height);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            effect.p[static_cast<std::size_t>(y) * img.width + x] = table[a.at(x, y, 0)];
        }
    }
    combine(img, effect, f, f.onTop);
}

// Straight colour of a premultiplied pixel, 0..255 each.
void straight(std::uint32_t v, double c[4]) {
    const double a = alphaOf(v);
    c[3] = a;
    for (int k = 0; k < 3; ++k) {
        const double p = (v >> (16 - 8 * k)) & 0xFF;
        c[k] = a > 0 ? p * 255 / a : 0;
    }
}

std::uint32_t premultiplied(const double c[4]) {
    const double a = std::clamp(c[3], 0.0, 255.0);
    auto ch = [&](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0) * a / 255));
    };
    return pack(static_cast<std::uint32_t>(std::lround(a)), ch(c[0]), ch(c[1]), ch(c[2]));
}

// The pixels [x0, x1) x [y0, y1) of the image that the object and the
// filters so far cover: a colour matrix and a convolution work within them
// (the object's own bitmap), as nothing beyond belongs to it.
struct Bounds {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

void colorMatrix(Pixels& img, const SwfFilter& f, const Bounds& b) {
    const auto& m = f.colorMatrix;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            std::uint32_t& v = img.p[static_cast<std::size_t>(y) * img.width + x];
            double c[4];
            straight(v, c);
            double o[4];
            for (int r = 0; r < 4; ++r) {
                o[r] = m[r * 5] * c[0] + m[r * 5 + 1] * c[1] + m[r * 5 + 2] * c[2] +
                       m[r * 5 + 3] * c[3] + m[r * 5 + 4];
            }
            v = premultiplied(o);
        }
    }
}

// Each pixel of the bounds, the kernel's weighted sum of the straight
// colours around it (the kernel's middle over the pixel) over the divisor,
// plus the bias; neighbours beyond the bounds are the nearest edge pixel
// (clamp) or the default colour.
void convolution(Pixels& img, const SwfFilter& f, const Bounds& b, double& work) {
    const int mx = f.matrixX, my = f.matrixY;
    if (mx <= 0 || my <= 0 || f.matrix.size() < static_cast<std::size_t>(mx) * my) return;
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (w <= 0 || h <= 0) return;
    const double cost = static_cast<double>(w) * h * mx * my;
    if (cost > work) {
        throw SwfError("a convolution filter of " + std::to_string(mx) + "x" + std::to_string(my) +
                       " over " + std::to_string(w) + "x" + std::to_string(h) +
                       " pixels exceeds the limit of the work one drawing may take");
    }
    work -= cost;
    const double divisor = f.divisor != 0 ? f.divisor : 1;
    std::vector<double> straightPixels(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            straight(img.p[static_cast<std::size_t>(y + b.y0) * img.width + x + b.x0],
                     &straightPixels[(static_cast<std::size_t>(y) * w + x) * 4]);
        }
    }
    const double outside[4] = {double(f.defaultColor.r), double(f.defaultColor.g),
                               double(f.defaultColor.b), double(f.defaultColor.a)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < my; ++j) {
                for (int i = 0; i < mx; ++i) {
                    int sx = x + i - mx / 2, sy = y + j - my / 2;
                    const double* c = outside;
                    if (f.clamp) {
                        sx = std::clamp(sx, 0, w - 1);
                        sy = std::clamp(sy, 0, h - 1);
                    }
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h) {
                        c = &straightPixels[(static_cast<std::size_t>(sy) * w + sx) * 4];
                    }
                    const double k = f.matrix[static_cast<std::size_t>(j) * mx + i];
                    for (int ch = 0; ch < 4; ++ch) sum[ch] += c[ch] * k;
                }
            }
            double o[4];
            for (int ch = 0; ch < 4; ++ch) o[ch] = sum[ch] / divisor + f.bias;
            if (f.preserveAlpha)
                o[3] = straightPixels[(static_cast<std::size_t>(y) * w + x) * 4 + 3];
            img.p[static_cast<std::size_t>(y + b.y0) * img.width + x + b.x0] = premultiplied(o);
        }
    }
}

// How far (pixels) a filter draws beyond what it is given: each blur pass
// as far as its box's ends (swf_box_blur.h), and the offset.
int filterReach(const SwfFilter& f) {
    if (f.kind == SwfFilterKind::ColorMatrix || f.kind == SwfFilterKind::Convolution) return 0;
    const double widest = std::max(clampedBlur(f.blurX), clampedBlur(f.blurY));
    const double spread = widest > 1 ? std::ceil((widest - 1) / 2) * clampedPasses(f.passes) : 0;
    const double offset = std::ceil(std::fabs(std::clamp(f.distance, -kMaxBlur, kMaxBlur)));
    return static_cast<int>(spread + offset);
}

}  // namespace

int filterMargin(const std::vector<SwfFilter>& filters) {
    int margin = 0;
    for (const SwfFilter& f : filters) margin += filterReach(f);
    return margin;
}

int filterSight(const std::vector<SwfFilter>& filters) {
    int sight = filterMargin(filters);
    for (const SwfFilter& f : filters) {
        if (f.kind == SwfFilterKind::Convolution) sight += std::max(f.matrixX, f.matrixY) / 2 + 1;
    }
    return sight;
}

void applyFilters(cairo_surface_t* image, const std::vector<SwfFilter>& filters, int inset,
                  double& work) {
    cairo_surface_flush(image);
    Pixels img(cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < img.height; ++y) {
        std::memcpy(&img.p[static_cast<std::size_t>(y) * img.width],
                    data + static_cast<std::ptrdiff_t>(y) * stride,
                    static_cast<std::size_t>(img.width) * 4);
    }
    Bounds bounds{inset, inset, img.width - inset, img.height - inset};
    for (const SwfFilter& f : filters) {
        switch (f.kind) {
            case SwfFilterKind::Blur: blur(img, f.blurX, f.blurY, f.passes, work); break;
            case SwfFilterKind::DropShadow:
            case SwfFilterKind::Glow: shadowOrGlow(img, f, work); break;
            case SwfFilterKind::Bevel:
            case SwfFilterKind::GradientBevel: bevel(img, f, work); break;
            case SwfFilterKind::GradientGlow: gradientGlow(img, f, work); break;
            case SwfFilterKind::ColorMatrix: colorMatrix(img, f, bounds); break;
            case SwfFilterKind::Convolution: convolution(img, f, bounds, work); break;
        }
        const int reach = filterReach(f);
        bounds =
            Bounds{std::max(0, bounds.x0 - reach), std::max(0, bounds.y0 - reach),
                   std::min(img.width, bounds.x1 + reach), std::min(img.height, bounds.y1 + reach)};
    }
    for (int y = 0; y < img.height; ++y) {
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
                    &img.p[static_cast<std::size_t>(y) * img.width],
                    static_cast<std::size_t>(img.width) * 4);
    }
    cairo_surface_mark_dirty(image);
}

}  // namespace swf
