// The scene bundle loader: fills an identified scene's tree from
// uiassets/scenes/<scene>.scene.
//
// A bundle is TAB-separated text, read line by line with the scene data's
// reader (bundle_line_reader.h). "N" lines add nodes (depth, two reserved
// fields, name, image, frame count, x, y, scaleX, scaleY); a node at depth d
// becomes a child of the last node read at depth d - 1, or of the root. "V"
// lines give a root child its four navigation links (navUp, navDown, navLeft,
// navRight). "T" lines give a node read earlier its initial "label" (name
// path with dots from the root, then the text with its escapes). "S" lines
// give a node read earlier its label style (the same path, then settings
// such as size=24 or align=right; a setting the reader cannot use keeps the
// usual look for that part). Every other line is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bundle_records.h"
#include "bundle_text_escapes.h"
#include "live_nodes.h"
#include "node_arena.h"
#include "object_node.h"
#include "shared_text_table.h"

namespace shim {

// A node whose frames a "P" line plays.
struct NodePlay {
    NodeRef node;
    double framesPerSecond = 0.0;
    bool loop = false;
};

// What a bundle says about the scene's behaviour rather than its tree: the
// game's own method names ("M" lines, in file order) and the nodes whose
// frames play ("P" lines naming a node read before them, with a rate above
// 0). The player sets them up.
struct SceneBehaviourLines {
    std::vector<MethodAliasLine> methodAliases;
    std::vector<NodePlay> plays;
};

// Reads the scene's bundle into `root` (the player's root node), and its
// behaviour lines into `behaviour` when given. True when the bundle file was
// opened and read; logs "bundle loaded" or "bundle missing".
bool loadSceneBundle(const std::string& sceneName, const NodeRef& root,
                     SceneBehaviourLines* behaviour = nullptr);

// The bundle path of a scene: "uiassets/scenes/<name>.scene".
std::string sceneBundlePath(const std::string& sceneName);

// Builds nodes under a root from bundle lines given one at a time. Callable on
// memory (tests, fuzzing) as well as on a file.
class SceneBundleLoader {
public:
    explicit SceneBundleLoader(NodeRef root);
    SceneBundleLoader(const SceneBundleLoader&) = delete;
    SceneBundleLoader& operator=(const SceneBundleLoader&) = delete;
    // Registers the nodes made since the last finish() as live.
    ~SceneBundleLoader() = default;

    // One line without its line end.
    void addLine(std::string_view line);

    // The M and P lines read so far.
    SceneBehaviourLines& behaviour() { return behaviour_; }

    // Registers the nodes made so far in the live-node table, so value refs
    // to them are accepted. Done by the destructor as well; call it before
    // handing any of the nodes out while the loader lives on.
    void finish() { liveBatch_.registerListed(); }

    // Node lines read so far.
    std::int32_t nodeCount() const { return nodeCount_; }

    // The node made by the last node line, or null before the first.
    YoxiObjectNode* lastNode() const {
        return depthStack_.empty() ? nullptr : depthStack_.back().second;
    }

private:
    void addNode(const NodeLineView& line);
    void addNavigation(const NavigationLineView& line);
    void addText(const TextLineView& line);
    void addPlay(const PlayLine& line);
    void addStyle(const TextStyleLine& line);
    // The node a T, S or P line names: its name path from the root, each step
    // the first child of that name; null when a step names none.
    NodeRef findPath(std::string_view path) const;

    NodeRef root_;
    // The load's nodes share heap blocks instead of taking one each.
    NodeArena nodes_;
    // The nodes made and not yet registered as live, registered in batches:
    // one lock and overlapping cache misses instead of one of each per node.
    // Declared after root_ so it is destroyed first, while root_ still keeps
    // every listed node alive. Nodes join it only once they are in the tree,
    // and the loader never removes a node it made.
    LiveNodeBatch liveBatch_;
    // Image paths of this load: nodes naming the same file share its text.
    SharedTextTable images_;
    // The UTF-16 name of the node line being read.
    std::u16string nameUnits_;
    std::int32_t nodeCount_ = 0;
    SceneBehaviourLines behaviour_;
    // The depth stack, stored sparsely: (depth, node) pairs with strictly
    // increasing depths, one per level that holds a node. A depth far beyond
    // the current nesting costs one entry, not one per level. The nodes are
    // kept alive by the tree, which only the loader changes while it runs.
    std::vector<std::pair<std::int32_t, YoxiObjectNode*>> depthStack_;
};

// Loads a whole bundle held in memory; returns the number of node lines.
std::int32_t loadSceneBundleText(const NodeRef& root, std::string_view text);

}  // namespace shim
