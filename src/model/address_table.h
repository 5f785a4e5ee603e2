// An open-addressed table keyed by an address or a number made from one
// (linear probing, Fibonacci hashing, at most half full). Adding and removing
// entries allocates nothing except when the table grows: the live-node
// table's sets and the count of a released tree's nodes are built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace shim {

// `Slot` is default-constructible and has a `std::uintptr_t key` member;
// key 0 marks a free slot, so 0 is never a key.
template <class Slot>
class AddressTable {
public:
    std::size_t size() const { return count_; }

    // Room for `count` entries in all. May throw std::bad_alloc; the table
    // is unchanged then.
    void reserve(std::size_t count) {
        std::size_t capacity = slots_.empty() ? kInitialSlots : slots_.size();
        while (capacity < count * 2) capacity *= 2;
        if (capacity != slots_.size()) rehash(capacity);
    }

    // The entry of `key`, or null.
    const Slot* find(std::uintptr_t key) const {
        if (slots_.empty() || key == 0) return nullptr;
        for (std::size_t at = home(key);; at = next(at)) {
            if (slots_[at].key == key) return &slots_[at];
            if (slots_[at].key == 0) return nullptr;
        }
    }
    Slot* find(std::uintptr_t key) {
        return const_cast<Slot*>(static_cast<const AddressTable&>(*this).find(key));
    }

    // The entry of `key`; a new one (its other members at their defaults)
    // when there was none, which needs room for it (reserve). `added` says
    // which.
    Slot& place(std::uintptr_t key, bool& added) {
        std::size_t at = home(key);
        while (slots_[at].key != 0) {
            if (slots_[at].key == key) {
                added = false;
                return slots_[at];
            }
            at = next(at);
        }
        slots_[at] = Slot{};
        slots_[at].key = key;
        ++count_;
        added = true;
        return slots_[at];
    }

    // Fetches the slot the search for `key` starts at, so that the cache
    // misses of places a few keys ahead overlap (the table must not be empty).
    void prefetch(std::uintptr_t key) const { __builtin_prefetch(&slots_[home(key)], 1); }

    // Removes the entry of `key`, if there is one.
    void erase(std::uintptr_t key) {
        if (slots_.empty() || key == 0) return;
        std::size_t at = home(key);
        while (slots_[at].key != key) {
            if (slots_[at].key == 0) return;
            at = next(at);
        }
        // Backward-shift deletion: later entries of the same probe run move
        // up into the gap, so no lookup ever stops short of them.
        std::size_t gap = at;
        for (std::size_t scan = next(gap); slots_[scan].key != 0; scan = next(scan)) {
            const std::size_t wanted = home(slots_[scan].key);
            // The entry may fill the gap unless its home lies in (gap, scan].
            const bool homeBetween =
                gap <= scan ? (gap < wanted && wanted <= scan) : (gap < wanted || wanted <= scan);
            if (!homeBetween) {
                slots_[gap] = slots_[scan];
                gap = scan;
            }
        }
        slots_[gap] = Slot{};
        --count_;
    }

private:
    static constexpr std::size_t kInitialSlots = 64;

    std::size_t home(std::uintptr_t key) const {
        // Fibonacci hashing; the product's top bits pick the slot.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >>
                                        shift_);
    }
    std::size_t next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }

    void rehash(std::size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        shift_ = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
        for (const Slot& slot : old) {
            if (slot.key == 0) continue;
            std::size_t at = home(slot.key);
            while (slots_[at].key != 0) at = next(at);
            slots_[at] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    unsigned shift_ = 64;
};

}  // namespace shim
