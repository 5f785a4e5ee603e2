#include "field_style.h"

#include <algorithm>

namespace yoxi_import {
namespace {

// A text field's text starts this many pixels in from its bounds.
constexpr double kGutterPixels = 2.0;
constexpr double kTwipsPerPixel = 20.0;

int channel(int value, int mult, int add) { return std::clamp(value * mult / 256 + add, 0, 255); }

swf::SwfColor transformed(const swf::SwfColor& c, const swf::SwfColorTransform& cx) {
    return swf::SwfColor{static_cast<std::uint8_t>(channel(c.r, cx.multR, cx.addR)),
                         static_cast<std::uint8_t>(channel(c.g, cx.multG, cx.addG)),
                         static_cast<std::uint8_t>(channel(c.b, cx.multB, cx.addB)),
                         static_cast<std::uint8_t>(channel(c.a, cx.multA, cx.addA))};
}

// The colour under the transform and then the outer one, as 0xRRGGBBAA.
std::uint32_t transformedRgba(const swf::SwfColor& c, const swf::SwfColorTransform& cx,
                              const swf::SwfColorTransform& outer) {
    const swf::SwfColor t = transformed(transformed(c, cx), outer);
    return std::uint32_t{t.r} << 24 | std::uint32_t{t.g} << 16 | std::uint32_t{t.b} << 8 | t.a;
}

}  // namespace

shim::TextStyle fieldStyle(const swf::SwfEditText& field, const swf::SwfColorTransform& cx,
                           const swf::SwfColorTransform& outer) {
    shim::TextStyle style;
    // A field without a font names no size.
    if (field.fontHeight != 0) style.size = field.fontHeight / kTwipsPerPixel;
    // A field that names no colour shows black text.
    style.color =
        transformedRgba(field.hasColor ? field.color : swf::SwfColor{0, 0, 0, 255}, cx, outer);
    // Justified text is drawn as left-aligned.
    style.align = shim::TextAlign::Left;
    if (field.hasLayout && field.align == 1) style.align = shim::TextAlign::Right;
    if (field.hasLayout && field.align == 2) style.align = shim::TextAlign::Center;
    style.verticalAlign = shim::TextVerticalAlign::Top;
    const double width = (field.bounds.xMax - field.bounds.xMin) / kTwipsPerPixel;
    const double height = (field.bounds.yMax - field.bounds.yMin) / kTwipsPerPixel;
    const double left = kGutterPixels + (field.hasLayout ? field.leftMargin / kTwipsPerPixel : 0);
    const double right = kGutterPixels + (field.hasLayout ? field.rightMargin / kTwipsPerPixel : 0);
    style.box = shim::TextBox{left, kGutterPixels, std::max(0.0, width - left - right),
                              std::max(0.0, height - 2 * kGutterPixels)};
    style.wrap = field.wordWrap;
    return style;
}

}  // namespace yoxi_import
