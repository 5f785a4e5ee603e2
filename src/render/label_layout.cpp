#include "label_layout.h"

#include <algorithm>

#include "bitmap_text.h"

namespace shim {

namespace {

// Text heights, in display pixels: a list item's text is 26 high whatever
// its scale; any other label is 22 units high times the node's vertical
// scale.
constexpr float kListItemTextHeight = 26.0f;
constexpr float kLabelTextHeight = 22.0f;

// How far along the free width of its box a line starts.
float alignFactor(LabelAlign align) {
    switch (align) {
        case LabelAlign::Left: return 0.0f;
        case LabelAlign::Right: return 1.0f;
        case LabelAlign::Center: break;
    }
    return 0.5f;
}

// One paragraph (text without line feeds) broken at spaces into lines no
// wider than `width` where it can be: a word wider than the box keeps a line
// of its own. The spaces where a line breaks belong to no line.
void wrapParagraph(const std::u16string& text, float size, float width,
                   std::vector<LabelLine>& lines) {
    const float spaceWidth = measureText(u" ", size);
    std::size_t at = 0;
    LabelLine line;
    bool lineHasWord = false;
    std::size_t pendingSpaces = 0;  // spaces after the line's last word
    while (at < text.size()) {
        if (text[at] == u' ') {
            ++pendingSpaces;
            ++at;
            continue;
        }
        std::size_t end = text.find(u' ', at);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string word = text.substr(at, end - at);
        const float wordWidth = measureText(word, size);
        const float spaces = spaceWidth * static_cast<float>(pendingSpaces);
        if (lineHasWord && line.width + spaces + wordWidth > width) {
            lines.push_back(std::move(line));
            line = LabelLine();
            line.text = word;
            line.width = wordWidth;
        } else {
            line.text.append(pendingSpaces, u' ');
            line.text += word;
            line.width += spaces + wordWidth;
        }
        lineHasWord = true;
        pendingSpaces = 0;
        at = end;
    }
    if (!lineHasWord) line.width = 0.0f;  // spaces alone show nothing
    lines.push_back(std::move(line));
}

// The styled label's lines: one per line feed (a carriage return before it
// dropped), each broken at spaces too when the style wraps.
std::vector<LabelLine> styledLines(const std::u16string& label, float size, bool wrap,
                                   float width) {
    std::vector<LabelLine> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = label.find(u'\n', start);
        const bool last = end == std::u16string::npos;
        if (last) end = label.size();
        std::size_t cut = end;
        if (cut > start && label[cut - 1] == u'\r') --cut;
        const std::u16string paragraph = label.substr(start, cut - start);
        if (wrap && width > 0.0f) {
            wrapParagraph(paragraph, size, width, lines);
        } else {
            LabelLine line;
            line.text = paragraph;
            line.width = measureText(paragraph, size);
            lines.push_back(std::move(line));
        }
        if (last) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

LabelLayout layoutLabel(const std::u16string& label, const LabelStyle* style,
                        const LabelFrame& frame) {
    LabelLayout layout;
    const bool ownSize = style != nullptr && style->hasSize;
    layout.size = ownSize          ? style->size * frame.scaleY
                  : frame.listItem ? kListItemTextHeight
                                   : kLabelTextHeight * frame.scaleY;
    const float size = layout.size;

    // The box: the style's own, else the image's (as wide as the image, or
    // no width without one; as high as the image, or the text without one).
    float boxLeft = frame.x, boxTop = frame.y;
    float boxWidth = frame.imageWidth != 0.0f ? frame.imageWidth * frame.scaleX : 0.0f;
    float boxHeight = frame.imageHeight != 0.0f ? frame.imageHeight * frame.scaleY : size;
    if (style != nullptr && style->hasBox) {
        boxLeft = frame.x + style->boxX * frame.scaleX;
        boxTop = frame.y + style->boxY * frame.scaleY;
        boxWidth = style->boxWidth * frame.scaleX;
        boxHeight = style->boxHeight * frame.scaleY;
    }

    if (style == nullptr) {
        // One line, whatever it holds.
        LabelLine line;
        line.text = label;
        line.width = measureText(label, size);
        layout.lines.push_back(std::move(line));
    } else {
        layout.lines = styledLines(label, size, style->wrap, boxWidth);
    }

    const std::size_t count = layout.lines.size();
    layout.height = size + kLabelLineSpacing * size * static_cast<float>(count - 1);
    const LabelVAlign valign = style != nullptr ? style->valign : LabelVAlign::Middle;
    layout.top = valign == LabelVAlign::Top      ? boxTop
                 : valign == LabelVAlign::Bottom ? boxTop + (boxHeight - layout.height)
                                                 : boxTop + (boxHeight - layout.height) * 0.5f;
    const float factor = alignFactor(style != nullptr ? style->align : LabelAlign::Center);
    float right = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        LabelLine& line = layout.lines[i];
        // Text wider than its box starts at the box's left edge.
        line.x = line.width < boxWidth ? boxLeft + (boxWidth - line.width) * factor : boxLeft;
        line.y =
            i == 0 ? layout.top : layout.top + kLabelLineSpacing * size * static_cast<float>(i);
        if (i == 0 || line.x < layout.left) layout.left = line.x;
        right = i == 0 ? line.x + line.width : std::max(right, line.x + line.width);
    }
    // One line's block is exactly as wide as its text.
    layout.width = count == 1 ? layout.lines[0].width : right - layout.left;
    return layout;
}

}  // namespace shim
