// Scene images drawn from the renderer's image atlas. A node's image keeps
// its record, its texture made through the game's GDraw and its upload line
// (texture_cache); when the image is small and the renderer has an image
// atlas, the image is also copied into a page of that atlas on its first
// draw, and its quads are drawn from the copy, so that quads of many images
// merge into one device draw. Images too large for it, images the atlas has
// no room for (its pages are bounded) and images whose copy could not read
// what their texture reads are drawn from their own texture.
#pragma once

#include <cstdint>

#include "quad_renderer.h"
#include "texture_cache.h"

namespace shim {

// Images larger than this on either side are drawn from their own texture.
// Small images are the ones a scene shows many of (icons, buttons, frames of
// little animations), where a draw per texture costs most; a large one is
// one draw anyway, and would fill the pages: at this limit a page of the
// Direct3D pipeline (2048 texels a side) still holds 49 images.
constexpr std::int32_t kMaxAtlasImageSide = 256;

// Draws the image of `image` (a record with a texture) at (x, y), w x h
// display pixels, with the tint.
void drawImageQuad(TextureRecord& image, float x, float y, float w, float h, const QuadTint& tint);

}  // namespace shim
