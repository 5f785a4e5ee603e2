#include "child_name_index.h"

#include <functional>
#include <utility>

#include "object_node.h"

namespace shim {

std::size_t childNameHash(std::u16string_view name) {
    return std::hash<std::u16string_view>()(name);
}

namespace {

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

// The table is kept in "Robin Hood" order: along a probe sequence, no entry
// sits further from its home slot (hash bits & mask) than the entry it was
// placed after would allow. An entry being placed takes the slot of a
// resident that is closer to its own home, and that resident moves on. Every
// name then lies within a few slots of its home, however the names of a child
// list happen to cluster, and a search can stop at the first resident closer
// to home than the searched name would be.
std::size_t ChildNameIndex::distanceFromHome(std::size_t at, std::uint32_t bits) const {
    return (at - (bits & (slots_.size() - 1))) & (slots_.size() - 1);
}

void ChildNameIndex::place(Slot entry, std::size_t at, std::size_t distance) {
    const std::size_t mask = slots_.size() - 1;
    for (;; at = (at + 1) & mask, ++distance) {
        Slot& slot = slots_[at];
        if (slot.positionPlusOne == 0) {
            slot = entry;
            ++used_;
            return;
        }
        const std::size_t residentDistance = distanceFromHome(at, slot.hashBits);
        if (residentDistance < distance) {
            std::swap(entry, slot);
            distance = residentDistance;
        }
    }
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
        place(slot, slot.hashBits & mask, 0);
    }
}

void ChildNameIndex::insert(const std::vector<std::shared_ptr<YoxiObjectNode>>& children,
                            std::size_t position) {
    const YoxiObjectNode* child = children[position].get();
    if (child == nullptr) return;
    const std::uint32_t bits = slotBits(childNameHash(child->name));
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = bits & mask;
    std::size_t distance = 0;
    // An earlier child of the same name keeps its place; it can only lie
    // before the first resident that is closer to its home than this name.
    for (;; at = (at + 1) & mask, ++distance) {
        const Slot& slot = slots_[at];
        if (slot.positionPlusOne == 0 || distanceFromHome(at, slot.hashBits) < distance) break;
        if (slot.hashBits != bits) continue;
        const YoxiObjectNode* earlier = children[slot.positionPlusOne - 1].get();
        if (earlier != nullptr && earlier->name == child->name) return;
    }
    Slot entry;
    entry.hashBits = bits;
    entry.positionPlusOne = static_cast<std::uint32_t>(position + 1);
    place(entry, at, distance);
}

std::ptrdiff_t ChildNameIndex::find(const std::vector<std::shared_ptr<YoxiObjectNode>>& children,
                                    const std::u16string& wanted, std::size_t wantedHash) const {
    const std::uint32_t bits = slotBits(wantedHash);
    const std::size_t mask = slots_.size() - 1;
    std::size_t distance = 0;
    for (std::size_t at = bits & mask;; at = (at + 1) & mask, ++distance) {
        const Slot& slot = slots_[at];
        if (slot.positionPlusOne == 0) return -1;
        if (slot.hashBits != bits) {
            if (distanceFromHome(at, slot.hashBits) < distance) return -1;
            continue;
        }
        const std::size_t position = slot.positionPlusOne - 1;
        const YoxiObjectNode* child = children[position].get();
        if (child != nullptr && child->name == wanted) return static_cast<std::ptrdiff_t>(position);
    }
}

}  // namespace shim
