#include "rml_document.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "property_names.h"
#include "text_format.h"
#include "utf.h"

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

// The opening tag of a node's box and its label.
void writeNodeOpening(std::string& text, const YoxiObjectNode& node) {
    std::string style;
    appendFragment(style, formatText("position:absolute;left:%.0fpx;top:%.0fpx;", node.x, node.y));
    if (!node.visible) style += "visibility:hidden;";
    if (node.alpha < 1.0) appendFragment(style, formatText("opacity:%.2f;", node.alpha));
    if (!node.image.empty()) {
        std::string path = node.image;
        // A name that does not end in ".png" is a directory of frame images;
        // the document shows its first frame.
        if (path.size() >= 5 && !endsWithPng(path)) path += "/1.png";
        // Single quotes: the style attribute itself is in double quotes.
        style += "decorator:image('";
        style += path;
        style += "');";
    }

    text += "<div class=\"node\"";
    const NodeValue* id = node.findProperty(props::kId);
    if (id != nullptr && id->kind == ValueKind::Number) {
        text += " id=\"c";
        appendInt(text, idNumber(id->number));
        text += '"';
    }
    text += " style=\"";
    text += style;
    text += "\">";

    const NodeValue* label = node.findProperty(props::kLabel);
    if (label != nullptr && label->kind == ValueKind::String && !label->string.empty()) {
        text += "<span class=\"label\">";
        appendEscaped(text, utf16ToUtf8(label->string));
        text += "</span>";
    }
}

}  // namespace

void writeNodeRml(std::string& text, const YoxiObjectNode& start, int depth) {
    // Each entry opens a node, or (node null) closes the innermost open one.
    struct Step {
        const YoxiObjectNode* node;
        int depth;
    };
    std::vector<Step> pending{{&start, depth}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        if (step.node == nullptr) {
            text += "</div>";
            continue;
        }
        writeNodeOpening(text, *step.node);
        pending.push_back({nullptr, step.depth});
        if (step.depth < kMaxRmlDepth) {
            const auto& children = step.node->children;
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                if (*it) pending.push_back({it->get(), step.depth + 1});
            }
        }
    }
}

std::string documentRml(const YoxiObjectNode* root, std::int32_t stageWidth,
                        std::int32_t stageHeight) {
    std::string text;
    text += "<rml><head><style>";
    text += "body{font-family:Galvorine;font-size:18px;color:white;}";
    text += ".node{}";
    text += ".label{color:white;}";
    text += "</style></head><body style=\"width:";
    appendInt(text, stageWidth);
    text += "px;height:";
    appendInt(text, stageHeight);
    text += "px;\">";
    if (root != nullptr) {
        for (const NodeRef& child : root->children) {
            if (child) writeNodeRml(text, *child, 0);
        }
    }
    text += "</body></rml>";
    return text;
}

}  // namespace shim
