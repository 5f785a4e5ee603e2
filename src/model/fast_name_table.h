// Fast names: UTF-16 property names interned once per process.
//
// A FastName handle is the address of the name's zero-terminated UTF-16
// text, so a game, a debugger or a tool that reads the handle as UTF-16
// units sees the name. Just before the text sit the name's hash (the one
// child-name lookups use, computed once here instead of on every step of a
// path) and the address of the table's own copy of the name, which keeps the
// full length (a name given with a length may hold zero units); the library
// reads both through the handle, without a lookup and without the table's
// lock. Entries are never removed and never move, so a handle stays valid
// until the process exits. Interning may happen on any thread.
#pragma once

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "yoxi_shim.h"

namespace shim {

class FastNameTable {
public:
    // The process's table, created on first use (thread-safe) and kept until
    // the process exits.
    static FastNameTable& instance();

    // The handle of the stored name equal to `text`, storing it first when
    // there is none. Never 0.
    FastName intern(const std::u16string& text);

    // Number of distinct names stored (diagnostics and tests).
    std::size_t size();

private:
    std::mutex mutex_;
    // Key: the name. Value: the block the handle points into, laid out as
    // the key's address followed by the units and a zero unit. Node-based:
    // inserting never moves a stored key.
    std::unordered_map<std::u16string, std::unique_ptr<unsigned char[]>> names_;
};

// Bytes before a handle's text: the name's hash, then the address of the
// stored name.
constexpr std::size_t kFastNameHashBytes = sizeof(std::size_t);
constexpr std::size_t kFastNameHeaderBytes = kFastNameHashBytes + sizeof(const std::u16string*);

// The full text of a handle from intern (no lock; the stored name never
// changes).
inline const std::u16string& fastNameText(FastName name) {
    const std::u16string* stored = nullptr;
    std::memcpy(&stored,
                reinterpret_cast<const unsigned char*>(name) - sizeof(const std::u16string*),
                sizeof stored);
    return *stored;
}

// childNameHash of the handle's text, as computed when it was interned.
inline std::size_t fastNameHash(FastName name) {
    std::size_t hash = 0;
    std::memcpy(&hash, reinterpret_cast<const unsigned char*>(name) - kFastNameHeaderBytes,
                sizeof hash);
    return hash;
}

}  // namespace shim
