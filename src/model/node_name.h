// A node's name: UTF-16 text the game finds the node by.
//
// Most nodes come from a bundle load, thousands at a time, and are never
// renamed. Their names sit in the heap block the load made the node in (the
// block lives at least as long as the node, node_arena.h), so naming such a
// node costs no heap block of its own. Every other name, and any name set
// later, is a copy the name owns. Which of the two a name is cannot be seen:
// reads give the same text either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace shim {

class NodeName {
public:
    NodeName() = default;
    NodeName(const NodeName&) = delete;
    NodeName& operator=(const NodeName&) = delete;
    ~NodeName() { release(); }

    // Sets a copy of its own of `text` (none for empty text). May throw
    // std::bad_alloc, or std::length_error for text of 2^32 units or more;
    // the name is then unchanged.
    NodeName& operator=(std::u16string_view text);

    // Sets text held elsewhere, which must stay unchanged for as long as
    // this name refers to it (a bundle node's name in the node's own block);
    // `size` is below 2^32.
    void refer(const char16_t* units, std::uint32_t size) noexcept;

    std::u16string_view view() const noexcept { return std::u16string_view(units_, size_); }
    operator std::u16string_view() const noexcept { return view(); }  // NOLINT: reads as text
    std::u16string str() const { return std::u16string(view()); }
    const char16_t* data() const noexcept { return units_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    friend bool operator==(const NodeName& a, const NodeName& b) { return a.view() == b.view(); }
    friend bool operator!=(const NodeName& a, const NodeName& b) { return !(a == b); }
    friend bool operator==(const NodeName& a, std::u16string_view b) { return a.view() == b; }
    friend bool operator!=(const NodeName& a, std::u16string_view b) { return !(a == b); }
    friend bool operator==(std::u16string_view a, const NodeName& b) { return b == a; }
    friend bool operator!=(std::u16string_view a, const NodeName& b) { return !(b == a); }

private:
    void release() noexcept;

    const char16_t* units_ = u"";
    std::uint32_t size_ = 0;
    bool owned_ = false;  // units_ is a heap copy of this name's own
};

// The name as UTF-8, for logs and test messages.
std::ostream& operator<<(std::ostream& out, const NodeName& name);

}  // namespace shim
