// Exported entry points: libraries.
#include "core/boundary.h"
#include "model/utf.h"
#include "scene/library_table.h"
#include "yoxi_shim.h"

using namespace shim;

extern "C" {

YOXI_API int32_t YoxiLibraryCreateFromMemory(const char* url, ...) {
    return guarded<int32_t>(0, [&] { return createLibrary(url); });
}

YOXI_API int32_t YoxiLibraryCreateFromMemoryUTF16(const char16_t* url, ...) {
    return guarded<int32_t>(0, [&] {
        // A null URL becomes empty text, so it is logged as empty, not "(null)".
        std::string utf8;
        if (url != nullptr) {
            std::size_t length = 0;
            while (url[length] != 0) ++length;
            utf8 = utf16ToUtf8(url, length);
        }
        return createLibrary(utf8.c_str());
    });
}

YOXI_API void YoxiLibraryDestroy(int32_t id) {
    guardedVoid([&] { destroyLibrary(id); });
}

}  // extern "C"
