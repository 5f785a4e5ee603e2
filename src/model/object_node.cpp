#include "object_node.h"

#include <new>
#include <utility>

#include "live_nodes.h"
#include "property_names.h"
#include "value_conversions.h"

namespace shim {

NodeRef makeObjectNode() {
    NodeRef node = std::make_shared<YoxiObjectNode>();
    registerLiveNode(node.get());  // so value refs to it can be checked
    return node;
}

// Moved-from references are null, so a second call finds nothing to hand over. Property entries
// and array slots stay, their kind still Object but with no object behind it.
void YoxiObjectNode::detachOwnedNodes(std::vector<NodeRef>& out) {
    for (auto& child : children) {
        if (child) out.push_back(std::move(child));
    }
    children.clear();
    childIndex_.reset();
    for (auto& entry : properties) {
        if (entry.second.object) out.push_back(std::move(entry.second.object));
    }
    for (auto& slot : elements) {
        if (slot.object) out.push_back(std::move(slot.object));
    }
}

// For a chain A, B, C with only A listed and no other owners, A hands over B and dies at the end
// of its pass, then B hands over C, so destructors do not nest along the chain. A node with other
// owners loses just this reference and keeps its subtree.
void releaseNodesIteratively(std::vector<NodeRef>& pending) {
    while (!pending.empty()) {
        // Taken out first, because detachOwnedNodes() below pushes into this same vector and may
        // move its storage.
        NodeRef node = std::move(pending.back());
        pending.pop_back();
        // When this is the last owner, take over the node's own references
        // first, so its destructor finds nothing left to recurse into.
        if (node && node.use_count() == 1) node->detachOwnedNodes(pending);
    }
}

YoxiObjectNode::YoxiObjectNode() = default;

YoxiObjectNode::~YoxiObjectNode() {
    // First, so that no value ref is turned back into this node from now on.
    unregisterLiveNode(this);
    // A node that was emptied by releaseNodesIteratively() has nothing left to detach here; one
    // dropped directly by its last owner has its subtree taken apart now.
    std::vector<NodeRef> pending;
    detachOwnedNodes(pending);
    releaseNodesIteratively(pending);
}

NodeRef YoxiObjectNode::findChild(const std::u16string& wanted) const {
    return findChildHashed(wanted, nullptr);
}

NodeRef YoxiObjectNode::findChild(const std::u16string& wanted, std::size_t wantedHash) const {
    return findChildHashed(wanted, &wantedHash);
}

NodeRef YoxiObjectNode::findChildHashed(const std::u16string& wanted,
                                        const std::size_t* wantedHash) const {
    if (childIndex_ && childIndex_->coveredChildren() == children.size()) {
        const std::size_t hash = wantedHash != nullptr ? *wantedHash : childNameHash(wanted);
        const std::ptrdiff_t position = childIndex_->find(children, wanted, hash);
        if (position >= 0) return children[static_cast<std::size_t>(position)];
    } else {
        for (const auto& child : children) {
            if (child && child->name == wanted) return child;
        }
    }
    const auto it = properties.find(wanted);
    if (it != properties.end() && it->second.kind == ValueKind::Object) return it->second.object;
    return nullptr;
}

NodeRef YoxiObjectNode::findOrCreateChild(const std::u16string& wanted) {
    // A property of that name holding an Object counts as found, so no child is appended beside
    // it.
    if (NodeRef found = findChildHashed(wanted, nullptr)) return found;
    return createChild(wanted);
}

NodeRef YoxiObjectNode::findOrCreateChild(const std::u16string& wanted, std::size_t wantedHash) {
    if (NodeRef found = findChildHashed(wanted, &wantedHash)) return found;
    return createChild(wanted);
}

NodeRef YoxiObjectNode::createChild(const std::u16string& wanted) {
    NodeRef child = makeObjectNode();
    child->name = wanted;
    // appendChild() does not set the parent. The link is weak because a strong one would form an
    // ownership cycle with `children`.
    child->parent = weak_from_this();
    appendChild(child);
    return child;
}

namespace {

enum class Special {
    None,
    X,
    Y,
    Alpha,
    ScaleX,
    ScaleY,
    Visible,
    Rotation,
    CurrentFrame,
    TotalFrames
};

Special specialOf(const std::u16string& key) {
    if (key == props::kX) return Special::X;
    if (key == props::kY) return Special::Y;
    if (key == props::kAlpha) return Special::Alpha;
    if (key == props::kScaleX) return Special::ScaleX;
    if (key == props::kScaleY) return Special::ScaleY;
    if (key == props::kVisible) return Special::Visible;
    if (key == props::kRotation) return Special::Rotation;
    if (key == props::kCurrentFrame) return Special::CurrentFrame;
    if (key == props::kTotalFrames) return Special::TotalFrames;
    return Special::None;
}

}  // namespace

// A fixed field wins over a map entry of the same name, and a map entry, even an Undefined one,
// wins over a child. A key found nowhere reads as Undefined.
NodeValue YoxiObjectNode::getProperty(const std::u16string& key) const {
    switch (specialOf(key)) {
        case Special::X: return NodeValue::fromNumber(x);
        case Special::Y: return NodeValue::fromNumber(y);
        case Special::Alpha: return NodeValue::fromNumber(alpha);
        case Special::ScaleX: return NodeValue::fromNumber(scaleX);
        case Special::ScaleY: return NodeValue::fromNumber(scaleY);
        case Special::Visible: return NodeValue::fromBoolean(visible);
        case Special::Rotation: return NodeValue::fromNumber(rotation);
        case Special::CurrentFrame: return NodeValue::fromNumber(currentFrame);
        case Special::TotalFrames: return NodeValue::fromNumber(totalFrames);
        case Special::None: break;
    }
    const auto it = properties.find(key);
    if (it != properties.end()) return it->second;
    if (NodeRef child = findChild(key)) return NodeValue::fromObject(std::move(child));
    return NodeValue();
}

void YoxiObjectNode::setProperty(const std::u16string& key, NodeValue value) {
    switch (specialOf(key)) {
        case Special::X: x = toNumber(value); break;
        case Special::Y: y = toNumber(value); break;
        case Special::Alpha: alpha = toNumber(value); break;
        case Special::ScaleX: scaleX = toNumber(value); break;
        case Special::ScaleY: scaleY = toNumber(value); break;
        case Special::Visible: visible = toBoolean(value); break;
        case Special::Rotation: rotation = toNumber(value); break;
        case Special::CurrentFrame:
            currentFrame = truncateToInt32(toNumber(value));
            playsFrames = false;  // the game's frame holds from now on
            break;
        case Special::TotalFrames:  // reads keep reporting the field
        case Special::None: break;
    }
    // The previous value is released only after the new one is in place, and
    // through the iterative release, so replacing the last reference to a
    // deep subtree cannot exhaust the stack.
    NodeValue& slot = properties[key];
    std::vector<NodeRef> released;
    if (slot.object) released.push_back(std::move(slot.object));
    slot = std::move(value);
    releaseNodesIteratively(released);
}

// A missing key gets an Undefined entry, after which hasProperty() is true and getProperty() no
// longer reaches a child of that name.
NodeValue& YoxiObjectNode::propertyEntry(const std::u16string& key) { return properties[key]; }

NodeValue* YoxiObjectNode::findProperty(const std::u16string& key) {
    const auto it = properties.find(key);
    return it == properties.end() ? nullptr : &it->second;
}

const NodeValue* YoxiObjectNode::findProperty(const std::u16string& key) const {
    const auto it = properties.find(key);
    return it == properties.end() ? nullptr : &it->second;
}

bool YoxiObjectNode::hasProperty(const std::u16string& key) const {
    return properties.find(key) != properties.end();
}

void YoxiObjectNode::appendChild(NodeRef child) {
    children.push_back(std::move(child));
    indexLastChild();
}

void YoxiObjectNode::indexLastChild() {
    const std::size_t count = children.size();
    if (count < ChildNameIndex::kMinimumChildren) return;
    try {
        // Only an index that lacks just the new child can be extended: with 40 children it must
        // cover 39, and position 39 is added. Any other state means building it afresh.
        if (childIndex_ && childIndex_->coveredChildren() == count - 1) {
            childIndex_->add(children, count - 1);
        } else {
            childIndex_ = std::make_unique<ChildNameIndex>(children);
        }
    } catch (const std::bad_alloc&) {
        // Without the index the children are searched in order: slower, and
        // just as right.
        childIndex_.reset();
    }
}

void YoxiObjectNode::removeAllChildren() {
    std::vector<NodeRef> released;
    released.swap(children);
    childIndex_.reset();
    releaseNodesIteratively(released);
}

void YoxiObjectNode::removeChildAt(std::size_t index) {
    if (index >= children.size()) return;
    std::vector<NodeRef> released;
    released.push_back(std::move(children[index]));
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
    // Positions after the removed child have moved: index afresh.
    childIndex_.reset();
    if (children.size() >= ChildNameIndex::kMinimumChildren) {
        // If this fails, the index stays null and findChildHashed() scans the list instead.
        try {
            childIndex_ = std::make_unique<ChildNameIndex>(children);
        } catch (const std::bad_alloc&) {
        }
    }
    releaseNodesIteratively(released);
}

// Shrinking from 5 slots to 3 first takes the objects out of slots 3 and 4; growing from 3 to 5
// skips the loop and appends two Undefined values.
void YoxiObjectNode::resizeElements(std::size_t count) {
    std::vector<NodeRef> released;
    for (std::size_t i = count; i < elements.size(); ++i) {
        if (elements[i].object) released.push_back(std::move(elements[i].object));
    }
    elements.resize(count);
    releaseNodesIteratively(released);
}

}  // namespace shim
