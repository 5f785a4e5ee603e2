#include "shared_text_table.h"

namespace shim {

SharedText SharedTextTable::intern(std::string_view text) {
    if (text.empty()) return SharedText();
    const auto found = texts_.find(text);
    if (found != texts_.end()) return found->second;
    SharedText made(text);
    const std::string_view key = made.str();  // the heap copy: it never moves
    texts_.emplace(key, made);
    return made;
}

}  // namespace shim
