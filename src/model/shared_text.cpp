/*
 * Stores empty text as a null pointer and other text as a fresh shared copy, so assigning never
 * alters what other holders read.
 */
#include "shared_text.h"

#include <ostream>

namespace shim {

const std::string& SharedText::emptyText() {
    static const std::string empty;
    return empty;
}

SharedText& SharedText::assign(std::string_view text) {
    if (text.empty()) {
        text_.reset();
    } else {
        text_ = std::make_shared<const std::string>(text);
    }
    return *this;
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.str(); }

}  // namespace shim
