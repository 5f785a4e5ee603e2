#include "discovery.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fast_name_table.h"
#include "game_file_writer.h"
#include "game_path.h"
#include "make_directory.h"
#include "method_table.h"
#include "number_text.h"
#include "property_names.h"
#include "scene_data.h"
#include "scene_registry.h"
#include "shim_log.h"
#include "utf.h"

namespace shim {
namespace {

// Bounds of a written bundle: nodes, nesting and the length of a value line.
constexpr std::size_t kMaxNodes = 2000;
// Depths count from 0 at the root's children, so levels 0 to 63 are written and level 64 is left
// out.
constexpr std::int32_t kMaxDepth = 64;
constexpr std::size_t kMaxValueLineBytes = 240;
constexpr std::size_t kMaxFileNameBytes = 64;
// Longer names are not written; longer labels are cut.
constexpr std::size_t kMaxNameBytes = 160;
constexpr std::size_t kMaxLabelBytes = 4096;

constexpr const char* kDiscoveredDirectory = "uiassets/discovered";

// Reading and appending the rows file, and writing bundles, one at a time
// in the process: two players of one movie add one row.
std::mutex& discoveryFilesMutex() {
    static std::mutex mutex;
    return mutex;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string hex8(std::uint32_t value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 28; shift >= 0; shift -= 4) text += kHex[(value >> shift) & 0xFu];
    return text;
}

// Shortest text that reads back as the same number (values in comments).
std::string numberText(double value) {
    // The shortest form of a double takes at most 24 characters, so 32 suffice. to_chars writes no
    // terminating zero, hence the end pointer.
    char number[32];
    return std::string(number, std::to_chars(number, number + sizeof number, value).ptr);
}

// A text for a comment line: bundle escapes, other control characters as '?'.
std::string commentText(const std::u16string& text) {
    // Escaping runs first, so the loop replaces just what has no bundle escape. A raw line end
    // here would turn the rest of the text into a bundle line.
    std::string out = escapeBundleText(utf16ToUtf8(text));
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20u) c = '?';
    }
    return out;
}

// A comment line holding `text` (and "#" alone for an empty one): a text the
// game gave (a node path, a method name) cannot end the comment or start a
// line of its own.
RawLine comment(std::string_view text) {
    return RawLine{text.empty() ? std::string("#") : commentLineText(text)};
}

