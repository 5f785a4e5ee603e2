/*
 * Getters and setters for one property of the node a value path leads to. Named reads share
 * readValue, which resolves the path without creating nodes and yields a NodeValue; the getter
 * then converts it and writes the result. Named writes resolve with creation switched on and pass
 * the value to setProperty. User data sits on the node itself, so its two functions resolve just
 * the path and take no name.
 */
#include "typed_access.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "discovery_record.h"
#include "object_node.h"
#include "text_arguments.h"
#include "utf.h"
#include "value_conversions.h"
#include "value_path.h"

namespace shim {

// An Object value whose reference is empty still reports Object: isArray is looked at only after
// the reference has been tested.
ValueTypeCode typeCodeOf(const NodeValue& value) {
    switch (value.kind) {
        case ValueKind::Undefined: return ValueTypeCode::Undefined;
        case ValueKind::Boolean: return ValueTypeCode::Boolean;
        case ValueKind::Number: return ValueTypeCode::Number;
        case ValueKind::String: return ValueTypeCode::Utf16String;
        case ValueKind::Object:
            return value.object && value.object->isArray ? ValueTypeCode::Array
                                                         : ValueTypeCode::Object;
    }
    return ValueTypeCode::Undefined;
}

std::int32_t numberToS32(double d) { return truncateToInt32(d); }

// Going through the unsigned 64-bit type makes the narrowing wrap modulo 2^32: 4294967301 gives 5.
// NaN and values beyond 64 bits truncate to the smallest int64, whose low half is zero, so they
// give 0.
std::uint32_t numberToU32(double d) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(truncateToInt64(d)));
}

template <class Unit>
std::int32_t copyToBuffer(const Unit* text, std::size_t length, std::int32_t size, void* buffer) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // Capped before the cast, since a longer text would not fit the signed count that is returned.
    const auto available =
        static_cast<std::int32_t>(std::min<std::size_t>(length, static_cast<std::size_t>(kMax)));
    // size - 1, kept in range for the smallest size.
    const std::int32_t room = size > kMin ? size - 1 : kMin;
    // With 5 units of text and a size of 4, room is 3: three units and the zero are written and 3
    // is returned. A size of 0 gives -1.
    const std::int32_t n = std::min(available, room);
    // A size above 0 keeps n between 0 and size - 1, so the casts to size_t cannot wrap and the
    // zero still fits. A null buffer skips only the copying; n is returned all the same.
    if (buffer != nullptr && size > 0) {
        auto* out = static_cast<unsigned char*>(buffer);
        const Unit zero{};
        std::memcpy(out, text, static_cast<std::size_t>(n) * sizeof(Unit));
        std::memcpy(out + static_cast<std::size_t>(n) * sizeof(Unit), &zero, sizeof(Unit));
    }
    return n;
}

// The template's body is in this source file, so other sources can link only to the unit types
// instantiated here. A new unit type needs its own line.
template std::int32_t copyToBuffer<char16_t>(const char16_t*, std::size_t, std::int32_t, void*);
template std::int32_t copyToBuffer<char>(const char*, std::size_t, std::int32_t, void*);

namespace {

// The common read step: the value of the named property of the path's node,
// or false when there is no node or no sub-name.
bool readValue(const YoxiValuePath* path, FastName name, const char* nameUtf8, NodeValue& out) {
    // Passing false keeps a read from adding nodes to the tree.
    const ResolvedTarget target = resolveTarget(path, name, nameUtf8, false);
    if (!target.hasName) {
        if (discoveryOn()) noteMissingRead(path, name, nameUtf8);
        return false;
    }
    out = target.node->getProperty(target.propertyName);
    // An Undefined value is noted when discovery is on but still counts as read. A numeric getter
    // therefore reports kValueOk with 0 for it, while an unresolved path gives kValueNotRead.
    if (out.kind == ValueKind::Undefined && discoveryOn()) noteMissingRead(path, name, nameUtf8);
    return true;
}

template <class Result, class Convert>
std::int32_t readAs(const YoxiValuePath* path, FastName name, const char* nameUtf8, Result* result,
                    Convert convert) {
    // Tested before the path is resolved, so a call without a result pointer does no lookup and
    // notes no missing read.
    if (result == nullptr) return kValueNotRead;
    NodeValue value;
    if (!readValue(path, name, nameUtf8, value)) return kValueNotRead;
    *result = convert(value);
    return kValueOk;
}

}  // namespace

std::int32_t valueGetType(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                          std::int32_t* type) {
    // A missing result pointer has its own code here, unlike in the other getters.
    if (type == nullptr) return kValueNoTypeResult;
    *type = static_cast<std::int32_t>(ValueTypeCode::Undefined);  // stays when nothing is read
    NodeValue value;
    if (!readValue(path, name, nameUtf8, value)) return kValueNotRead;
    *type = static_cast<std::int32_t>(typeCodeOf(value));
    return kValueOk;
}

std::int32_t valueGetF64(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                         double* result) {
    return readAs(path, name, nameUtf8, result, [](const NodeValue& v) { return toNumber(v); });
}

