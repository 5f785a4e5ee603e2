#include "scene_bundle.h"

#include <cstdio>
#include <memory>

#include "author_log.h"
#include "number_text.h"
#include "property_names.h"
#include "shim_log.h"
#include "text_lines.h"
#include "utf.h"

namespace shim {
namespace {

constexpr std::size_t kNavigationFields = 6;
constexpr std::size_t kTextFields = 3;
// Nodes registered as live in one step.
constexpr std::size_t kLiveBatchNodes = 4096;

bool isDash(std::string_view field) { return field.size() == 1 && field[0] == '-'; }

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

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string sceneBundlePath(const std::string& sceneName) {
    return "uiassets/scenes/" + sceneName + ".scene";
}

SceneBundleLoader::SceneBundleLoader(NodeRef root) : root_(std::move(root)) {}

void SceneBundleLoader::addLine(std::string_view line) {
    if (line.size() < 1 || line[0] == '\t') return;
    // The kind is the whole first field: "N", "V" or "T", nothing longer.
    if (line.size() > 1 && line[1] != '\t') return;
    if (line[0] == 'N') {
        TabFieldCursor fields(line);
        fields.skip();  // the kind
        addNode(fields);
    } else if (line[0] == 'V') {
        std::string_view fields[kNavigationFields];
        splitTabFields(line, fields, kNavigationFields);
        addNavigation(fields);
    } else if (line[0] == 'T') {
        // The text is the rest of the line after the path, TABs included.
        if (line.size() < 3) return;
        const std::string_view afterKind = line.substr(2);
        const std::size_t tab = afterKind.find('\t');
        if (tab == std::string_view::npos) return;
        std::string_view fields[kTextFields] = {line.substr(0, 1), afterKind.substr(0, tab),
                                                afterKind.substr(tab + 1)};
        addText(fields);
    }
}

void SceneBundleLoader::addNode(TabFieldCursor& fields) {
    // The fields are read in line order, each number in the pass that finds
    // the field's end.
    std::int32_t depth = fields.cInt32();
    // Depths below 0 are outside the format; such a node is read as depth 0.
    if (depth < 0) depth = 0;
    fields.skip();  // two reserved fields
    fields.skip();

    // Room for the node's registration is taken before the node exists, so
    // a failure leaves nothing half made.
    if (liveBatch_.full()) liveBatch_.reserve(kLiveBatchNodes);
    // The name goes into the node's block with it; nameUnits_ keeps its
    // room from line to line, so widening it costs no allocation.
    const std::string_view name = fields.text();
    if (isDash(name)) {
        nameUnits_.clear();
    } else {
        assignUtf16(nameUnits_, name);
    }
    NodeRef node = nodes_.make(nameUnits_);
    const std::string_view image = fields.text();
    if (!isDash(image)) node->image = images_.intern(image);
    node->totalFrames = fields.cInt32();
    node->x = fields.cDouble();
    node->y = fields.cDouble();
    node->scaleX = fields.cDouble();
    node->scaleY = fields.cDouble();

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

void SceneBundleLoader::addNavigation(std::string_view* fields) {
    // Only nodes read before this line, at depth 0, can be targets: the first
    // root child of that name, else an object the root holds under it. The
    // root's name index keeps this from growing with the number of controls.
    const NodeRef target = root_->findChild(toUtf16(fields[1]));
    if (!target) return;
    static const std::u16string* const kLinks[4] = {&props::kNavUp, &props::kNavDown,
                                                    &props::kNavLeft, &props::kNavRight};
    for (int i = 0; i < 4; ++i) {
        target->propertyEntry(*kLinks[i]) = NodeValue::fromString(toUtf16(fields[2 + i]));
    }
}

void SceneBundleLoader::addText(std::string_view* fields) {
    // Only nodes read before this line can be named; each step takes the
    // first child of that name, as the game's own lookups do.
    NodeRef node;
    std::string_view rest = fields[1];
    while (true) {
        const std::size_t dot = rest.find('.');
        const std::string_view step = rest.substr(0, dot);
        node = (node ? node : root_)->findChild(toUtf16(step));
        if (!node || dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    if (!node) return;
    node->propertyEntry(props::kLabel) =
        NodeValue::fromString(toUtf16(unescapeBundleText(fields[2])));
}

std::string unescapeBundleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 'r' || next == 't' || next == '\\') {
                out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : '\\');
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

std::string escapeBundleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::int32_t loadSceneBundleText(const NodeRef& root, std::string_view text) {
    SceneBundleLoader loader(root);
    forEachLine(text, [&](std::string_view line) { loader.addLine(line); });
    return loader.nodeCount();
}

bool loadSceneBundle(const std::string& sceneName, const NodeRef& root) {
    if (sceneName.empty() || !root) return false;
    const std::string path = sceneBundlePath(sceneName);
    // A name with a NUL byte cannot name a file: opening it would open a
    // different, shorter path.
    std::unique_ptr<std::FILE, FileCloser> file(
        path.find('\0') == std::string::npos ? std::fopen(path.c_str(), "r") : nullptr);
    if (!file) {
        shimLog("bundle missing: %s", sceneName.c_str());
        if (authorLogOn()) shimLog("author: bundle path tried: %s", path.c_str());
        return false;
    }
    SceneBundleLoader loader(root);
    FileLineReader reader(file.get());
    std::string_view line;
    while (reader.next(line)) loader.addLine(line);
    shimLog("bundle loaded: %s (%d nodes)", sceneName.c_str(), loader.nodeCount());
    return true;
}

}  // namespace shim