// A node name a bundle line can carry and a game lookup can find: not empty,
// not "-" (read as no name), no control character (TAB and line ends split
// the line), not one of the names the library gives its own nodes, and not
// longer than a game's names are.
bool isBundleName(std::u16string_view name) {
    if (name.empty() || name == u"-" || name.compare(0, 2, u"__") == 0) return false;
    if (name.size() > kMaxNameBytes) return false;
    return std::none_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

// The nodes a bundle can hold below `node`: its named children in order,
// then the objects its properties hold (not arrays) under their property
// names, sorted, which a game lookup finds the same way. The first node of a
// name only: a second one cannot be told apart by name.
std::vector<std::pair<std::u16string, const YoxiObjectNode*>> bundleChildren(
    const YoxiObjectNode& node) {
    std::vector<std::pair<std::u16string, const YoxiObjectNode*>> out;
    std::unordered_set<std::u16string> seen;
    for (const NodeRef& child : node.children) {
        // The order of the tests matters: a name enters `seen` only after it passed isBundleName,
        // and a failed insert marks a later child of the same name, which is dropped.
        if (child && isBundleName(child->name) && seen.insert(child->name.str()).second) {
            out.emplace_back(child->name.str(), child.get());
        }
    }
    std::vector<std::pair<std::u16string, const YoxiObjectNode*>> held;
    for (const auto& [key, value] : node.properties) {
        if (value.kind == ValueKind::Object && value.object && !value.object->isArray &&
            isBundleName(key) && seen.count(key) == 0) {
            held.emplace_back(key, value.object.get());
        }
    }
    std::sort(held.begin(), held.end());
    out.insert(out.end(), held.begin(), held.end());
    return out;
}

// The values of a node besides its position, scale and label, as
// "key=value" items in a fixed order.
std::string otherValues(const YoxiObjectNode& node) {
    std::vector<std::pair<std::u16string, const NodeValue*>> entries;
    for (const auto& [key, value] : node.properties) {
        // The label has its own line, position and scale are on the node
        // line, and the other display properties are read from the node below.
        if (key == props::kLabel || key.compare(0, 2, u"__") == 0 || key == props::kX ||
            key == props::kY || key == props::kScaleX || key == props::kScaleY ||
            key == props::kAlpha || key == props::kVisible || key == props::kRotation ||
            key == props::kCurrentFrame) {
            continue;
        }
        entries.emplace_back(key, &value);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    auto add = [&text](const std::string& key, const std::string& value) {
        if (!text.empty()) text += ", ";
        text += key + "=" + value;
    };
    // Read from the node's own fields and listed just when they differ from 1, true, 0 and 1. They
    // go in before the sorted entries, so the length limit cuts other properties first.
    if (node.alpha != 1.0) add("alpha", numberText(node.alpha));
    if (!node.visible) add("visible", "false");
    if (node.rotation != 0.0) add("rotation", numberText(node.rotation));
    if (node.currentFrame != 1) add("currentFrame", formatInt64(node.currentFrame));
    for (const auto& [key, value] : entries) {
        const std::string name = commentText(key);
        switch (value->kind) {
            case ValueKind::Boolean: add(name, value->boolean ? "true" : "false"); break;
            case ValueKind::Number: add(name, numberText(value->number)); break;
            case ValueKind::String: add(name, "\"" + commentText(value->string) + "\""); break;
            case ValueKind::Object:
                add(name, value->object && value->object->isArray
                              ? "array of " + formatInt64(static_cast<std::int64_t>(
                                                  value->object->elements.size()))
                              : std::string("object"));
                break;
            case ValueKind::Undefined: add(name, "undefined"); break;
        }
        // Stops early for nodes with many properties. One long item may already have pushed the
        // text over the limit, so the cut below is still needed.
        if (text.size() > kMaxValueLineBytes) break;
    }
    return cutText(std::move(text), kMaxValueLineBytes);
}

// The tree as bundle lines: node lines, label lines and value comments.
struct TreeLines {
    std::vector<BundleLine> nodes;
    std::vector<BundleLine> labels;
    std::vector<BundleLine> values;
    std::size_t nodeCount = 0;
    bool tooMany = false;
    bool tooDeep = false;
};

TreeLines treeLines(const YoxiObjectNode& root) {
    TreeLines lines;
    struct Pending {
        const YoxiObjectNode* node;
        std::u16string name;
        std::int32_t depth;
        std::string path;    // dotted names from the root's child
        bool pathNamesNode;  // no name on the way holds a dot
    };
    std::vector<Pending> pending;
    std::unordered_set<const YoxiObjectNode*> visited{&root};
    auto pushChildren = [&](const YoxiObjectNode& node, std::int32_t depth, const std::string& path,
                            bool pathNamesNode) {
        auto children = bundleChildren(node);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            const std::string name = utf16ToUtf8(it->first);
            pending.push_back(Pending{it->second, it->first, depth,
                                      path.empty() ? name : path + "." + name,
                                      pathNamesNode && name.find('.') == std::string::npos});
        }
    };
    pushChildren(root, 0, std::string(), true);
    while (!pending.empty()) {
        Pending item = std::move(pending.back());
        pending.pop_back();
        // A node held twice (or by one of its own children) is written once.
        if (!visited.insert(item.node).second) continue;
        if (lines.nodeCount == kMaxNodes) {
            lines.tooMany = true;
            break;
        }
        const YoxiObjectNode& node = *item.node;
        NodeLine line;
        line.depth = item.depth;
        line.reserved1 = "-";
        line.reserved2 = "-";
        line.name = utf16ToUtf8(item.name);
        line.image = "-";
        line.totalFrames = node.totalFrames;
        line.x = node.x;
        line.y = node.y;
        line.scaleX = node.scaleX;
        line.scaleY = node.scaleY;
        lines.nodes.push_back(std::move(line));
        ++lines.nodeCount;
        const NodeValue* label = node.findProperty(props::kLabel);
        if (label != nullptr && label->kind == ValueKind::String && item.pathNamesNode) {
            lines.labels.push_back(
                TextLine{item.path, cutText(utf16ToUtf8(label->string), kMaxLabelBytes)});
        }
        const std::string values = otherValues(node);
        if (!values.empty()) {
            lines.values.push_back(
                comment("  " +
                        cutText(commentText(utf8ToUtf16(item.path.data(), item.path.size())),
                                DiscoveryRecord::kMaxPathBytes) +
                        ": " + values));
        }
        if (item.depth + 1 >= kMaxDepth) {
            if (!bundleChildren(node).empty()) lines.tooDeep = true;
            continue;
        }
        pushChildren(node, item.depth + 1, item.path, item.pathNamesNode);
    }
    return lines;
}

// Logs, once per process for each, why discovery wrote nothing somewhere: a
// link in the game directory leads out of it or to nothing. Called with the
// files' mutex held.
void logRefusal(const std::string& refusal, const std::string& what) {
    static auto* logged = new std::unordered_set<std::string>();  // kept to process exit
    if (logged->insert(refusal).second) {
        shimLog("discover: nothing written to %s: %s", what.c_str(), refusal.c_str());
    }
}

// Writes `text` to `path`, replacing it; false when the file could not be
// made or written completely, or would be written outside the game
// directory (`refusal` says why).
bool writeWholeFile(const std::string& path, const std::string& text, std::string& refusal) {
    std::FILE* raw = openInsideGameDirectory(path, "w", refusal);
    if (raw == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), raw) == text.size();
    return std::fclose(raw) == 0 && written;
}

