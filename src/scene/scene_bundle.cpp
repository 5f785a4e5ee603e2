#include "scene_bundle.h"

#include "game_path.h"

#include <cstdio>
#include <memory>

#include "author_log.h"
#include "bundle_line_reader.h"
#include "property_names.h"
#include "shim_log.h"
#include "text_lines.h"
#include "utf.h"

namespace shim {
namespace {

// Nodes registered as live in one step.
constexpr std::size_t kLiveBatchNodes = 4096;

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The UTF-16 form of a bundle field.
void assignUtf16(std::u16string& out, std::string_view text) {
    // Most names are ASCII: widen them directly.
    if (isAscii(text)) {
        out.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char16_t>(text[i]);
    } else {
        out = utf8ToUtf16(text.data(), text.size());
    }
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    assignUtf16(out, text);
    return out;
}

LabelColour colourOf(std::uint32_t rgba) {
    const auto channel = [rgba](int shift) {
        return static_cast<float>((rgba >> shift) & 0xFFu) / 255.0f;
    };
    return LabelColour{channel(24), channel(16), channel(8), channel(0)};
}

// The label style a node keeps from its S line's settings: each one the
// line does not give (or gave unreadably) keeps the usual look.
LabelStyle labelStyleOf(const TextStyle& s) {
    LabelStyle style;
    if (s.size) {
        style.hasSize = true;
        style.size = static_cast<float>(*s.size);
    }
    if (s.color) {
        style.hasColour = true;
        style.colour = colourOf(*s.color);
    }
    if (s.focusColor) {
        style.hasFocusColour = true;
        style.focusColour = colourOf(*s.focusColor);
    }
    if (s.highlight) {
        style.highlight = s.highlight->none ? LabelHighlight::None : LabelHighlight::Colour;
        if (!s.highlight->none) style.highlightColour = colourOf(s.highlight->rgba);
    }
    if (s.align) {
        style.align = *s.align == TextAlign::Left    ? LabelAlign::Left
                      : *s.align == TextAlign::Right ? LabelAlign::Right
                                                     : LabelAlign::Center;
    }
    if (s.verticalAlign) {
        style.valign = *s.verticalAlign == TextVerticalAlign::Top      ? LabelVAlign::Top
                       : *s.verticalAlign == TextVerticalAlign::Bottom ? LabelVAlign::Bottom
                                                                       : LabelVAlign::Middle;
    }
    if (s.box) {
        style.hasBox = true;
        style.boxX = static_cast<float>(s.box->x);
        style.boxY = static_cast<float>(s.box->y);
        style.boxWidth = static_cast<float>(s.box->width);
        style.boxHeight = static_cast<float>(s.box->height);
    }
    if (s.wrap) style.wrap = *s.wrap;
    return style;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string sceneBundlePath(const std::string& sceneName) {
    return "uiassets/scenes/" + sceneName + ".scene";
}

SceneBundleLoader::SceneBundleLoader(NodeRef root) : root_(std::move(root)) {}

void SceneBundleLoader::addLine(std::string_view line) {
    switch (bundleLineKind(line)) {
        case BundleLineKind::Node: addNode(readNodeLine(line)); break;
        case BundleLineKind::Navigation: addNavigation(readNavigationLine(line)); break;
        case BundleLineKind::Text: {
            TextLineView text;
            if (readTextLine(line, text)) addText(text);
            break;
        }
        case BundleLineKind::Method:
            behaviour_.methodAliases.push_back(readMethodAliasLine(line, nullptr));
            break;
        case BundleLineKind::Play: addPlay(readPlayLine(line, nullptr)); break;
        case BundleLineKind::Style: addStyle(readTextStyleLine(line, nullptr)); break;
        default: break;  // kinds this loader gives no meaning to
    }
}

void SceneBundleLoader::addNode(const NodeLineView& line) {
    // Depths below 0 are outside the format; such a node is read as depth 0.
    const std::int32_t depth = line.depth < 0 ? 0 : line.depth;

    // Room for the node's registration is taken before the node exists, so
    // a failure leaves nothing half made.
    if (liveBatch_.full()) liveBatch_.reserve(kLiveBatchNodes);
    // The name goes into the node's block with it; nameUnits_ keeps its
    // room from line to line, so widening it costs no allocation.
    if (line.nameGiven()) {
        assignUtf16(nameUnits_, line.name);
    } else {
        nameUnits_.clear();
    }
    NodeRef node = nodes_.make(nameUnits_);
    if (line.imageGiven()) node->image = images_.intern(line.image);
    node->totalFrames = line.totalFrames;
    node->x = line.x;
    node->y = line.y;
    node->scaleX = line.scaleX;
    node->scaleY = line.scaleY;

    // Levels at this depth and deeper are closed by this node.
    while (!depthStack_.empty() && depthStack_.back().first >= depth) depthStack_.pop_back();
    // The parent is the last node read at depth - 1; a node whose level above
    // was skipped or never filled goes to the root.
    YoxiObjectNode* parent = root_.get();
    if (depth != 0 && !depthStack_.empty() && depthStack_.back().first == depth - 1) {
        parent = depthStack_.back().second;
    }
    YoxiObjectNode* added = node.get();
    node->parent = parent->weak_from_this();
    parent->appendChild(std::move(node));
    // The tree holds the node from here on: it can be listed for registration.
    liveBatch_.add(added);
    depthStack_.emplace_back(depth, added);

    nodeCount_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(nodeCount_) + 1u);
}

void SceneBundleLoader::addNavigation(const NavigationLineView& line) {
    // Only nodes read before this line, at depth 0, can be targets: the first
    // root child of that name, else an object the root holds under it. The
    // root's name index keeps this from growing with the number of controls.
    const NodeRef target = root_->findChild(toUtf16(line.target));
    if (!target) return;
    const std::pair<const std::u16string*, std::string_view> links[4] = {
        {&props::kNavUp, line.up},
        {&props::kNavDown, line.down},
        {&props::kNavLeft, line.left},
        {&props::kNavRight, line.right}};
    for (const auto& link : links) {
        target->propertyEntry(*link.first) = NodeValue::fromString(toUtf16(link.second));
    }
}

NodeRef SceneBundleLoader::findPath(std::string_view path) const {
    // Only nodes read before this line can be named; each step takes the
    // first child of that name, as the game's own lookups do.
    NodeRef node;
    std::string_view rest = path;
    while (true) {
        const std::size_t dot = rest.find('.');
        const std::string_view step = rest.substr(0, dot);
        node = (node ? node : root_)->findChild(toUtf16(step));
        if (!node || dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return node;
}

void SceneBundleLoader::addText(const TextLineView& line) {
    const NodeRef node = findPath(line.path);
    if (!node) return;
    node->propertyEntry(props::kLabel) =
        NodeValue::fromString(toUtf16(unescapeBundleText(line.escapedText)));
}

void SceneBundleLoader::addPlay(const PlayLine& line) {
    // A rate that is not above 0 (or not a number) plays nothing.
    if (!(line.fps > 0.0)) return;
    NodeRef node = findPath(line.path);
    if (!node) return;
    behaviour_.plays.push_back(NodePlay{std::move(node), line.fps, line.mode == PlayMode::Loop});
}

void SceneBundleLoader::addStyle(const TextStyleLine& line) {
    const NodeRef node = findPath(line.path);
    if (!node) return;
    // A later S line for the same node replaces the earlier one's style.
    node->labelStyle = std::make_unique<const LabelStyle>(labelStyleOf(line.style));
}

std::int32_t loadSceneBundleText(const NodeRef& root, std::string_view text) {
    SceneBundleLoader loader(root);
    forEachLine(text, [&](std::string_view line) { loader.addLine(line); });
    return loader.nodeCount();
}

bool loadSceneBundle(const std::string& sceneName, const NodeRef& root,
                     SceneBehaviourLines* behaviour) {
    if (sceneName.empty() || !root) return false;
    const std::string path = sceneBundlePath(sceneName);
    // A registry row's name must keep its bundle inside the game directory
    // ("../../x", "C:/x", "CON" would read elsewhere or open a device).
    if (const char* refusal = gamePathRefusal(path)) {
        shimLog("bundle refused: %s (%s)", sceneName.c_str(), refusal);
        return false;
    }
    // A name with a NUL byte cannot name a file: opening it would open a
    // different, shorter path. Binary mode: every byte comes as stored (the
    // Windows C runtime's text mode would end the file at a 0x1A byte).
    std::unique_ptr<std::FILE, FileCloser> file(
        path.find('\0') == std::string::npos ? std::fopen(path.c_str(), "rb") : nullptr);
    if (!file) {
        shimLog("bundle missing: %s", sceneName.c_str());
        if (authorLogOn()) shimLog("author: bundle path tried: %s", path.c_str());
        return false;
    }
    SceneBundleLoader loader(root);
    FileLineReader reader(file.get());
    std::string_view line;
    while (reader.next(line)) loader.addLine(line);
    if (behaviour != nullptr) *behaviour = std::move(loader.behaviour());
    shimLog("bundle loaded: %s (%d nodes)", sceneName.c_str(), loader.nodeCount());
    return true;
}

}  // namespace shim
