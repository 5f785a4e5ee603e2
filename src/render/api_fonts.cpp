// Exported entry points: fonts.
#include <cstring>
#include <string>

#include "core/boundary.h"
#include "model/utf.h"
#include "render/fonts.h"
#include "yoxi_shim.h"

using namespace shim;

namespace {

// UTF-8 text with a length; below 1 it ends at the first NUL byte.
std::string utf8Name(const char* name, int32_t length) {
    // With no length given the scan runs to the first NUL, so here the name has to be non-null and
    // terminated; callers check for null beforehand.
    if (length < 1) return std::string(name);
    // An explicit length takes exactly that many bytes, so no terminator is needed and a NUL among
    // them is kept.
    return std::string(name, static_cast<std::size_t>(length));
}

// At most `length` UTF-16 units, stopping at a 0 unit; null or a length of 0
// or less gives the empty name.
std::string utf16Name(const uint16_t* name, int32_t length) {
    std::u16string units;
    if (name != nullptr) {
        // The index is tested before the unit is read, so nothing past `length` is touched. A
        // length of 5 over 'A', 'B', 0 gives "AB"; a length of 0 reads nothing, unlike in
        // utf8Name.
        for (int32_t i = 0; i < length && name[i] != 0; ++i) units.push_back(static_cast<char16_t>(name[i]));
    }
    return utf16ToUtf8(units);
}

}  // namespace

extern "C" {

YOXI_API void YoxiFontInstallTruetypeUTF8(const void* data, int32_t index, const char* name,
                                          int32_t nameLength, uint32_t flags) {
    guardedVoid([&] {
        // utf8Name cannot take null, so a call without a name installs nothing.
        if (name == nullptr) return;
        installTruetypeFont(data, index, utf8Name(name, nameLength), flags);
    });
}

YOXI_API void YoxiFontInstallTruetypeUTF16(const void* data, int32_t index,
                                           const uint16_t* name, int32_t nameLength,
                                           uint32_t flags) {
    // No null check is needed here: utf16Name turns null into the empty name, and the font is then
    // recorded under that.
    guardedVoid([&] { installTruetypeFont(data, index, utf16Name(name, nameLength), flags); });
}

YOXI_API void YoxiFontInstallBitmapUTF8(const BitmapFontProvider* provider, const char* name,
                                        int32_t, uint32_t) {
    // The name's length is ignored, so the name must end in a NUL.
    guardedVoid([&] {
        if (provider == nullptr) return;
        // A missing name becomes the empty one, which ranks 0: it is still captured if no font is
        // held yet.
        captureBitmapFont(name != nullptr ? std::string(name) : std::string(), *provider);
    });
}

YOXI_API void YoxiFontSetIndirectUTF8(const char* requestName, int32_t requestLength, uint32_t,
                                      const char* resultName, int32_t resultLength) {
    guardedVoid([&] {
        // Both names are needed; with either one null the table stays as it was.
        if (requestName == nullptr || resultName == nullptr) return;
        setFontIndirection(utf8Name(requestName, requestLength), utf8Name(resultName, resultLength));
    });
}

YOXI_API void YoxiFontSetIndirectUTF16(const uint16_t* requestName, int32_t requestLength,
                                       uint32_t, const uint16_t* resultName,
                                       int32_t resultLength) {
    // A null name on either side is recorded as the empty name here, not skipped.
    guardedVoid([&] {
        setFontIndirection(utf16Name(requestName, requestLength),
                           utf16Name(resultName, resultLength));
    });
}

}  // extern "C"