// Adds the movie's row skeleton unless the file already has a row of that
// name or of that movie.
void addDiscoveredRow(const DiscoveryRecord& record, const std::string& gameHint) {
    const std::lock_guard<std::mutex> lock(discoveryFilesMutex());
    std::string refusal = gameDirectoryRefusal(kDiscoveredRowsPath);
    if (!refusal.empty()) {
        logRefusal(refusal, kDiscoveredRowsPath);
        return;
    }
    // The rows written so far; none when the file is missing.
    std::string existing;
    (void)readDataFile(kDiscoveredRowsPath, existing);
    for (const SceneRecord& row : parseSceneRegistry(existing)) {
        if (row.name == record.hint ||
            (record.movieSize != 0 && row.movieSize == record.movieSize &&
             row.crc == record.movieCrc)) {
            return;
        }
    }
    SceneRecord row;
    row.name = record.hint;
    row.movieSize = record.movieSize;
    row.crc = record.movieCrc;
    row.width = 1280;
    row.height = 720;
    row.frameRate = 30.0f;
    row.doc = gameHint;
    // A hint the row cannot hold (a TAB, a line end) is left out of it.
    WrittenLine line = writeRegistryLine(row);
    if (!line.ok()) {
        row.doc.clear();
        line = writeRegistryLine(row);
    }
    if (!line.ok()) {
        shimLog("discover: no row for %s: %s", record.hint.c_str(), line.refusal.c_str());
        return;
    }

    std::string text;
    if (existing.empty()) {
        text +=
            "# Movies the registry (uiassets/scenes.tsv) does not know, as the game played\n"
            "# them. Move a row into scenes.tsv and its bundle from uiassets/discovered/\n"
            "# to uiassets/scenes/ to make it a scene. A movie the game opened by path\n"
            "# has size 0 and CRC 00000000: such a row matches every movie opened by path.\n"
            "# name\tsize\tcrc32\twidth\theight\tfps\tdoc\n";
    } else if (existing.back() != '\n') {
        text += '\n';
    }
    text += line.text + "\n";
    (void)makeDirectory("uiassets");
    File file(openInsideGameDirectory(kDiscoveredRowsPath, "a", refusal));
    if (!refusal.empty()) {
        logRefusal(refusal, kDiscoveredRowsPath);
        return;
    }
    const bool written =
        file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    if (file && std::fclose(file.release()) != 0) {
        shimLog("discover: writing %s failed", kDiscoveredRowsPath);
        return;
    }
    if (!written) {
        shimLog("discover: cannot write %s (row of %s not added)", kDiscoveredRowsPath,
                record.hint.c_str());
        return;
    }
    shimLog("discover: row of %s added to %s", record.hint.c_str(), kDiscoveredRowsPath);
}

}  // namespace

std::string discoveryFileName(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size() && name.size() < kMaxFileNameBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_') {
            name.push_back(static_cast<char>(c));
        } else if (c < 0x80 || c >= 0xC0) {
            // One '_' per character: continuation bytes of UTF-8 add none.
            name.push_back('_');
        }
    }
    if (isWindowsDeviceName(name)) name.insert(name.begin(), '_');
    return name;
}

std::string discoveryHint(const std::string& gameHint, MovieSource source, std::uint32_t size,
                          std::uint32_t crc) {
    std::string name;
    if (source == MovieSource::File) {
        // Both separators count on each platform. ui/Menu.v2.swf loses the directory, then the
        // last extension, giving Menu.v2 and finally Menu_v2.
        const std::size_t slash = gameHint.find_last_of("/\\");
        std::string file = gameHint.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::size_t dot = file.rfind('.');
        if (dot != std::string::npos) file.resize(dot);
        name = discoveryFileName(file);
    }
    // Also reached for a path with nothing left to name it, such as ui/ or .swf. A memory movie of
    // 5120 bytes with CRC 0x1A2B becomes movie_5120_00001A2B.
    if (name.empty()) name = "movie_" + formatInt64(size) + "_" + hex8(crc);
    return name;
}

