#include "image_atlas.h"

namespace shim {

void drawImageQuad(TextureRecord& image, float x, float y, float w, float h, const QuadTint& tint) {
    if (image.texture == nullptr) return;
    QuadRenderer& renderer = quadRenderer();
    if (!renderer.ready()) return;
    // The record remembers its place for the atlas generation it was asked
    // in: a new generation (pages released with the device, the atlas
    // switched) asks again; a renderer without an atlas leaves the answer.
    const std::uint64_t generation = renderer.imageAtlasGeneration();
    ImageAtlasPlace& place = image.atlasPlace;
    if (generation != 0 && place.generation != generation) {
        place = ImageAtlasPlace();
        place.generation = generation;
        ImageAtlasPlace found;
        if (image.width > 0 && image.height > 0 && image.width <= kMaxAtlasImageSide &&
            image.height <= kMaxAtlasImageSide &&
            renderer.placeImageInAtlas(image.texture, found)) {
            place.page = found.page;
            place.uv = found.uv;
        }
    }
    if (generation != 0 && place.page >= 0) {
        if (void* page = renderer.imageAtlasView(place.page)) {
            renderer.drawPart(page, x, y, w, h, place.uv, tint, false);
            return;
        }
    }
    renderer.draw(image.texture->shaderResourceView, x, y, w, h, tint, false);
}

}  // namespace shim
