#include "field_style.h"

#include <algorithm>
#include <cctype>
#include <string>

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

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The value of an attribute of an HTML tag (lower-cased, without its '<'
// and '>'), between double or single quotes; empty when it has none.
std::string attribute(const std::string& tag, const char* name) {
    const std::string key = std::string(" ") + name + "=";
    const std::size_t at = tag.find(key);
    if (at == std::string::npos) return "";
    const std::size_t open = at + key.size();
    if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\'')) return "";
    const std::size_t close = tag.find(tag[open], open + 1);
    return close == std::string::npos ? "" : tag.substr(open + 1, close - open - 1);
}

// An HTML field sets its look in its text: the first paragraph's alignment
// and the first font's colour and size take the place of the field's own.
void applyHtml(const swf::SwfEditText& field, const swf::SwfColorTransform& cx,
               const swf::SwfColorTransform& outer, shim::TextStyle& style) {
    bool aligned = false, coloured = false, sized = false;
    const std::string& text = field.initialText;
    for (std::size_t open = text.find('<'); open != std::string::npos;
         open = text.find('<', open + 1)) {
        const std::size_t close = text.find('>', open);
        if (close == std::string::npos) break;
        const std::string tag = lowered(text.substr(open + 1, close - open - 1));
        if (!aligned && tag.rfind("p ", 0) == 0) {
            const std::string align = attribute(tag, "align");
            aligned = !align.empty();
            if (align == "left" || align == "justify") style.align = shim::TextAlign::Left;
            if (align == "center") style.align = shim::TextAlign::Center;
            if (align == "right") style.align = shim::TextAlign::Right;
        } else if (tag.rfind("font ", 0) == 0) {
            const std::string colour = attribute(tag, "color");
            if (!coloured && colour.size() == 7 && colour[0] == '#' &&
                colour.find_first_not_of("0123456789abcdef", 1) == std::string::npos) {
                const unsigned long rgb = std::stoul(colour.substr(1), nullptr, 16);
                style.color = transformedRgba(swf::SwfColor{static_cast<std::uint8_t>(rgb >> 16),
                                                            static_cast<std::uint8_t>(rgb >> 8),
                                                            static_cast<std::uint8_t>(rgb), 255},
                                              cx, outer);
                coloured = true;
            }
            const std::string size = attribute(tag, "size");
            if (!sized && !size.empty() && size.size() <= 4 &&
                size.find_first_not_of("0123456789") == std::string::npos) {
                style.size = static_cast<double>(std::stoi(size));
                sized = true;
            }
        }
    }
}

}  // namespace

shim::TextStyle fieldStyle(const swf::SwfEditText& field, const swf::SwfColorTransform& cx,
                           const swf::SwfColorTransform& outer) {
    shim::TextStyle style;
    // A field without a font shows its text at the height the movie gives
    // such a field, as its image would be drawn.
    style.size =
        (field.fontHeight != 0 ? field.fontHeight : swf::kFieldHeightWithoutFont) / kTwipsPerPixel;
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
    if (field.html) applyHtml(field, cx, outer, style);
    return style;
}

}  // namespace yoxi_import
