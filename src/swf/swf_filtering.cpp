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
// pass costs a few operations per byte whatever its width (blurWork).
template <class Image>
void blur(Image& img, double bx, double by, int passes) {
    bx = clampedBlur(bx);
    by = clampedBlur(by);
    passes = clampedPasses(passes);
    if (bx <= 1 && by <= 1) return;  // a box of one pixel changes nothing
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

// The bytes a blur of `pixels` pixels of `channels` bytes goes through: once
// per pass and axis.
double blurWork(const SwfFilter& f, double pixels, int channels) {
    const int axes = (clampedBlur(f.blurX) > 1 ? 1 : 0) + (clampedBlur(f.blurY) > 1 ? 1 : 0);
    return pixels * channels * clampedPasses(f.passes) * axes;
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
Plane blurredAlpha(const Pixels& img, const SwfFilter& f, bool inverse, double strength) {
    Plane a(img.width, img.height);
    if (strength <= 0) return a;  // nothing to blur: no effect at all
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const std::uint32_t v = alphaOf(img.p[static_cast<std::size_t>(y) * img.width + x]);
            a.p[static_cast<std::size_t>(y) * a.stride + x] =
                static_cast<std::uint8_t>(inverse ? 255 - v : v);
        }
    }
    blur(a, f.blurX, f.blurY, f.passes);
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

void shadowOrGlow(Pixels& img, const SwfFilter& f) {
    const SwfColor color = f.colors.empty() ? SwfColor{} : f.colors[0];
    Plane a = blurredAlpha(img, f, f.inner, f.strength);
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
void bevel(Pixels& img, const SwfFilter& f) {
    const Plane a = blurredAlpha(img, f, false, 1);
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

void gradientGlow(Pixels& img, const SwfFilter& f) {
    Plane a = blurredAlpha(img, f, f.inner, f.strength);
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

bool drawsConvolution(const SwfFilter& f) {
    return f.matrixX > 0 && f.matrixY > 0 &&
           f.matrix.size() >= static_cast<std::size_t>(f.matrixX) * f.matrixY;
}

// Each pixel of the bounds, the kernel's weighted sum of the straight
// colours around it (the kernel's middle over the pixel) over the divisor,
// plus the bias; neighbours beyond the bounds are the nearest edge pixel
// (clamp) or the default colour. A kernel the filter lacks values for
// draws nothing.
void convolution(Pixels& img, const SwfFilter& f, const Bounds& b) {
    const int mx = f.matrixX, my = f.matrixY;
    if (!drawsConvolution(f)) return;
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (w <= 0 || h <= 0) return;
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

// Whether the effect a shadow, glow or bevel draws is transparent whatever
// object it is given: a colour of no alpha; an outer shadow or glow, or a
// bevel, of no strength (nothing blurred, or no difference between the
// light's side and the shadow's); a gradient whose every colour has no
// alpha. Combined with such an effect, the object stays as it is or, when
// it is knocked out or hidden, is cleared.
bool effectIsClear(const SwfFilter& f) {
    switch (f.kind) {
        case SwfFilterKind::DropShadow:
        case SwfFilterKind::Glow: {
            const SwfColor color = f.colors.empty() ? SwfColor{} : f.colors[0];
            return color.a == 0 || (!f.inner && f.strength <= 0);
        }
        case SwfFilterKind::Bevel: {
            const std::uint8_t shadow = f.colors.size() > 0 ? f.colors[0].a : 255;
            const std::uint8_t light = f.colors.size() > 1 ? f.colors[1].a : 255;
            return f.strength == 0 || (shadow == 0 && light == 0);
        }
        case SwfFilterKind::GradientBevel:
        case SwfFilterKind::GradientGlow: {
            for (const std::uint32_t c : gradientTable(f)) {
                if (alphaOf(c) != 0) return false;
            }
            return true;
        }
        case SwfFilterKind::Blur:
        case SwfFilterKind::ColorMatrix:
        case SwfFilterKind::Convolution: return false;
    }
    return false;
}

// The object stays under, over or around the effect (combine).
bool showsObject(const SwfFilter& f) { return f.compositeSource && !f.knockout; }

// The filter's result is clear whatever it is given.
bool clears(const SwfFilter& f) { return effectIsClear(f) && !showsObject(f); }

// The filter's result is what it is given.
bool leavesAsIs(const SwfFilter& f) { return effectIsClear(f) && showsObject(f); }

// A clear image stays clear through the filter: blurs, shadows, glows and
// bevels make nothing of nothing (no alpha to blur, no difference of
// alphas, or an effect within an object there is none of); a gradient's
// colours at no alpha can show (and are taken as showing unless the effect
// is only within the object), as can a colour matrix's alpha offset or a
// convolution's bias or default colour.
bool keepsClear(const SwfFilter& f) {
    switch (f.kind) {
        case SwfFilterKind::Blur:
        case SwfFilterKind::DropShadow:
        case SwfFilterKind::Glow:
        case SwfFilterKind::Bevel: return true;
        case SwfFilterKind::GradientBevel:
        case SwfFilterKind::GradientGlow: return (f.inner && !f.onTop) || effectIsClear(f);
        case SwfFilterKind::ColorMatrix:
            return std::lround(std::clamp(double(f.colorMatrix[19]), 0.0, 255.0)) == 0;
        case SwfFilterKind::Convolution: return f.preserveAlpha || !drawsConvolution(f);
    }
    return false;
}

// The first filter drawn: the one after the last that clears the object,
// as what comes before cannot show (0 when none clears it).
std::size_t firstDrawn(const std::vector<SwfFilter>& filters) {
    std::size_t first = 0;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (clears(filters[i])) first = i + 1;
    }
    return first;
}

// The filters' work is counted in units of about a nanosecond of the
// release importer, each kind's weights measured on it (a layer of some
// millions of pixels, the import with the filter against without): a byte
// of a blur's pass along one axis is one; the image copied in and out; for
// each filter drawn, its blur (blurWork; the pixels of a blur filter take
// half again as long a byte as an alpha plane), and for a shadow or glow
// the object's alpha taken, the effect tinted and combined with the object
// (kEffectPasses a pixel), and moved by its offset (kMovePasses); a bevel's
// two moves and its effect of the difference (kBevelPasses); a colour
// matrix's arithmetic on each pixel of its bounds; a convolution's taps
// times its four channels, and its straight colours.
constexpr double kImagePasses = 8;
constexpr double kEffectPasses = 9;
constexpr double kMovePasses = 2;
constexpr double kBevelPasses = 33;
constexpr double kColorMatrixPasses = 40;
constexpr double kPixelBlurPasses = 1.5;
constexpr double kConvolutionTapPasses = 2;
constexpr double kConvolutionPasses = 16;

bool moves(const SwfFilter& f) {
    double dx = 0, dy = 0;
    offsetOf(f, dx, dy);
    return dx != 0 || dy != 0;
}

double filterWork(const SwfFilter& f, double pixels, const Bounds& b) {
    const double area = static_cast<double>(b.x1 - b.x0) * (b.y1 - b.y0);
    switch (f.kind) {
        case SwfFilterKind::Blur: {
            const double work = blurWork(f, pixels, 4) * kPixelBlurPasses;
            return work > 0 ? work + pixels * 4 : 0;  // and the image it blurs into
        }
        case SwfFilterKind::DropShadow:
        case SwfFilterKind::Glow:
            return pixels * kEffectPasses + blurWork(f, pixels, 1) +
                   (f.kind == SwfFilterKind::DropShadow && moves(f) ? pixels * kMovePasses : 0);
        case SwfFilterKind::GradientGlow:
            return pixels * kEffectPasses + blurWork(f, pixels, 1) +
                   (moves(f) ? pixels * kMovePasses : 0);
        case SwfFilterKind::Bevel:
        case SwfFilterKind::GradientBevel: return pixels * kBevelPasses + blurWork(f, pixels, 1);
        case SwfFilterKind::ColorMatrix: return area * kColorMatrixPasses;
        case SwfFilterKind::Convolution:
            return drawsConvolution(f)
                       ? area * (f.matrixX * f.matrixY * 4.0 * kConvolutionTapPasses +
                                 kConvolutionPasses)
                       : 0;
    }
    return 0;
}

// What the refusal of a filter's work names.
std::string workOf(const SwfFilter& f, int width, int height, const Bounds& b) {
    const std::string over = std::to_string(width) + "x" + std::to_string(height) + " pixels";
    switch (f.kind) {
        case SwfFilterKind::ColorMatrix:
            return "a colour matrix filter over " + std::to_string(b.x1 - b.x0) + "x" +
                   std::to_string(b.y1 - b.y0) + " pixels";
        case SwfFilterKind::Convolution:
            return "a convolution filter of " + std::to_string(f.matrixX) + "x" +
                   std::to_string(f.matrixY) + " over " + std::to_string(b.x1 - b.x0) + "x" +
                   std::to_string(b.y1 - b.y0) + " pixels";
        default:
            return "a filter's blur of " + std::to_string(static_cast<int>(clampedBlur(f.blurX))) +
                   "x" + std::to_string(static_cast<int>(clampedBlur(f.blurY))) + " px over " +
                   over;
    }
}

void charge(FilterWork& work, double cost, const std::string& what) {
    if (cost > work.drawing) {
        throw SwfError(what + " exceeds the limit of the work one drawing may take");
    }
    if (cost > work.all) {
        throw SwfError(what + " exceeds the limit of the work the filters of one movie may take");
    }
    work.drawing -= cost;
    work.all -= cost;
    work.done += cost;
}

// The bounds after filter `f` drew (its reach beyond them, within the image).
Bounds grown(const Bounds& b, const SwfFilter& f, int width, int height) {
    const int reach = filterReach(f);
    return Bounds{std::max(0, b.x0 - reach), std::max(0, b.y0 - reach),
                  std::min(width, b.x1 + reach), std::min(height, b.y1 + reach)};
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

bool filtersShowNothing(const std::vector<SwfFilter>& filters) {
    const std::size_t first = firstDrawn(filters);
    if (first == 0) return false;
    for (std::size_t i = first; i < filters.size(); ++i) {
        if (!keepsClear(filters[i])) return false;
    }
    return true;
}

void chargeFilterWork(const std::vector<SwfFilter>& filters, int width, int height, int inset,
                      FilterWork& work) {
    const double pixels = static_cast<double>(width) * height;
    charge(work, pixels * kImagePasses,
           "filtering " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
    Bounds bounds{inset, inset, width - inset, height - inset};
    const std::size_t first = firstDrawn(filters);
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const SwfFilter& f = filters[i];
        if (i >= first && !leavesAsIs(f)) {
            const double cost = filterWork(f, pixels, bounds);
            if (cost > 0) charge(work, cost, workOf(f, width, height, bounds));
        }
        bounds = grown(bounds, f, width, height);
    }
}

void applyFilters(cairo_surface_t* image, const std::vector<SwfFilter>& filters, int inset) {
    cairo_surface_flush(image);
    Pixels img(cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // Filters before the last that clears the object cannot show: it starts
    // from nothing.
    const std::size_t first = firstDrawn(filters);
    if (first == 0) {
        for (int y = 0; y < img.height; ++y) {
            std::memcpy(&img.p[static_cast<std::size_t>(y) * img.width],
                        data + static_cast<std::ptrdiff_t>(y) * stride,
                        static_cast<std::size_t>(img.width) * 4);
        }
    }
    Bounds bounds{inset, inset, img.width - inset, img.height - inset};
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const SwfFilter& f = filters[i];
        if (i >= first && !leavesAsIs(f)) {
            switch (f.kind) {
                case SwfFilterKind::Blur: blur(img, f.blurX, f.blurY, f.passes); break;
                case SwfFilterKind::DropShadow:
                case SwfFilterKind::Glow: shadowOrGlow(img, f); break;
                case SwfFilterKind::Bevel:
                case SwfFilterKind::GradientBevel: bevel(img, f); break;
                case SwfFilterKind::GradientGlow: gradientGlow(img, f); break;
                case SwfFilterKind::ColorMatrix: colorMatrix(img, f, bounds); break;
                case SwfFilterKind::Convolution: convolution(img, f, bounds); break;
            }
        }
        bounds = grown(bounds, f, img.width, img.height);
    }
    for (int y = 0; y < img.height; ++y) {
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
                    &img.p[static_cast<std::size_t>(y) * img.width],
                    static_cast<std::size_t>(img.width) * 4);
    }
    cairo_surface_mark_dirty(image);
}

}  // namespace swf