std::string discoveredScenePath(const std::string& hint) {
    return std::string(kDiscoveredDirectory) + "/" + hint + ".scene";
}

void startDiscovery(YoxiPlayer* player, const std::string& gameHint, MovieSource source,
                    std::uint32_t size, std::uint32_t crc) {
    if (player == nullptr) return;
    try {
        auto record = std::make_unique<DiscoveryRecord>();
        record->hint = discoveryHint(gameHint, source, size, crc);
        record->movieSize = size;
        record->movieCrc = crc;
        // A row that cannot be written is logged there and the call returns normally, so the
        // record is still attached. After an exception the player gets no record, and
        // finishDiscovery then does nothing.
        addDiscoveredRow(*record, gameHint);
        player->discovery = std::move(record);
    } catch (...) {
        // Discovery is an author's aid: the game's player works without it.
        shimLog("discover: not recording %s (out of memory)", gameHint.c_str());
    }
}

namespace {

// Whether nothing answers a method name in this player: not a built-in name
// and not one of the game's aliases.
bool unanswered(const YoxiPlayer& player, const std::string& method) {
    const std::u16string name = utf8ToUtf16(method);
    if (builtinMethodNamed(name) != BuiltinMethod::None) return false;
    return !player.methods ||
           player.methods->find(FastNameTable::instance().intern(name)) == nullptr;
}

// For each method name nothing answers, in the order the game first called
// it: how often it was called and the argument types seen, then a commented
// M line for the author to complete with a built-in method or =property.
void addMethodProposals(const YoxiPlayer& player, std::vector<BundleLine>& lines) {
    struct Proposal {
        std::string method;
        std::uint64_t calls = 0;
        std::vector<std::string> types;
    };
    std::vector<Proposal> proposals;
    for (const DiscoveryRecord::Call& call : player.discovery->calls()) {
        if (!unanswered(player, call.method)) continue;
        auto it = std::find_if(proposals.begin(), proposals.end(),
                               [&](const Proposal& p) { return p.method == call.method; });
        if (it == proposals.end()) {
            it = proposals.insert(proposals.end(), Proposal());
            it->method = call.method;
        }
        it->calls += call.times;
        if (std::find(it->types.begin(), it->types.end(), call.types) == it->types.end()) {
            it->types.push_back(call.types);
        }
    }
    lines.push_back(comment(""));
    lines.push_back(comment("Method names nothing answers: replace ? by a built-in method or"));
    lines.push_back(comment("=property and remove the \"# \" to make the game's name run it"));
    if (proposals.empty()) lines.push_back(comment("  none"));
    for (const Proposal& p : proposals) {
        std::string kinds;
        for (const std::string& types : p.types)
            kinds += (kinds.empty() ? "(" : ", (") + types + ")";
        lines.push_back(comment("  " + p.method + ": " +
                                formatInt64(static_cast<std::int64_t>(p.calls)) +
                                (p.calls == 1 ? " call" : " calls") + ", arguments " + kinds));
        // The line itself keeps its TABs; a name that a line cannot hold
        // (a control character would end or split it) stays escaped.
        const bool plain = std::none_of(p.method.begin(), p.method.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20u || c == 0x7F;
        });
        lines.push_back(plain ? BundleLine(RawLine{"# M\t" + p.method + "\t?"})
                              : BundleLine(comment("M\t" + p.method + "\t?")));
    }
}

