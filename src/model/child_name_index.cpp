#include "child_name_index.h"

#include <functional>

#include "object_node.h"

namespace shim {

std::size_t childNameHash(const std::u16string& name) { return std::hash<std::u16string>()(name); }

namespace {

std::size_t hashOf(const std::u16string& name) { return childNameHash(name); }

std::uint32_t slotBits(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32 ^ hash); }

}  // namespace

ChildNameIndex::ChildNameIndex(const std::vector<std::shared_ptr<YoxiObjectNode>>& children) {
    std::size_t capacity = 32;
    while (capacity < children.size() * 2) capacity *= 2;
    slots_.resize(capacity);
    for (std::size_t i = 0; i < children.size(); ++i) insert(children, i);
    covered_ = children.size();
}

void ChildNameIndex::add(const std::vector<std::shared_ptr<YoxiObjectNode>>& children,
                         std::size_t position) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    insert(children, position);
    covered_ = position + 1;
}

void ChildNameIndex::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.size() * 2);
    used_ = 0;
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.positionPlusOne == 0) continue;
        // Entries are unique by name already: place them without comparing,
        // and by their stored hash bits, without reading the names again.
        std::size_t at = slot.hashBits & mask;
        while (slots_[at].positionPlusOne != 0) at = (at + 1) & mask;
        slots_[at] = slot;
        ++used_;
    }
}

void ChildNameIndex::insert(const std::vector<std::shared_ptr<YoxiObjectNode>>& children,
                            std::size_t position) {
    const YoxiObjectNode* child = children[position].get();
    if (child == nullptr) return;
    const std::uint32_t bits = slotBits(hashOf(child->name));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = bits & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.positionPlusOne == 0) {
            slot.hashBits = bits;
            slot.positionPlusOne = static_cast<std::uint32_t>(position + 1);
            ++used_;
            return;
        }
        // An earlier child of the same name keeps its place.
        const YoxiObjectNode* earlier = children[slot.positionPlusOne - 1].get();
        if (slot.hashBits == bits && earlier != nullptr && earlier->name == child->name) return;
    }
}

std::ptrdiff_t ChildNameIndex::find(const std::vector<std::shared_ptr<YoxiObjectNode>>& children,
                                    const std::u16string& wanted, std::size_t wantedHash) const {
    const std::uint32_t bits = slotBits(wantedHash);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = bits & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.positionPlusOne == 0) return -1;
        if (slot.hashBits != bits) continue;
        const std::size_t position = slot.positionPlusOne - 1;
        const YoxiObjectNode* child = children[position].get();
        if (child != nullptr && child->name == wanted) return static_cast<std::ptrdiff_t>(position);
    }
}

}  // namespace shim
