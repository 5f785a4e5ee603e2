// Fast names: UTF-16 property names interned once per process.
//
// A FastName handle is the address of the interned string itself, so reading
// its text needs neither a lookup nor the table's lock. Entries are never
// removed and a stored string never moves, so a handle stays valid until the
// process exits. Interning may happen on any thread.
#pragma once

#include <mutex>
#include <string>
#include <unordered_set>

#include "yoxi_shim.h"

namespace shim {

class FastNameTable {
public:
    // The process's table, created on first use (thread-safe) and kept until
    // the process exits.
    static FastNameTable& instance();

    // The handle of the stored string equal to `text`, storing a copy first
    // when there is none. Never 0.
    FastName intern(const std::u16string& text);

    // Number of distinct names stored (diagnostics and tests).
    std::size_t size();

private:
    std::mutex mutex_;
    // Node-based: inserting never moves a stored string.
    std::unordered_set<std::u16string> names_;
};

// The text of a handle from intern (no lock; the string never changes).
inline const std::u16string& fastNameText(FastName name) {
    return *reinterpret_cast<const std::u16string*>(name);
}

}  // namespace shim
