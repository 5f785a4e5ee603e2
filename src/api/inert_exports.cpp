// Exported entry points with nothing to do: audio, translation, input-method
// editing, tiled and debug rendering, resource files, memory statistics and
// the attachment of external tools do not exist in a library that never plays
// the movie itself. The game still imports them, so they are exported; none
// reads or writes the library's state, logs, or calls the game.
//
// Entry points without a result (kind "none" in the export lists) and those
// returning 0 (kind "zero") share two bodies: each name is an alias of one of
// them, generated from the export lists into inert_exports.inc. That is sound
// for any arguments the game passes because the C calling convention leaves
// the arguments to the caller (it passes and removes them; a callee may ignore
// them), on Windows x64 and on the host alike. The zero body clears the whole
// 64-bit result register, so a caller reading a pointer or a 32-bit integer
// reads 0. The five fixed answers read or write their out-pointers and are
// written out below.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "yoxi_shim.h"
#include "yoxi_tool_exports.h"

extern "C" {

// The shared bodies. They have external linkage only so that the aliases can
// name them; the export lists do not, so the library does not export them.
void yoxiInertNoEffect() noexcept {}

std::uintptr_t yoxiInertZero() noexcept { return 0; }

}  // extern "C"

namespace {

template <class F>
struct ResultOf;
template <class R, class... Args>
struct ResultOf<R(Args...)> {
    using type = R;
};

// A result the zero body can give: a pointer or an integer of at most 64 bits.
template <class F>
constexpr bool zeroBodyFits() {
    using R = typename ResultOf<F>::type;
    return (std::is_pointer<R>::value || std::is_integral<R>::value) && sizeof(R) <= 8;
}

}  // namespace

// Each alias is declared with the type of its declaration in the public (or
// generated tool) header, so the name keeps the header's linkage and
// visibility; the checks stop a name whose declared result the shared body
// cannot give. The zero aliases differ from their body in the declared result
// type only, which the compiler would warn about.
#define YOXI_INERT_NONE(name)                                               \
    static_assert(std::is_void<ResultOf<decltype(name)>::type>::value,      \
                  #name " is listed as 'none' but declared with a result"); \
    extern "C" decltype(name) name __attribute__((alias("yoxiInertNoEffect")));

#define YOXI_INERT_ZERO(name)                                                   \
    static_assert(zeroBodyFits<decltype(name)>(), #name                         \
                  " is listed as 'zero' but its result is not an integer or a " \
                  "pointer");                                                   \
    extern "C" decltype(name) name __attribute__((alias("yoxiInertZero")));

#pragma GCC diagnostic push
#if !defined(__clang__)  // a GCC warning only; clang does not know it
#    pragma GCC diagnostic ignored "-Wattribute-alias"
#endif
#include "inert_exports.inc"
#pragma GCC diagnostic pop

#undef YOXI_INERT_NONE
#undef YOXI_INERT_ZERO

// The fixed answers.
extern "C" {

YOXI_API int32_t YoxiAudioSetMaxBufferTime(void) { return 1; }

YOXI_API void YoxiGenericInstallResourceFile(const void*, const void*, const void*,
                                             int32_t* installed) {
    if (installed != nullptr) *installed = 1;
}

YOXI_API void YoxiPlayerQueryGCSizes(YoxiPlayer*, void* sizes) {
    // The game's 32-byte record of collector sizes: every size reads as zero.
    if (sizes != nullptr) std::memset(sizes, 0, 32);
}

YOXI_API void YoxiIMEGetTextExtents(const void*, int32_t* out1, int32_t* out2) {
    if (out1 != nullptr) *out1 = 0;
    if (out2 != nullptr) *out2 = 0;
}

YOXI_API void YoxiIMEWin32GetCandidatePosition(const void*, int32_t* out1, int32_t* out2,
                                               int32_t* out3) {
    if (out1 != nullptr) *out1 = 0;
    if (out2 != nullptr) *out2 = 0;
    if (out3 != nullptr) *out3 = 0;
}

}  // extern "C"
