// What a scene-data writer makes of one record.
#pragma once

#include <string>

namespace shim {

// A line without its line end, or the reason it cannot be written.
struct WrittenLine {
    std::string text;
    std::string refusal;  // empty when written
    bool ok() const { return refusal.empty(); }
};

}  // namespace shim
