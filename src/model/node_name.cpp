/*
 * Switches a name between a heap copy of its own and text held elsewhere. Both ways of setting it
 * go through release(), which frees the old units only if this name owns them.
 */
#include "node_name.h"

#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "utf.h"

namespace shim {

NodeName& NodeName::operator=(std::u16string_view text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("node name too long");
    }
    // The copy is made before the old text goes: `text` may be this name's own.
    char16_t* copy = nullptr;
    if (!text.empty()) {
        copy = new char16_t[text.size()];
        std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
    }
    // Nothing from here on can throw, so a failed allocation above leaves the old name whole.
    release();
    units_ = copy != nullptr ? copy : u"";
    size_ = static_cast<std::uint32_t>(text.size());
    owned_ = copy != nullptr;
    return *this;
}

void NodeName::refer(const char16_t* units, std::uint32_t size) noexcept {
    release();
    // Empty text never keeps the caller's pointer.
    units_ = size != 0 ? units : u"";
    size_ = size;
    owned_ = false;
}

void NodeName::release() noexcept {
    if (owned_) delete[] units_;
    units_ = u"";
    size_ = 0;
    owned_ = false;
}

std::ostream& operator<<(std::ostream& out, const NodeName& name) {
    return out << utf16ToUtf8(name.data(), name.size());
}

}  // namespace shim
