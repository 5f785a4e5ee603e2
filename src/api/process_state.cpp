// Exported entry points: installers, allocation and warning services.
#include <cstdarg>
#include <cstdlib>

#include "boundary.h"
#include "gdraw_warning.h"
#include "shim_log.h"
#include "shim_state.h"
#include "text_format.h"
#include "yoxi_shim.h"

using namespace shim;

extern "C" {

// The argument is ignored; the call leaves a line in the log and sets up nothing.
YOXI_API void YoxiInit(const void*) {
    guardedVoid([] { shimLog("YoxiInit"); });
}

// Callback and user data are installed as one pair, which sendGDrawWarning later loads together
// before it calls out.
YOXI_API void YoxiSetWarningCallback(YoxiWarningCallback callback, void* userData) {
    guardedVoid([&] { shimState().warning.install(callback, userData); });
}

YOXI_API void YoxiSetAS3ExternalFunctionCallbackUTF16(YoxiExternalFunctionCallback callback,
                                                      void* userData) {
    guardedVoid([&] { shimState().externalFunction.install(callback, userData); });
}

YOXI_API void YoxiSetCustomDrawCallback(YoxiOpaqueCallback callback, void* userData) {
    guardedVoid([&] {
        ShimState& s = shimState();
        // User data goes in first, so the new callback is not in place while the old user data is.
        s.customDrawUserData = userData;
        s.customDrawCallback = callback;
    });
}

// Both callbacks share the one user data pointer; a later call replaces all three values.
YOXI_API void YoxiSetTextureSubstitutionCallbacks(YoxiOpaqueCallback first,
                                                  YoxiOpaqueCallback second, void* userData) {
    guardedVoid([&] {
        ShimState& s = shimState();
        s.textureSubstitutionFirst = first;
        s.textureSubstitutionSecond = second;
        s.textureSubstitutionUserData = userData;
    });
}

YOXI_API void YoxiSetGDraw(YoxiGDraw* table) {
    guardedVoid([&] {
        shimState().installGDraw(table);
        shimLog("gdraw installed: %p", static_cast<void*>(table));
    });
}

YOXI_API void* YoxiGDrawMalloc(uint64_t size) {
    // Where size_t has 32 bits, the cast below would cut 0x100000010 down to 16 and return a block
    // far too small, so such sizes fail here.
    if (size > SIZE_MAX) return nullptr;
    return std::malloc(static_cast<size_t>(size));
}

YOXI_API void* YoxiGDrawMallocAnnotated(uint64_t size, ...) { return YoxiGDrawMalloc(size); }

// Frees blocks from both allocation entry points, since the annotated one ignores its extra
// arguments and forwards; null is allowed.
YOXI_API void YoxiGDrawFree(void* block) { std::free(block); }

YOXI_API void YoxiGDrawSendWarning(void* context, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // guardedVoid swallows exceptions from formatting or from the callback, so va_end below is
    // still reached.
    guardedVoid([&] { sendGDrawWarning(context, formatTextV(format, args)); });
    va_end(args);
}

}  // extern "C"