std::int32_t valueGetF32(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                         float* result) {
    return readAs(path, name, nameUtf8, result,
                  [](const NodeValue& v) { return static_cast<float>(toNumber(v)); });
}

// Text is parsed as a double first and truncated afterwards, so "12.7" gives 12.
std::int32_t valueGetS32(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                         std::int32_t* result) {
    return readAs(path, name, nameUtf8, result,
                  [](const NodeValue& v) { return numberToS32(toNumber(v)); });
}

std::int32_t valueGetU32(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                         std::uint32_t* result) {
    return readAs(path, name, nameUtf8, result,
                  [](const NodeValue& v) { return numberToU32(toNumber(v)); });
}

// Text counts by being non-empty, not by what it says: "false" and "0" both give 1.
std::int32_t valueGetBoolean(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                             std::int32_t* result) {
    return readAs(path, name, nameUtf8, result,
                  [](const NodeValue& v) { return toBoolean(v) ? 1 : 0; });
}

// A value that is not an object, text included, is a successful read with length 0.
std::int32_t valueGetArrayLength(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                                 std::int32_t* result) {
    return readAs(path, name, nameUtf8, result, [](const NodeValue& v) -> std::int32_t {
        // Any object's slot count, whether or not it is marked as an array.
        if (v.kind != ValueKind::Object || !v.object) return 0;
        return static_cast<std::int32_t>(std::min<std::size_t>(
            v.object->elements.size(), std::numeric_limits<std::int32_t>::max()));
    });
}

// The reported length leaves out the terminating zero and is limited by size even when buffer is
// null. To learn the full length, a caller must pass a size larger than the text.
std::int32_t valueGetStringUtf16(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                                 std::int32_t size, std::uint16_t* buffer, std::int32_t* length) {
    NodeValue value;
    if (!readValue(path, name, nameUtf8, value)) return kValueNotRead;
    const std::u16string text = toDisplayString(value);
    const std::int32_t n = copyToBuffer<char16_t>(text.data(), text.size(), size, buffer);
    if (length != nullptr) *length = n;
    return kValueOk;
}

std::int32_t valueGetStringUtf8(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                                std::int32_t size, char* buffer, std::int32_t* length) {
    NodeValue value;
    if (!readValue(path, name, nameUtf8, value)) return kValueNotRead;
    // Cut by bytes: the text may end inside a multi-byte sequence.
    const std::string text = utf16ToUtf8(toDisplayString(value));
    // Size and the reported length count bytes here, not characters: a two-byte character with a
    // size of 2 leaves one byte and the zero.
    const std::int32_t n = copyToBuffer<char>(text.data(), text.size(), size, buffer);
    if (length != nullptr) *length = n;
    return kValueOk;
}

std::int32_t valueGetUserData(const YoxiValuePath* path, void** result) {
    const NodeRef node = resolveValuePath(path, false);
    if (!node || result == nullptr) return kValueNotRead;
    *result = reinterpret_cast<void*>(static_cast<std::uintptr_t>(node->userData));
    return kValueOk;
}

bool valueSet(const YoxiValuePath* path, FastName name, const char* nameUtf8, NodeValue value) {
    const ResolvedTarget target = resolveTarget(path, name, nameUtf8, true);
    if (!target.hasName) return false;  // the path's nodes stay
    target.node->setProperty(target.propertyName, std::move(value));
    return true;
}

// The path is resolved before text is checked, so a null text stores nothing but the nodes created
// on the way remain.
bool valueSetStringUtf8(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                        const char* text, std::int32_t length) {
    const ResolvedTarget target = resolveTarget(path, name, nameUtf8, true);
    if (!target.hasName || text == nullptr) return false;
    target.node->setProperty(target.propertyName,
                             NodeValue::fromString(textFromUtf8Bytes(text, length)));
    return true;
}

bool valueSetStringUtf16(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                         const std::uint16_t* text, std::int32_t length) {
    const ResolvedTarget target = resolveTarget(path, name, nameUtf8, true);
    if (!target.hasName || text == nullptr) return false;
    target.node->setProperty(target.propertyName,
                             NodeValue::fromString(textFromUtf16Units(text, length)));
    return true;
}

bool valueSetRef(const YoxiValuePath* path, FastName name, const char* nameUtf8, YoxiValueRef ref) {
    const ResolvedTarget target = resolveTarget(path, name, nameUtf8, true);
    if (!target.hasName) return false;
    if (ref == nullptr) {
        target.node->setProperty(target.propertyName, NodeValue());
        return true;
    }
    // The node stays where it is and is now also held by the property.
    NodeRef node = nodeOfRef(ref);
    if (!node) return false;  // a stale ref: nothing is stored
    // The ref may name an ancestor of the target, which makes an ownership cycle; releaseTree is
    // what frees such cycles.
    target.node->setProperty(target.propertyName, NodeValue::fromObject(std::move(node)));
    return true;
}

// Only the address is kept, widened to 64 bits; valueGetUserData narrows it back to pointer width.
// Null is stored as 0 and reads back as null.
bool valueSetUserData(const YoxiValuePath* path, void* value) {
    const NodeRef node = resolveValuePath(path, true);
    if (!node) return false;
    node->userData = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value));
    return true;
}

}  // namespace shim
