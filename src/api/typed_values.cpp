// Exported entry points: typed value access.
#include "boundary.h"
#include "node_value.h"
#include "typed_access.h"
#include "yoxi_shim.h"

using namespace shim;

extern "C" {

// The getters here pass their arguments unchanged to a typed_access helper and return its code as
// it is. guarded() adds one more way out: if the helper throws, the caller gets kValueNotRead, and
// the output may or may not have been written by then.
YOXI_API int32_t YoxiValueGetTypeRS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                    int32_t* type) {
    return guarded<int32_t>(kValueNotRead,
                            [&] { return valueGetType(path, name, nameUTF8, type); });
}

YOXI_API int32_t YoxiValueGetF64RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   double* result) {
    return guarded<int32_t>(kValueNotRead,
                            [&] { return valueGetF64(path, name, nameUTF8, result); });
}

YOXI_API int32_t YoxiValueGetF32RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   float* result) {
    return guarded<int32_t>(kValueNotRead,
                            [&] { return valueGetF32(path, name, nameUTF8, result); });
}

// Conversion to a 32-bit integer is left wholly to valueGetS32; nothing is clamped or rounded at
// this level.
YOXI_API int32_t YoxiValueGetS32RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   int32_t* result) {
    return guarded<int32_t>(kValueNotRead,
                            [&] { return valueGetS32(path, name, nameUTF8, result); });
}

YOXI_API int32_t YoxiValueGetU32RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   uint32_t* result) {
    return guarded<int32_t>(kValueNotRead,
                            [&] { return valueGetU32(path, name, nameUTF8, result); });
}

// The boolean leaves through result as an int32_t, while the return value is the code of the read.
// Check the code first, because a 0 in *result alone does not show that a value was read.
YOXI_API int32_t YoxiValueGetBooleanRS(const YoxiValuePath* path, FastName name,
                                       const char* nameUTF8, int32_t* result) {
    return guarded<int32_t>(kValueNotRead,
                            [&] { return valueGetBoolean(path, name, nameUTF8, result); });
}

YOXI_API int32_t YoxiValueGetArrayLengthRS(const YoxiValuePath* path, FastName name,
                                           const char* nameUTF8, int32_t* result) {
    return guarded<int32_t>(kValueNotRead,
                            [&] { return valueGetArrayLength(path, name, nameUTF8, result); });
}

// Buffer, bufferSize and length are handed on as given, with no check here. After kValueNotRead
// from an exception, do not rely on the contents of the buffer or on the length.
YOXI_API int32_t YoxiValueGetStringUTF16RS(const YoxiValuePath* path, FastName name,
                                           const char* nameUTF8, int32_t bufferSize,
                                           uint16_t* buffer, int32_t* length) {
    return guarded<int32_t>(kValueNotRead, [&] {
        return valueGetStringUtf16(path, name, nameUTF8, bufferSize, buffer, length);
    });
}

YOXI_API int32_t YoxiValueGetStringUTF8RS(const YoxiValuePath* path, FastName name,
                                          const char* nameUTF8, int32_t bufferSize, char* buffer,
                                          int32_t* length) {
    return guarded<int32_t>(kValueNotRead, [&] {
        return valueGetStringUtf8(path, name, nameUTF8, bufferSize, buffer, length);
    });
}

// Setters answer in other terms than getters: 1 when the helper reports true, 0 when it reports
// false or when an exception was caught. The caller cannot tell the two zero cases apart.
YOXI_API int32_t YoxiValueSetF64RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   double value) {
    return guarded<int32_t>(
        0, [&] { return valueSet(path, name, nameUTF8, NodeValue::fromNumber(value)) ? 1 : 0; });
}

YOXI_API int32_t YoxiValueSetF32RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   float value) {
    return guarded<int32_t>(0, [&] {
        // Widening a float is exact, but what is stored is the float's own value: 0.1f arrives as
        // about 0.10000000149, so it does not compare equal to the double 0.1.
        return valueSet(path, name, nameUTF8, NodeValue::fromNumber(static_cast<double>(value)))
                   ? 1
                   : 0;
    });
}

YOXI_API int32_t YoxiValueSetS32RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   int32_t value) {
    return guarded<int32_t>(0, [&] {
        // A double holds every int32_t exactly, from -2147483648 to 2147483647, so sharing the
        // number type with the floating-point setters loses nothing.
        return valueSet(path, name, nameUTF8, NodeValue::fromNumber(static_cast<double>(value)))
                   ? 1
                   : 0;
    });
}

YOXI_API int32_t YoxiValueSetU32RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   uint32_t value) {
    return guarded<int32_t>(0, [&] {
        // The cast goes straight from uint32_t to double, which keeps large values positive:
        // 4294967295 becomes 4294967295.0. A detour through int32_t would make it -1.
        return valueSet(path, name, nameUTF8, NodeValue::fromNumber(static_cast<double>(value)))
                   ? 1
                   : 0;
    });
}

YOXI_API int32_t YoxiValueSetBooleanRS(const YoxiValuePath* path, FastName name,
                                       const char* nameUTF8, int32_t value) {
    return guarded<int32_t>(0, [&] {
        // Any nonzero value counts as true, so 2 and -1 store the same boolean as 1.
        return valueSet(path, name, nameUTF8, NodeValue::fromBoolean(value != 0)) ? 1 : 0;
    });
}

// Text and length go to the helper as a pair, and the work on them happens inside guarded(), so a
// failed allocation there returns 0 instead of throwing into the game.
YOXI_API int32_t YoxiValueSetStringUTF8RS(const YoxiValuePath* path, FastName name,
                                          const char* nameUTF8, const char* text, int32_t length) {
    return guarded<int32_t>(
        0, [&] { return valueSetStringUtf8(path, name, nameUTF8, text, length) ? 1 : 0; });
}

YOXI_API int32_t YoxiValueSetStringUTF16RS(const YoxiValuePath* path, FastName name,
                                           const char* nameUTF8, const uint16_t* text,
                                           int32_t length) {
    return guarded<int32_t>(
        0, [&] { return valueSetStringUtf16(path, name, nameUTF8, text, length) ? 1 : 0; });
}

// A null ref is not turned away here; it reaches valueSetRef like any other, and that helper's
// answer decides between 1 and 0.
YOXI_API int32_t YoxiValueSetValueRefRS(const YoxiValuePath* path, FastName name,
                                        const char* nameUTF8, YoxiValueRef ref) {
    return guarded<int32_t>(0, [&] { return valueSetRef(path, name, nameUTF8, ref) ? 1 : 0; });
}

// Unlike the other setters this takes no name, so the path itself has to lead to the value that
// gets the user data. The pointer is passed on without being read.
YOXI_API int32_t YoxiValueSetUserDataRS(const YoxiValuePath* path, void* value) {
    return guarded<int32_t>(0, [&] { return valueSetUserData(path, value) ? 1 : 0; });
}

YOXI_API int32_t YoxiValueGetUserDataRS(const YoxiValuePath* path, void** result) {
    return guarded<int32_t>(kValueNotRead, [&] { return valueGetUserData(path, result); });
}

}  // extern "C"
