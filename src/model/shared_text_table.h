// Hands out one SharedText per distinct text: a loader that sets the same
// image path on thousands of nodes makes one copy of it instead of one per
// node. A table serves one load (one thread) and may be dropped when the load
// ends: the texts it handed out stay valid with their holders.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "shared_text.h"

namespace shim {

class SharedTextTable {
public:
    SharedTextTable() = default;
    SharedTextTable(const SharedTextTable&) = delete;
    SharedTextTable& operator=(const SharedTextTable&) = delete;

    // The table's text equal to `text` (byte for byte), made on first use.
    // Empty text gives an empty SharedText and is not kept.
    SharedText intern(std::string_view text);

    // Distinct texts held.
    std::size_t size() const { return texts_.size(); }

private:
    // Keys view the text of their own value, which the table keeps alive and
    // which never changes.
    std::unordered_map<std::string_view, SharedText> texts_;
};

}  // namespace shim
