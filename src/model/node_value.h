// The value held by a node property or an array slot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace shim {

struct YoxiObjectNode;

enum class ValueKind : std::int32_t { Undefined, Boolean, Number, String, Object };

// All payloads are always present; only the one `kind` names carries meaning.
// Copying shares the object and copies the string.
struct NodeValue {
    ValueKind kind = ValueKind::Undefined;
    bool boolean = false;
    double number = 0.0;
    std::u16string string;
    std::shared_ptr<YoxiObjectNode> object;

    static NodeValue fromBoolean(bool b) {
        NodeValue v;
        v.kind = ValueKind::Boolean;
        v.boolean = b;
        return v;
    }
    static NodeValue fromNumber(double d) {
        NodeValue v;
        v.kind = ValueKind::Number;
        v.number = d;
        return v;
    }
    static NodeValue fromString(std::u16string s) {
        NodeValue v;
        v.kind = ValueKind::String;
        v.string = std::move(s);
        return v;
    }
    static NodeValue fromObject(std::shared_ptr<YoxiObjectNode> node) {
        NodeValue v;
        v.kind = ValueKind::Object;
        v.object = std::move(node);
        return v;
    }
};

}  // namespace shim
