#include "value_path.h"

#include <cstring>
#include <vector>

#include "fast_name_table.h"
#include "live_nodes.h"
#include "live_players.h"
#include "player_record.h"
#include "property_names.h"
#include "utf.h"

namespace shim {

namespace {

// The records between a path and its top, collected leaf first. Short chains
// (all real ones) stay on the stack.
class StepList {
public:
    void push(const YoxiValuePath* step) {
        if (count_ < kInline) {
            inline_[count_] = step;
        } else {
            overflow_.push_back(step);
        }
        ++count_;
    }
    std::size_t size() const { return count_; }
    const YoxiValuePath* operator[](std::size_t i) const {
        return i < kInline ? inline_[i] : overflow_[i - kInline];
    }

private:
    static constexpr std::size_t kInline = 16;
    const YoxiValuePath* inline_[kInline];
    std::vector<const YoxiValuePath*> overflow_;
    std::size_t count_ = 0;
};

// The node of a record that has no parent step to follow: a usable FromRef
// names its object, anything else the player's root.
NodeRef resolveTop(const YoxiValuePath& top) {
    if (static_cast<PathKind>(top.kind) == PathKind::FromRef && top.parentPath == nullptr &&
        top.ref != nullptr) {
        return nodeOfRef(top.ref);
    }
    // The handle lives in the game's memory: a destroyed player's path
    // resolves to nothing.
    YoxiPlayer* player = top.player;
    if (!isLivePlayer(player)) return nullptr;
    return player->root;
}

NodeRef resolveArrayStep(const NodeRef& parent, std::int32_t index, bool create) {
    if (index < 0) return nullptr;
    const auto slotIndex = static_cast<std::size_t>(index);
    if (slotIndex < parent->elements.size()) {
        const NodeValue& slot = parent->elements[slotIndex];
        if (slot.kind == ValueKind::Object && slot.object) return slot.object;
        if (!create) return nullptr;
    } else {
        if (!create) return nullptr;
        parent->isArray = true;
        parent->resizeElements(slotIndex + 1);
    }
    // An object goes into the slot, replacing whatever was there.
    NodeRef made = makeObjectNode();
    made->parent = parent;
    parent->elements[slotIndex] = NodeValue::fromObject(made);
    return made;
}

// One step down from the parent's node.
NodeRef resolveStep(const YoxiValuePath& step, const NodeRef& parent, bool create) {
    switch (static_cast<PathKind>(step.kind)) {
        case PathKind::FromRef:
            // The parent only had to resolve.
            return step.ref != nullptr ? nodeOfRef(step.ref) : nullptr;
        case PathKind::ArrayIndex: return resolveArrayStep(parent, step.arrayIndex, create);
        case PathKind::Name: {
            if (step.name == nullptr) return nullptr;
            const std::u16string& name = fastNameText(step.name);
            const std::size_t hash = fastNameHash(step.name);
            return create ? parent->findOrCreateChild(name, hash) : parent->findChild(name, hash);
        }
        case PathKind::Root: break;
    }
    return nullptr;
}

YoxiValuePath pathRecord(YoxiPlayer* player, const YoxiValuePath* parent, FastName name,
                         YoxiValueRef ref, std::int32_t arrayIndex, PathKind kind) {
    YoxiValuePath record;
    record.player = player;
    record.parentPath = parent;
    record.name = name;
    record.ref = ref;
    record.arrayIndex = arrayIndex;
    record.kind = static_cast<std::int32_t>(kind);
    return record;
}

}  // namespace

NodeRef nodeOfRef(YoxiValueRef ref) { return liveNodeFromAddress(ref); }

NodeRef resolveValuePath(const YoxiValuePath* path, bool create) {
    if (path == nullptr) return nullptr;
    // Walk up to the record without a parent step, without recursion and at
    // most kMaxPathDepth records far: a chain that loops back on itself
    // resolves to nothing.
    StepList steps;
    const YoxiValuePath* top = path;
    while (static_cast<PathKind>(top->kind) != PathKind::Root && top->parentPath != nullptr) {
        if (steps.size() == kMaxPathDepth) return nullptr;
        steps.push(top);
        top = top->parentPath;
    }
    // Then down again, one step at a time, from the top's node.
    NodeRef node = resolveTop(*top);
    for (std::size_t i = steps.size(); i-- > 0 && node;) {
        node = resolveStep(*steps[i], node, create);
    }
    return node;
}

ResolvedTarget resolveTarget(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                             bool create) {
    ResolvedTarget target;
    target.node = resolveValuePath(path, create);
    if (!target.node) return target;
    if (name != nullptr) {
        target.propertyName = fastNameText(name);
        target.hasName = true;
    } else if (nameUtf8 != nullptr) {
        target.propertyName = utf8ToUtf16(nameUtf8, std::strlen(nameUtf8));
        target.hasName = true;
    }
    return target;
}

void makeNamePath(YoxiValuePath& result, const YoxiValuePath& parent, FastName name) {
    result = pathRecord(parent.player, &parent, name, nullptr, -1, PathKind::Name);
}

void makeArrayPath(YoxiValuePath& result, const YoxiValuePath& parent, std::int32_t index) {
    result = pathRecord(parent.player, &parent, nullptr, nullptr, index, PathKind::ArrayIndex);
}

void makeRefPath(YoxiValuePath& result, YoxiPlayer* player, YoxiValueRef ref) {
    result = pathRecord(player, nullptr, nullptr, ref, -1, PathKind::FromRef);
}

YoxiValuePath* playerRootPath(YoxiPlayer* player) {
    if (player == nullptr) return nullptr;
    if (!player->rootPath) {
        player->rootPath = std::make_unique<YoxiValuePath>(
            pathRecord(player, nullptr, nullptr, nullptr, 0, PathKind::Root));
    }
    return player->rootPath.get();
}

YoxiValuePath* playerCallbackResultPath(YoxiPlayer* player) {
    if (player == nullptr) return nullptr;
    if (player->callbackResultPath) return player->callbackResultPath.get();
    if (!player->root) return nullptr;
    NodeRef node = makeObjectNode();
    node->name = props::kCallbackResult;
    auto record = std::make_unique<YoxiValuePath>(
        pathRecord(player, nullptr, nullptr, refOf(node.get()), 0, PathKind::FromRef));
    // The root's property owns the node as the movie sees it; the player
    // holds it as well, so the path stays valid if the game overwrites that
    // property.
    player->root->propertyEntry(props::kCallbackResult) = NodeValue::fromObject(node);
    player->callbackResultNode = std::move(node);
    player->callbackResultPath = std::move(record);
    return player->callbackResultPath.get();
}

YoxiValueRef createArrayRef(YoxiPlayer* player, std::int32_t count) {
    if (player == nullptr || !player->root) return nullptr;
    NodeRef node = makeObjectNode();
    node->isArray = true;
    node->resizeElements(count < 1 ? 0 : static_cast<std::size_t>(count));
    player->root->appendChild(node);
    return refOf(node.get());
}

YoxiValueRef createEmptyObjectRef(YoxiPlayer* player) {
    if (player == nullptr || !player->root) return nullptr;
    NodeRef node = makeObjectNode();
    player->root->appendChild(node);
    return refOf(node.get());
}

bool isRefSameObjectAsPath(YoxiValueRef ref, const YoxiValuePath* path, FastName name,
                           const char* nameUtf8) {
    const ResolvedTarget target = resolveTarget(path, name, nameUtf8, false);
    if (target.hasName) {
        const NodeValue value = target.node->getProperty(target.propertyName);
        return value.kind == ValueKind::Object && refOf(value.object.get()) == ref;
    }
    // Without a sub-name the path's own node is compared (the target's node
    // is that node, or empty): 0 and a path to nothing are the same.
    return refOf(target.node.get()) == ref;
}

}  // namespace shim
