// Exported entry points: libraries.
#include "boundary.h"
#include "library_table.h"
#include "text_arguments.h"
#include "yoxi_shim.h"

using namespace shim;

extern "C" {

YOXI_API int32_t YoxiLibraryCreateFromMemory(const char* url, ...) {
    return guarded<int32_t>(0, [&] { return createLibrary(url); });
}

YOXI_API int32_t YoxiLibraryCreateFromMemoryUTF16(const char16_t* url, ...) {
    return guarded<int32_t>(0, [&] {
        // A null URL becomes empty text, so it is logged as empty, not "(null)".
        return createLibrary(utf8FromZeroTerminatedUtf16(url).c_str());
    });
}

YOXI_API void YoxiLibraryDestroy(int32_t id) {
    guardedVoid([&] { destroyLibrary(id); });
}

}  // extern "C"
