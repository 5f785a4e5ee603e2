// The RML text of a scene: every node of the player's tree as an absolutely
// positioned box with its image as a decorator and its "label" as text. No
// RmlUi type is needed to write it.
#pragma once

#include <cstdint>
#include <string>

#include "object_node.h"

namespace shim {

// Nodes deeper than this below the root (counting the root's children as
// depth 0) are left out of the document together with their subtrees.
constexpr int kMaxRmlDepth = 6;

// Appends the RML of a node and its subtree (down to kMaxRmlDepth); depth
// counts from 0 for the children of the root. Walks without recursion.
void writeNodeRml(std::string& text, const YoxiObjectNode& node, int depth);

// The whole document of a tree: style block, a body of the stage size, the
// root's children; the root itself is not written.
std::string documentRml(const YoxiObjectNode* root, std::int32_t stageWidth,
                        std::int32_t stageHeight);

}  // namespace shim
