// One node of a player's emulated object tree.
//
// A node stands for a display object of the scene, for an object or array the
// game created through the value interface, or for an intermediate object a
// value path named. Display state lives in fixed fields; every other value in
// `properties` or, for arrays, in `elements`. Nodes are always held by
// std::shared_ptr and made with makeObjectNode() (a bundle load makes its
// nodes in shared heap blocks, node_arena.h); the weak self reference of
// std::enable_shared_from_this turns a plain node address back into a shared
// reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "child_name_index.h"
#include "label_style.h"
#include "node_name.h"
#include "node_value.h"
#include "shared_text.h"

namespace shim {

struct YoxiObjectNode;
using NodeRef = std::shared_ptr<YoxiObjectNode>;

struct YoxiObjectNode : std::enable_shared_from_this<YoxiObjectNode> {
    // Set before the node joins a parent's children: the parent's name index
    // finds a child by the name it had when it was appended.
    NodeName name;
    std::weak_ptr<YoxiObjectNode> parent;
    std::vector<NodeRef> children;
    std::unordered_map<std::u16string, NodeValue> properties;
    std::vector<NodeValue> elements;
    std::uint64_t userData = 0;
    double x = 0.0;
    double y = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double rotation = 0.0;
    double alpha = 1.0;
    bool visible = true;
    bool isArray = false;  // beside `visible`: the flags share one padded word
    // The scene plays this node's frames as the player ticks (a bundle's "P"
    // line); a write of currentFrame through setProperty ends that.
    bool playsFrames = false;
    std::int32_t currentFrame = 1;
    std::int32_t totalFrames = 1;
    // The image file or frame directory the node draws; nodes a bundle gives
    // the same path share one copy of it.
    SharedText image;
    // How the label is drawn, when the bundle styles it; null for the usual
    // look. Set when the bundle loads.
    std::unique_ptr<const LabelStyle> labelStyle;

    // Defined out of line: every member has its initial value, so making a
    // node need not clear its memory first (as it would for a defaulted one).
    YoxiObjectNode();
    YoxiObjectNode(const YoxiObjectNode&) = delete;
    YoxiObjectNode& operator=(const YoxiObjectNode&) = delete;
    // Releases the subtree without recursion, so a tree of any depth can go
    // on a small thread stack.
    ~YoxiObjectNode();

    // First child of that exact name; else a property of that name holding an
    // Object; else empty.
    NodeRef findChild(const std::u16string& wanted) const;
    // findChild, or a new named child appended to `children` (not to properties).
    NodeRef findOrCreateChild(const std::u16string& wanted);
    // The same, with the name's childNameHash already known (a fast name's),
    // so a long child list is searched without hashing the name again.
    NodeRef findChild(const std::u16string& wanted, std::size_t wantedHash) const;
    NodeRef findOrCreateChild(const std::u16string& wanted, std::size_t wantedHash);

    // Read and write with the special display properties (x, y, alpha, scaleX,
    // scaleY, visible, rotation, currentFrame, totalFrames).
    NodeValue getProperty(const std::u16string& key) const;
    void setProperty(const std::u16string& key, NodeValue value);

    // Raw map access, unaware of the special properties.
    NodeValue& propertyEntry(const std::u16string& key);
    NodeValue* findProperty(const std::u16string& key);
    const NodeValue* findProperty(const std::u16string& key) const;
    bool hasProperty(const std::u16string& key) const;

    void appendChild(NodeRef child);
    void removeAllChildren();
    void removeChildAt(std::size_t index);
    void resizeElements(std::size_t count);

    // Moves every shared reference this node owns (children, Object values of
    // properties and elements) into `out`.
    void detachOwnedNodes(std::vector<NodeRef>& out);

private:
    // findChild with the name's hash given or, when `wantedHash` is null,
    // computed only if the index is used.
    NodeRef findChildHashed(const std::u16string& wanted, const std::size_t* wantedHash) const;
    // A new child of that name, appended.
    NodeRef createChild(const std::u16string& wanted);

    // Brings the name index up to date after a child was appended.
    void indexLastChild();

    // Present once the node has many children; kept up to date by the
    // methods above that change `children`. A list changed some other way
    // no longer matches the index's size, and is then searched in order.
    std::unique_ptr<ChildNameIndex> childIndex_;
};

// How nodes are made (a bundle load uses NodeArena instead): every field at
// its default, weak self set, registered in the live-node table.
NodeRef makeObjectNode();

// Drops a set of references without recursing through the subtrees they own.
void releaseNodesIteratively(std::vector<NodeRef>& pending);

}  // namespace shim
