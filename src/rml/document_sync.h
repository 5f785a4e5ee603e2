// A player's RML document kept in step with its tree: the document is written
// once, then each draw compares the tree with what was written and turns only
// the differences into element edits (an attribute, a label's text, or the
// content of the one element whose children changed). With nothing changed a
// draw costs one walk of the written nodes and makes no edit. No RmlUi type
// is needed; the engine applies the edits to RmlUi's elements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "object_node.h"
#include "rml_document.h"

namespace shim {

// One change to the loaded document. `path` finds the element from the
// document's body: the index among its parent's element children at each
// level (a node's label span, when it has one, is its element's first child).
struct RmlEdit {
    enum class Kind {
        SetAttribute,     // the attribute `name` becomes `value`
        RemoveAttribute,  // the attribute `name` goes
        SetInnerRml,      // the element's content becomes the RML `value`
    };
    Kind kind = Kind::SetAttribute;
    std::vector<int> path;
    std::string name;
    std::string value;
};

class DocumentSync {
public:
    // The whole document of the tree (as documentRml writes it), remembered
    // as written.
    std::string build(const NodeRef& root, std::int32_t stageWidth, std::int32_t stageHeight);

    // Appends the edits that bring the written document up to the tree, and
    // remembers the result as written; none when nothing shown changed.
    void sync(const NodeRef& root, std::vector<RmlEdit>& edits);

private:
    // What a node's markup was made from: compared on every sync, so an
    // unchanged node costs no formatting.
    struct NodeLook {
        double x = 0, y = 0, alpha = 0, scaleX = 0, scaleY = 0;
        bool visible = false, focused = false;
        ValueKind idKind = ValueKind::Undefined;
        double idNumber = 0;
        bool hasLabel = false;
        std::u16string label;
        std::string image;
        std::int32_t currentFrame = 1;
        const LabelStyle* labelStyle = nullptr;
    };
    struct Written {
        const YoxiObjectNode* node = nullptr;
        std::weak_ptr<YoxiObjectNode> alive;  // tells a new node at an old address
        NodeLook look;
        NodeMarkup markup;
        std::vector<Written> children;
    };

    static NodeLook lookOf(const YoxiObjectNode& node, double scaleX, double scaleY);
    static bool lookMatches(const NodeLook& look, const YoxiObjectNode& node, double scaleX,
                            double scaleY);
    static bool sameChildren(const YoxiObjectNode& parent, const std::vector<Written>& written);
    // Writes a node and (down to kMaxRmlDepth) its subtree, remembering it.
    static void writeNode(std::string& text, const YoxiObjectNode& node, int depth,
                          double parentScaleX, double parentScaleY, Written& written);
    // Writes the children of a node (or of the body), remembering them.
    static void writeChildren(std::string& text, const YoxiObjectNode& parent, int depth,
                              double scaleX, double scaleY, std::vector<Written>& written);
    static void syncNode(const YoxiObjectNode& node, int depth, double parentScaleX,
                         double parentScaleY, Written& written, std::vector<int>& path,
                         std::vector<RmlEdit>& edits);
    static void syncChildren(const YoxiObjectNode& parent, int depth, double scaleX, double scaleY,
                             const NodeMarkup& markup, std::vector<Written>& written,
                             std::vector<int>& path, std::vector<RmlEdit>& edits);

    const YoxiObjectNode* root_ = nullptr;
    std::weak_ptr<YoxiObjectNode> rootAlive_;
    std::vector<Written> top_;
};

}  // namespace shim