std::vector<BundleLine> sceneLines(const YoxiPlayer& player, std::size_t& nodeCount) {
    nodeCount = 0;
    std::vector<BundleLine> lines;
    if (!player.discovery || !player.root) return lines;
    const DiscoveryRecord& record = *player.discovery;
    TreeLines tree = treeLines(*player.root);
    nodeCount = tree.nodeCount;
    const auto count = [](std::size_t n) { return formatInt64(static_cast<std::int64_t>(n)); };

    lines.push_back(comment("Discovered scene " + record.hint +
                            ": what the game did with a movie the registry"));
    lines.push_back(comment("does not know (size " + formatInt64(record.movieSize) + ", CRC-32 " +
                            hex8(record.movieCrc) + "; its row is in uiassets/discovered.tsv)."));
    lines.push_back(
        comment("Written when the player was destroyed, again on every run. Node lines: the"));
    lines.push_back(
        comment("named nodes the game made through value writes and method calls, with x, y"));
    lines.push_back(
        comment("and scale as last set; T lines: their labels. Images are left to the author."));

    lines.push_back(comment(""));
    lines.push_back(
        comment("Method calls received: target.method(argument types): first values (times)"));
    if (record.calls().empty()) lines.push_back(comment("  none"));
    for (const DiscoveryRecord::Call& call : record.calls()) {
        std::string text = "  " + call.target + "." + call.method + "(" + call.types + ")";
        if (!call.arguments.empty()) text += ": " + call.arguments;
        lines.push_back(comment(text + " (" + count(call.times) + ")"));
    }
    if (record.callsNotKept() > 0) {
        lines.push_back(comment("  ... " + count(record.callsNotKept()) +
                                " more calls not listed (at most " +
                                count(DiscoveryRecord::kMaxCalls) + " different calls are kept)"));
    }

    addMethodProposals(player, lines);

    lines.push_back(comment(""));
    lines.push_back(comment("Paths read that held nothing (times)"));
    if (record.missingReads().empty()) lines.push_back(comment("  none"));
    for (const DiscoveryRecord::Path& path : record.missingReads()) {
        lines.push_back(comment("  " + path.path + " (" + count(path.times) + ")"));
    }
    if (record.readsNotKept() > 0) {
        lines.push_back(comment("  ... " + count(record.readsNotKept()) +
                                " more reads not listed (at most " +
                                count(DiscoveryRecord::kMaxPaths) + " different paths are kept)"));
    }

    lines.push_back(comment(""));
    lines.push_back(comment("Other values the game set, by node"));
    if (tree.values.empty()) lines.push_back(comment("  none"));
    for (BundleLine& line : tree.values) lines.push_back(std::move(line));
    if (tree.tooMany) {
        lines.push_back(comment(""));
        lines.push_back(comment("Only the first " + count(kMaxNodes) + " nodes are written."));
    }
    if (tree.tooDeep) {
        lines.push_back(comment(""));
        lines.push_back(
            comment("Nodes deeper than depth " + formatInt64(kMaxDepth - 1) + " are not written."));
    }
    lines.push_back(comment(""));
    // The column heading keeps its TABs: it is the library's own text.
    lines.push_back(RawLine{"# kind\tdepth\t-\t-\tname\timage\tframes\tx\ty\tscaleX\tscaleY"});
    for (BundleLine& line : tree.nodes) lines.push_back(std::move(line));
    for (BundleLine& line : tree.labels) lines.push_back(std::move(line));
    return lines;
}

// The discovered bundle's text, or empty when a line could not be written
// (`refusal` says which and why).
std::string sceneText(const YoxiPlayer& player, std::size_t& nodeCount, std::string& refusal) {
    const WrittenText written = writeBundleText(sceneLines(player, nodeCount));
    if (!written.ok()) refusal = written.refusals.front().text();
    return written.text;
}

}  // namespace

std::string discoveredSceneText(const YoxiPlayer& player) {
    std::size_t nodeCount = 0;
    std::string refusal;
    return sceneText(player, nodeCount, refusal);
}

void finishDiscovery(const YoxiPlayer& player) {
    if (!player.discovery) return;
    try {
        std::size_t nodeCount = 0;
        std::string refusal;
        const std::string path = discoveredScenePath(player.discovery->hint);
        const std::string text = sceneText(player, nodeCount, refusal);
        if (!refusal.empty()) {
            shimLog("discover: %s not written: %s", path.c_str(), refusal.c_str());
            return;
        }
        const std::lock_guard<std::mutex> lock(discoveryFilesMutex());
        refusal = gameDirectoryRefusal(kDiscoveredDirectory);
        if (!refusal.empty()) {
            logRefusal(refusal, path);
            return;
        }
        (void)makeDirectory("uiassets");
        if (!makeDirectory(kDiscoveredDirectory)) {
            shimLog("discover: cannot create directory %s (%s not written)", kDiscoveredDirectory,
                    path.c_str());
            return;
        }
        if (!writeWholeFile(path, text, refusal)) {
            if (!refusal.empty()) {
                logRefusal(refusal, path);
            } else {
                shimLog("discover: cannot write %s", path.c_str());
            }
            return;
        }
        shimLog("discover: wrote %s (%zu nodes, %zu calls, %zu paths read that held nothing)",
                path.c_str(), nodeCount, player.discovery->calls().size(),
                player.discovery->missingReads().size());
    } catch (...) {
        shimLog("discover: %s not written (out of memory)", player.discovery->hint.c_str());
    }
}

}  // namespace shim
