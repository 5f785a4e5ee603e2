#include "gdraw.h"

#include <cstring>

#include "shim_state.h"

namespace shim {

YoxiGDraw* installedGDraw() { return shimState().gdraw.load(); }

void* gdrawSlot(int slot) {
    YoxiGDraw* table = installedGDraw();
    if (table == nullptr) return nullptr;
    void* entry = nullptr;
    std::memcpy(&entry, reinterpret_cast<const char*>(table) + slot * sizeof(void*), sizeof entry);
    return entry;
}

namespace {
template <class Fn>
Fn slotFunction(int slot) {
    return reinterpret_cast<Fn>(gdrawSlot(slot));
}
}  // namespace

HostTexture* createHostTexture(HostTexture** handleSlot, const std::uint8_t* rgba,
                               std::int32_t width, std::int32_t height, bool& opened) {
    opened = false;
    auto open = slotFunction<YoxiGDrawTextureOpenFn>(YOXI_GDRAW_SLOT_TEXTURE_OPEN);
    if (open == nullptr || handleSlot == nullptr) return nullptr;

    TextureFillInfo info;
    TextureFillExtra extra;
    std::memset(&info, 0, sizeof info);
    std::memset(&extra, 0, sizeof extra);
    if (open(handleSlot, width, height, 0, 0, &info, &extra) == 0) {
        // The table made (or failed to make) the texture on its own: the
        // handle slot holds the result.
        return *handleSlot;
    }
    opened = true;
    auto upload = slotFunction<YoxiGDrawTextureUploadFn>(YOXI_GDRAW_SLOT_TEXTURE_UPLOAD);
    auto close = slotFunction<YoxiGDrawTextureCloseFn>(YOXI_GDRAW_SLOT_TEXTURE_CLOSE);
    if (close == nullptr) return nullptr;
    if (info.pixels == nullptr || rgba == nullptr) {
        // Nothing to write into: let the table finish its half-open texture,
        // but its contents are undefined, so it is not used.
        close(&info, &extra);
        return nullptr;
    }
    std::memcpy(info.pixels, rgba,
                static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    info.uploadField = 0;
    if (upload != nullptr) upload(&info);
    return close(&info, &extra);
}

}  // namespace shim
