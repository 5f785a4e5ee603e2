// Typed reads and writes of one property of the node a value path names.
//
// Reads never change the tree: they return kValueOk, or kValueNotRead when the
// path resolved to nothing, no sub-name was given or the result pointer is
// null (the result is then left untouched). Writes create the path's missing
// nodes, then store the value with setProperty (so special names also move,
// scale, fade, hide or change the frame of the node) and report whether it
// was stored.
#pragma once

#include <cstdint>
#include <string>

#include "node_value.h"
#include "yoxi_shim.h"

namespace shim {

constexpr std::int32_t kValueOk = YOXI_VALUE_OK;
constexpr std::int32_t kValueNotRead = YOXI_VALUE_NOT_READ;
constexpr std::int32_t kValueNoTypeResult = YOXI_VALUE_NO_TYPE_RESULT;

// Type codes of YoxiValueGetTypeRS (shared with the call values).
enum class ValueTypeCode : std::int32_t {
    Undefined = YOXI_TYPE_UNDEFINED,
    Boolean = YOXI_TYPE_BOOLEAN,
    Number = YOXI_TYPE_NUMBER,
    Utf16String = YOXI_TYPE_STRING_UTF16,
    Array = YOXI_TYPE_ARRAY,
    Object = YOXI_TYPE_OBJECT,
};

ValueTypeCode typeCodeOf(const NodeValue& value);

// The integer forms of a number: toward zero; S32 gives -2147483648 for NaN
// and out-of-range values; U32 is the low 32 bits of the 64-bit truncation
// (so -1 gives 4294967295 and 2^32 gives 0).
std::int32_t numberToS32(double d);
std::uint32_t numberToU32(double d);

// Copies text into a caller's buffer of `size` units: n = min(length, size-1)
// units and a terminating zero when the buffer is not null and size > 0.
// Returns n, the length to report (size - 1 for a size of 0 or less).
// Defined for char and char16_t; the buffer is written bytewise, so it may be
// of any 16-bit unit type for char16_t.
template <class Unit>
std::int32_t copyToBuffer(const Unit* text, std::size_t length, std::int32_t size, void* buffer);

std::int32_t valueGetType(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                          std::int32_t* type);
std::int32_t valueGetF64(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                         double* result);
std::int32_t valueGetF32(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                         float* result);
std::int32_t valueGetS32(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                         std::int32_t* result);
std::int32_t valueGetU32(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                         std::uint32_t* result);
std::int32_t valueGetBoolean(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                             std::int32_t* result);
std::int32_t valueGetArrayLength(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                                 std::int32_t* result);
std::int32_t valueGetStringUtf16(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                                 std::int32_t size, std::uint16_t* buffer, std::int32_t* length);
std::int32_t valueGetStringUtf8(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                                std::int32_t size, char* buffer, std::int32_t* length);
std::int32_t valueGetUserData(const YoxiValuePath* path, void** result);

bool valueSet(const YoxiValuePath* path, FastName name, const char* nameUtf8, NodeValue value);
bool valueSetStringUtf8(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                        const char* text, std::int32_t length);
bool valueSetStringUtf16(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                         const std::uint16_t* text, std::int32_t length);
// A ref of 0 stores Undefined; a ref to a node that no longer exists stores
// nothing and gives false.
bool valueSetRef(const YoxiValuePath* path, FastName name, const char* nameUtf8, YoxiValueRef ref);
bool valueSetUserData(const YoxiValuePath* path, void* value);

}  // namespace shim
