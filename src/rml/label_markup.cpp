#include "label_markup.h"

#include <algorithm>
#include <cmath>

#include "text_format.h"

namespace shim {

namespace {

// The usual focused look, as the document's rule for focused labels gives it.
constexpr const char* kUsualFocusColour = "#ffff52";
constexpr const char* kUsualHighlight = "#6ea5ffa6";
// The highlight reaches this far beyond the text, as the quad presentation
// draws it; the negative margin keeps it out of the layout.
constexpr const char* kHighlightPadding = "padding:6px 14px;margin:0px -14px;";
// RmlUi renders its glyphs at the size asked for: a bundle's size, however
// large, never asks for more than this.
constexpr double kMaxFontSize = 512.0;

std::string hexColour(const LabelColour& c) {
    auto byte = [](float v) {
        return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return formatText("#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

const char* flexPlace(int where) {
    return where < 0 ? "flex-start" : where > 0 ? "flex-end" : "center";
}

int alignPlace(LabelAlign a) { return a == LabelAlign::Left ? -1 : a == LabelAlign::Right ? 1 : 0; }

int valignPlace(LabelVAlign v) {
    return v == LabelVAlign::Top ? -1 : v == LabelVAlign::Bottom ? 1 : 0;
}

const char* textAlign(LabelAlign a) {
    return a == LabelAlign::Left ? "left" : a == LabelAlign::Right ? "right" : "center";
}

}  // namespace

void labelMarkupStyles(const LabelStyle* style, bool focused, const LabelImageBox& image,
                       double scaleX, double scaleY, std::string& box, std::string& span) {
    box.clear();
    span.clear();
    const LabelStyle usual;
    const LabelStyle& s = style != nullptr ? *style : usual;

    // The box: a column whose one item, the label, sits where the alignment
    // puts it.
    double left = 0.0, top = 0.0, width = image.width, height = image.height;
    bool boxed = image.known;
    if (s.hasBox) {
        boxed = true;
        left = s.boxX * scaleX;
        top = s.boxY * scaleY;
        width = s.boxWidth * scaleX;
        height = s.boxHeight * scaleY;
    }
    if (boxed) {
        box = formatText(
            "position:absolute;left:%.0fpx;top:%.0fpx;width:%.0fpx;height:%.0fpx;display:flex;"
            "flex-direction:column;justify-content:%s;align-items:%s;",
            left, top, width, height, flexPlace(valignPlace(s.valign)),
            flexPlace(alignPlace(s.align)));
    }
    if (style == nullptr) return;

    if (s.hasSize) {
        const double size = std::min(static_cast<double>(s.size) * scaleY, kMaxFontSize);
        span += formatText("font-size:%.0fpx;", size > 0.0 ? size : 0.0);
    }
    if (focused) {
        span += "color:";
        span += s.hasFocusColour ? hexColour(s.focusColour) : kUsualFocusColour;
        span += ';';
        if (s.highlight == LabelHighlight::None) {
            span += "background-color:#00000000;padding:0px;margin:0px;";
        } else {
            span += "background-color:";
            span += s.highlight == LabelHighlight::Colour ? hexColour(s.highlightColour)
                                                          : kUsualHighlight;
            span += ';';
            span += kHighlightPadding;
        }
    } else if (s.hasColour) {
        span += "color:" + hexColour(s.colour) + ';';
    }
    // Lines 1.2 sizes apart, broken at line feeds, and at spaces when it wraps.
    span += formatText("text-align:%s;line-height:1.2;white-space:%s;", textAlign(s.align),
                       s.wrap ? "pre-wrap" : "pre");
}

}  // namespace shim
