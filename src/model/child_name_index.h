// A name index over a node's child list, so that finding a child by name costs
// the same whether the node has ten children or thousands.
//
// The index holds child positions only, in an open-addressed table keyed by
// the hash of the child's name; a lookup compares the wanted name with the
// child's own name, so the index never keeps a copy of a name and never reads
// one that has gone. Of several children with the same name only the first
// (lowest position) is indexed: the first match wins, as with a search in
// child order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shim {

struct YoxiObjectNode;

// The hash the index files a name under. A caller that looks the same name up
// often (a fast name) computes it once and passes it to find().
std::size_t childNameHash(std::u16string_view name);

class ChildNameIndex {
public:
    // Below this many children a search in order is as fast as the index.
    static constexpr std::size_t kMinimumChildren = 16;

    // Indexes every child of `children` (empty entries are skipped).
    explicit ChildNameIndex(const std::vector<std::shared_ptr<YoxiObjectNode>>& children);

    // Adds the child at `position`, the last of `children`.
    void add(const std::vector<std::shared_ptr<YoxiObjectNode>>& children, std::size_t position);

    // The position of the first child named `wanted`, or -1 when none is.
    // `children` must be the list the index was built over.
    // `wantedHash` is childNameHash(wanted).
    std::ptrdiff_t find(const std::vector<std::shared_ptr<YoxiObjectNode>>& children,
                        const std::u16string& wanted, std::size_t wantedHash) const;

    // Number of children the index covers (the list's size when it was last
    // brought up to date).
    std::size_t coveredChildren() const { return covered_; }

private:
    struct Slot {
        std::uint32_t hashBits = 0;
        std::uint32_t positionPlusOne = 0;  // 0: empty
    };

    void insert(const std::vector<std::shared_ptr<YoxiObjectNode>>& children, std::size_t position);
    // Puts `entry` into the table from slot `at`, `distance` slots past its
    // home, moving on residents nearer their own home.
    void place(Slot entry, std::size_t at, std::size_t distance);
    std::size_t distanceFromHome(std::size_t at, std::uint32_t bits) const;
    void grow();

    std::vector<Slot> slots_;  // size a power of two, at most half full
    std::size_t used_ = 0;
    std::size_t covered_ = 0;
};

}  // namespace shim
