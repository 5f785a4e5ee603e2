#include "fast_name_table.h"

namespace shim {

FastNameTable& FastNameTable::instance() {
    // Never destroyed, so handles stay readable even from code that runs
    // during process teardown; the process's exit returns the memory.
    static FastNameTable* table = new FastNameTable();
    return *table;
}

FastName FastNameTable::intern(const std::u16string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = names_.insert(text).first;
    return reinterpret_cast<FastName>(&*it);
}

std::size_t FastNameTable::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_.size();
}

}  // namespace shim
