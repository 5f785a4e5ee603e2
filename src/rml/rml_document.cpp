#include "rml_document.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "game_path.h"
#include "label_markup.h"
#include "property_names.h"
#include "stb_image_decoder.h"
#include "text_format.h"
#include "utf.h"
#include "value_conversions.h"

namespace shim {

namespace {

void appendInt(std::string& text, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

// The identifier number: truncated toward zero; NaN and values outside the
// 32-bit range give the lowest 32-bit value, as the conversion instruction of
// the x86 processors does.
std::int32_t idNumber(double value) {
    if (std::isnan(value)) return std::numeric_limits<std::int32_t>::min();
    const double truncated = std::trunc(value);
    if (truncated < -2147483648.0 || truncated > 2147483647.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(truncated);
}

// A printf-formatted style fragment is cut to 255 bytes, the text of a
// 256-byte buffer (only absurdly large numbers get that long).
void appendFragment(std::string& text, std::string fragment) {
    if (fragment.size() > 255) fragment.resize(255);
    text += fragment;
}

bool endsWithPng(const std::string& s) {
    return s.size() >= 4 && s.compare(s.size() - 4, 4, ".png") == 0;
}

void appendEscaped(std::string& text, const std::string& bytes) {
    for (char c : bytes) {
        switch (c) {
            case '&': text += "&amp;"; break;
            case '>': text += "&gt;"; break;
            case '<': text += "&lt;"; break;
            default: text.push_back(c);
        }
    }
}

// The file of an image text's frame: the text itself when it names a PNG
// file (or is too short to name a directory), else "<text>/<frame>.png".
std::string frameImagePath(const std::string& image, std::int32_t frame) {
    if (image.size() < 5 || endsWithPng(image)) return image;
    std::string path = image;
    path += '/';
    appendInt(path, frame);
    path += ".png";
    return path;
}

// The pixel size of an image file, read from its header once per path and
// remembered (as the texture cache keeps the image itself); false when the
// file gives none.
bool imagePixelSize(const std::string& path, std::int32_t& width, std::int32_t& height) {
    struct Size {
        bool known;
        std::int32_t width, height;
    };
    static std::mutex* mutex = new std::mutex();
    static auto* sizes = new std::unordered_map<std::string, Size>();
    {
        std::lock_guard<std::mutex> lock(*mutex);
        const auto found = sizes->find(path);
        if (found != sizes->end()) {
            width = found->second.width;
            height = found->second.height;
            return found->second.known;
        }
    }
    Size size{false, 0, 0};
    // A path outside the game directory is not opened; the texture cache
    // logs its refusal when RmlUi asks for the image.
    size.known = gamePathRefusal(path) == nullptr && readImageSize(path, size.width, size.height);
    std::lock_guard<std::mutex> lock(*mutex);
    sizes->emplace(path, size);
    width = size.width;
    height = size.height;
    return size.known;
}

}  // namespace

void accumulatedScale(const YoxiObjectNode& node, double parentScaleX, double parentScaleY,
                      double& scaleX, double& scaleY) {
    if (node.hasProperty(props::kListItem)) parentScaleX = parentScaleY = 1.0;
    scaleX = node.scaleX * parentScaleX;
    scaleY = node.scaleY * parentScaleY;
}

NodeMarkup nodeMarkup(const YoxiObjectNode& node, double scaleX, double scaleY) {
    NodeMarkup markup;
    std::string& style = markup.style;
    appendFragment(style, formatText("position:absolute;left:%.0fpx;top:%.0fpx;", node.x, node.y));
    if (!node.visible) style += "visibility:hidden;";
    if (node.alpha < 1.0) appendFragment(style, formatText("opacity:%.2f;", node.alpha));
    LabelImageBox imageBox;
    if (!node.image.empty()) {
        std::string path = node.image;
        std::int32_t width = 0, height = 0;
        const bool sized = imagePixelSize(frameImagePath(path, 1), width, height);
        // A name that does not end in ".png" is a directory of frame images:
        // the box takes its first frame's size, the decorator shows the
        // current frame (a focused button's second) when its file is there,
        // else the first.
        if (path.size() >= 5 && !endsWithPng(path)) {
            std::int32_t w = 0, h = 0;
            const std::string current = frameImagePath(path, node.currentFrame);
            path = node.currentFrame != 1 && imagePixelSize(current, w, h)
                       ? current
                       : frameImagePath(path, 1);
        }
        // The decorator paints across the box: the box takes the size the
        // direct renderer draws the image at.
        if (sized) {
            appendFragment(
                style, formatText("width:%.0fpx;height:%.0fpx;", width * scaleX, height * scaleY));
            imageBox.known = true;
            imageBox.width = width * scaleX;
            imageBox.height = height * scaleY;
        }
        // Single quotes: the style attribute itself is in double quotes.
        style += "decorator:image('";
        style += path;
        style += "');";
    }

    const NodeValue* focusedEntry = node.findProperty(props::kFocused);
    const bool focused = focusedEntry != nullptr && toBoolean(*focusedEntry);
    markup.classes = focused ? "node focused" : "node";
    const NodeValue* id = node.findProperty(props::kId);
    if (id != nullptr && id->kind == ValueKind::Number) {
        markup.id = "c";
        appendInt(markup.id, idNumber(id->number));
    }
    const NodeValue* label = node.findProperty(props::kLabel);
    if (label != nullptr && label->kind == ValueKind::String && !label->string.empty()) {
        appendEscaped(markup.label, utf16ToUtf8(label->string));
        labelMarkupStyles(node.labelStyle.get(), focused, imageBox, scaleX, scaleY, markup.labelBox,
                          markup.labelStyle);
    }
    return markup;
}

std::string labelRml(const NodeMarkup& markup) {
    std::string text;
    if (markup.label.empty()) return text;
    if (!markup.labelBox.empty()) {
        text += "<div class=\"labelbox\" style=\"";
        text += markup.labelBox;
        text += "\">";
    }
    text += "<span class=\"label\"";
    if (!markup.labelStyle.empty()) {
        text += " style=\"";
        text += markup.labelStyle;
        text += '"';
    }
    text += '>';
    text += markup.label;
    text += "</span>";
    if (!markup.labelBox.empty()) text += "</div>";
    return text;
}

void appendNodeOpening(std::string& text, const NodeMarkup& markup) {
    text += "<div class=\"";
    text += markup.classes;
    text += '"';
    if (!markup.id.empty()) {
        text += " id=\"";
        text += markup.id;
        text += '"';
    }
    text += " style=\"";
    text += markup.style;
    text += "\">";
    text += labelRml(markup);
}

void writeNodeRml(std::string& text, const YoxiObjectNode& start, int depth, double parentScaleX,
                  double parentScaleY) {
    // Each entry opens a node, or (node null) closes the innermost open one.
    struct Step {
        const YoxiObjectNode* node;
        int depth;
        double parentScaleX, parentScaleY;
    };
    std::vector<Step> pending{{&start, depth, parentScaleX, parentScaleY}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        if (step.node == nullptr) {
            text += "</div>";
            continue;
        }
        double scaleX = 1.0, scaleY = 1.0;
        accumulatedScale(*step.node, step.parentScaleX, step.parentScaleY, scaleX, scaleY);
        appendNodeOpening(text, nodeMarkup(*step.node, scaleX, scaleY));
        pending.push_back({nullptr, step.depth, 0.0, 0.0});
        if (step.depth < kMaxRmlDepth) {
            const auto& children = step.node->children;
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                if (*it) pending.push_back({it->get(), step.depth + 1, scaleX, scaleY});
            }
        }
    }
}

std::string documentHead(std::int32_t stageWidth, std::int32_t stageHeight) {
    std::string text;
    text += "<rml><head><style>";
    text += "body{font-family:Galvorine;font-size:18px;color:white;}";
    text += ".node{}";
    // A label stays on one line, as the direct renderer draws it: a box without
    // a width would otherwise break it at every space.
    text += ".label{color:white;white-space:nowrap;}";
    // The focused node's label: the direct renderer's highlight behind the
    // text (its margins kept by a padding the negative margin takes back
    // from the layout) and its yellow text.
    text +=
        ".focused>.label,.focused>.labelbox>.label{color:#ffff52;background-color:#6ea5ffa6;"
        "padding:6px 14px;margin:0px -14px;}";
    text += "</style></head><body style=\"width:";
    appendInt(text, stageWidth);
    text += "px;height:";
    appendInt(text, stageHeight);
    text += "px;\">";
    return text;
}

std::string documentRml(const YoxiObjectNode* root, std::int32_t stageWidth,
                        std::int32_t stageHeight) {
    std::string text = documentHead(stageWidth, stageHeight);
    if (root != nullptr) {
        for (const NodeRef& child : root->children) {
            if (child) writeNodeRml(text, *child, 0);
        }
    }
    text += kDocumentTail;
    return text;
}

}  // namespace shim
