#include "fast_name_table.h"

#include "child_name_index.h"

namespace shim {

FastNameTable& FastNameTable::instance() {
    // Never destroyed, so handles stay readable even from code that runs
    // during process teardown; the process's exit returns the memory.
    static FastNameTable* table = new FastNameTable();
    return *table;
}

FastName FastNameTable::intern(const std::u16string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = names_.find(text);
    if (it == names_.end()) {
        const std::size_t textBytes = (text.size() + 1) * sizeof(char16_t);
        // An array of unsigned char from new[] is aligned for any object that
        // fits in it, so the address at its start and the units after it are
        // both aligned.
        std::unique_ptr<unsigned char[]> block(new unsigned char[kFastNameHeaderBytes + textBytes]);
        std::memcpy(block.get() + kFastNameHeaderBytes, text.c_str(), textBytes);
        const std::size_t hash = childNameHash(text);
        std::memcpy(block.get(), &hash, kFastNameHashBytes);
        it = names_.emplace(text, std::move(block)).first;
        const std::u16string* stored = &it->first;
        std::memcpy(it->second.get() + kFastNameHashBytes, &stored, sizeof stored);
    }
    return reinterpret_cast<FastName>(it->second.get() + kFastNameHeaderBytes);
}

std::size_t FastNameTable::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_.size();
}

}  // namespace shim
