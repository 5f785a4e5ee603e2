// The RML text of a scene: every node of the player's tree as an absolutely
// positioned box with its image as a decorator (the box sized to the image as
// the direct renderer draws it) and its "label" as text. No RmlUi type is
// needed to write it.
#pragma once

#include <cstdint>
#include <string>

#include "object_node.h"

namespace shim {

// Nodes deeper than this below the root (counting the root's children as
// depth 0) are left out of the document together with their subtrees.
constexpr int kMaxRmlDepth = 6;

// The parts of a node's element that follow its state: what the document
// keeps up to date element by element.
struct NodeMarkup {
    std::string classes;  // "node", or "node focused" for the focused node
    std::string id;       // the id attribute's value, empty when there is none
    std::string style;
    std::string label;  // the label's RML (escaped UTF-8), empty when there is none
    // Where the label sits: the style of the box it is placed in (the node's
    // image box, or its style's own box), empty when it sits at the node's
    // origin; and the label span's own style, empty for the usual look.
    std::string labelBox;
    std::string labelStyle;

    bool operator==(const NodeMarkup& other) const {
        return classes == other.classes && id == other.id && style == other.style &&
               label == other.label && labelBox == other.labelBox && labelStyle == other.labelStyle;
    }
    bool operator!=(const NodeMarkup& other) const { return !(*this == other); }
};

// The scale a node's own size is drawn at, from its parent's accumulated
// scale (1 for the children of the root): list items restart from 1, as the
// direct renderer places them in display pixels.
void accumulatedScale(const YoxiObjectNode& node, double parentScaleX, double parentScaleY,
                      double& scaleX, double& scaleY);

// The markup of one node whose accumulated scale (its own included) is
// scaleX x scaleY. A node with an image whose file gives a pixel size gets a
// box of that size times the scale (a directory image: its first frame).
NodeMarkup nodeMarkup(const YoxiObjectNode& node, double scaleX, double scaleY);

// The opening tag of a node's box and its label, from its markup.
void appendNodeOpening(std::string& text, const NodeMarkup& markup);

// A node's label as its element's first child: the span, inside its box
// when it has one; empty without a label.
std::string labelRml(const NodeMarkup& markup);

// Appends the RML of a node and its subtree (down to kMaxRmlDepth); depth
// counts from 0 for the children of the root, and the parent's accumulated
// scale is given (1 below the root). Walks without recursion.
void writeNodeRml(std::string& text, const YoxiObjectNode& node, int depth,
                  double parentScaleX = 1.0, double parentScaleY = 1.0);

// The document's head and the body's opening tag, for a stage of that size.
std::string documentHead(std::int32_t stageWidth, std::int32_t stageHeight);
// What closes the document after the body's content.
constexpr const char* kDocumentTail = "</body></rml>";

// The whole document of a tree: style block, a body of the stage size, the
// root's children; the root itself is not written.
std::string documentRml(const YoxiObjectNode* root, std::int32_t stageWidth,
                        std::int32_t stageHeight);

}  // namespace shim
