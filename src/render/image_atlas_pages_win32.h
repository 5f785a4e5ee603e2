// The quad pipeline's image atlas on the game's device: a few large pages
// into which small images of the game's textures are copied, each with a
// border of one texel that repeats its edge, so that linear filtering reads
// in the page exactly what CLAMP reads on the image's own texture. Quads of
// images on one page then take one device draw.
//
// Copies are made on the device (CopySubresourceRegion) from the very
// texture the game made, so the page holds what the game's texture holds.
// An image is only copied when its copy can stand in for it: a 2D texture of
// the pipeline's device with one mip level, one sample and the pages'
// format, seen through a view of all of it. Each page also has a white cell
// of its own, so solid quads (the focus highlight) between images of a page
// join their run.
#pragma once

#include <d3d11.h>

#include <cstdint>
#include <vector>

#include "com_ref.h"
#include "glyph_atlas.h"
#include "quad_renderer.h"

namespace shim {

// Pages of this many texels on a side, at most this many of them (made as
// they are needed): 16 MiB each in RGBA.
constexpr int kImageAtlasSide = 2048;
constexpr int kImageAtlasPageLimit = 4;

// Makes a square atlas page of `side` texels (one mip level, shader input)
// and its view; `pixels` (side x side texels of 4 bytes) its first content,
// or null for none. False, holding nothing, when the device cannot.
bool createAtlasPage(ID3D11Device* device, int side, DXGI_FORMAT format, const void* pixels,
                     Com<ID3D11Texture2D>& texture, Com<ID3D11ShaderResourceView>& view);

class ImageAtlasPages {
public:
    ImageAtlasPages();

    // 0 while switched off; otherwise changes whenever the copies made
    // before can no longer be drawn.
    std::uint64_t generation() const { return enabled_ ? generation_ : 0; }
    // Copies the texture into a page; false when it cannot stand in for
    // the texture or no room is left.
    bool place(ID3D11Device* device, ID3D11DeviceContext* context, HostTexture* texture,
               ImageAtlasPlace& out);
    ID3D11ShaderResourceView* view(int page) const;
    // The part of `view`'s page that is opaque white, when `view` is a page.
    bool whiteOf(ID3D11ShaderResourceView* view, QuadUv& uv) const;
    // Lets go of every page (the device is going): a new generation.
    void reset();
    void setEnabled(bool on);

private:
    struct Page {
        Com<ID3D11Texture2D> texture;
        Com<ID3D11ShaderResourceView> view;
    };
    bool makePage(ID3D11Device* device, ID3D11DeviceContext* context);

    std::vector<Page> pages_;
    GlyphAtlasPacker packer_;
    DXGI_FORMAT format_ = DXGI_FORMAT_UNKNOWN;  // the pages' format, set by the first copy
    std::uint64_t generation_ = 0;
    bool enabled_ = true;
};

}  // namespace shim
