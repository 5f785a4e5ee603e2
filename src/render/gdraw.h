// The game's GDraw table as the library uses it: four slots, read afresh on
// every use so that a later YoxiSetGDraw takes effect at the next texture or
// draw.
#pragma once

#include <cstdint>

#include "yoxi_shim.h"

namespace shim {

// The installed table, or null.
YoxiGDraw* installedGDraw();

// The function in a slot of the installed table, or null when no table is
// installed or the slot is empty.
void* gdrawSlot(int slot);

// Makes a texture through the table (texture_open, then, when it hands out a
// pixel buffer, copy, texture_upload and texture_close). `handleSlot` is the
// caller's handle slot given to texture_open; `rgba` holds width x height x 4
// bytes, rows packed. Returns the texture or null. `opened` tells whether
// texture_open handed out a buffer (only then were the pixels used).
HostTexture* createHostTexture(HostTexture** handleSlot, const std::uint8_t* rgba,
                               std::int32_t width, std::int32_t height, bool& opened);

}  // namespace shim
