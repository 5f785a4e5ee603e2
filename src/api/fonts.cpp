// Exported entry points: fonts.
#include <string>

#include "boundary.h"
#include "fonts.h"
#include "text_arguments.h"
#include "yoxi_shim.h"

using namespace shim;

extern "C" {

// A null name makes the call do nothing, while data, index and flags go on to installTruetypeFont
// unexamined. The name is converted together with its length, so the two must describe the same
// text.
YOXI_API void YoxiFontInstallTruetypeUTF8(const void* data, int32_t index, const char* name,
                                          int32_t nameLength, uint32_t flags) {
    guardedVoid([&] {
        if (name == nullptr) return;
        installTruetypeFont(data, index, fontNameFromUtf8(name, nameLength), flags);
    });
}

// Differs from the UTF-8 form in having no null test here: the name goes straight to
// fontNameFromUtf16, so that function decides what a null name yields.
YOXI_API void YoxiFontInstallTruetypeUTF16(const void* data, int32_t index, const uint16_t* name,
                                           int32_t nameLength, uint32_t flags) {
    guardedVoid(
        [&] { installTruetypeFont(data, index, fontNameFromUtf16(name, nameLength), flags); });
}

// The length and the last argument are ignored, so the name is read up to its terminating zero and
// must have one.
YOXI_API void YoxiFontInstallBitmapUTF8(const BitmapFontProvider* provider, const char* name,
                                        int32_t, uint32_t) {
    guardedVoid([&] {
        if (provider == nullptr) return;
        // A null name still installs the font, under the empty string; the test is needed because
        // std::string must not be built from a null pointer.
        captureBitmapFont(name != nullptr ? std::string(name) : std::string(), *provider);
    });
}

// Both names must be present, or no indirection is set. The unnamed third argument is ignored.
YOXI_API void YoxiFontSetIndirectUTF8(const char* requestName, int32_t requestLength, uint32_t,
                                      const char* resultName, int32_t resultLength) {
    guardedVoid([&] {
        if (requestName == nullptr || resultName == nullptr) return;
        setFontIndirection(fontNameFromUtf8(requestName, requestLength),
                           fontNameFromUtf8(resultName, resultLength));
    });
}

YOXI_API void YoxiFontSetIndirectUTF16(const uint16_t* requestName, int32_t requestLength, uint32_t,
                                       const uint16_t* resultName, int32_t resultLength) {
    guardedVoid([&] {
        setFontIndirection(fontNameFromUtf16(requestName, requestLength),
                           fontNameFromUtf16(resultName, resultLength));
    });
}

}  // extern "C"
