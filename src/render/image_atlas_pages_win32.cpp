/*
 * Copies small game textures into shared pages and answers where each copy lies, so that quads can
 * be drawn from the page instead. A request first checks that the texture can be copied
 * faithfully, then takes a cell from the packer, makes a page if the cell is on a new one, and
 * copies the image and its border on the device. The pages, the packer's cursor, the common format
 * and the generation belong together: dropping the pages resets them all, and the new generation
 * tells holders of old places to ask again.
 */
#include "image_atlas_pages_win32.h"

namespace shim {

namespace {

// The white cell: 3 x 3 texels in the bottom-right corner of every page,
// outside the part the packer fills. A quad showing only its centre texel
// reads exactly 1 in every channel, as the pipeline's 1 x 1 white texture
// does.
constexpr int kWhiteCellSide = 3;
// Cells end before texel 2045 in both directions, which keeps the last three rows and columns free
// for the white cell. A 256 x 256 image takes 258 texels with its border, so seven fit in a row
// (1806 texels).
constexpr int kPackedSide = kImageAtlasSide - kWhiteCellSide;

// Generations are never reused, not even by another set of pages.
std::uint64_t newGeneration() {
    // The first number handed out is 1, which leaves 0 free to mean that the atlas is switched
    // off.
    static std::uint64_t last = 0;
    return ++last;
}

// Formats of four 8-bit channels: the white cell is four 0xFF bytes in each.
bool pageFormat(DXGI_FORMAT format) {
    switch (format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
        case DXGI_FORMAT_B8G8R8A8_UNORM:
        case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB: return true;
        default: return false;
    }
}

// The 2D texture a view shows, when the view shows all of its only mip
// level in the texture's own format, on `device`; empty otherwise.
Com<ID3D11Texture2D> wholeTextureOf(ID3D11ShaderResourceView* view, ID3D11Device* device,
                                    D3D11_TEXTURE2D_DESC& desc) {
    D3D11_SHADER_RESOURCE_VIEW_DESC vd{};
    view->GetDesc(&vd);
    if (vd.ViewDimension != D3D11_SRV_DIMENSION_TEXTURE2D || vd.Texture2D.MostDetailedMip != 0)
        return Com<ID3D11Texture2D>();
    Com<ID3D11Resource> resource;
    view->GetResource(resource.put());
    if (!resource) return Com<ID3D11Texture2D>();
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    if (dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D) return Com<ID3D11Texture2D>();
    Com<ID3D11Device> owner;
    resource->GetDevice(owner.put());
    // A copy on the device's context needs both textures on the same device.
    if (owner.get() != device) return Com<ID3D11Texture2D>();
    // The cast is sound because the resource's dimension was checked above.
    Com<ID3D11Texture2D> texture =
        Com<ID3D11Texture2D>::shared(static_cast<ID3D11Texture2D*>(resource.get()));
    texture->GetDesc(&desc);
    // The copy moves raw texels without converting them. A view that reads them in another format,
    // such as sRGB over a plain one, would show other colours than the page does.
    const bool whole = desc.MipLevels == 1 && desc.ArraySize == 1 && desc.SampleDesc.Count == 1 &&
                       vd.Format == desc.Format;
    return whole ? texture : Com<ID3D11Texture2D>();
}

}  // namespace

ImageAtlasPages::ImageAtlasPages() : generation_(newGeneration()) {}

void ImageAtlasPages::reset() {
    pages_.clear();
    packer_.reset();
    format_ = DXGI_FORMAT_UNKNOWN;
    // Places remembered under the old generation point into pages that are gone; drawImageQuad
    // sees the number differ and asks again.
    generation_ = newGeneration();
}

// A call that changes nothing keeps the pages and their copies. A real switch, either way, starts
// again from empty pages.
void ImageAtlasPages::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    reset();
}

bool createAtlasPage(ID3D11Device* device, int side, DXGI_FORMAT format, const void* pixels,
                     Com<ID3D11Texture2D>& texture, Com<ID3D11ShaderResourceView>& view) {
    D3D11_TEXTURE2D_DESC td{};
    td.Width = td.Height = static_cast<UINT>(side);
    td.MipLevels = td.ArraySize = 1;
    td.Format = format;
    td.SampleDesc.Count = 1;
    td.Usage = D3D11_USAGE_DEFAULT;
    td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    // The row pitch assumes 4 bytes per texel, so the format must have that size.
    const D3D11_SUBRESOURCE_DATA init{pixels, static_cast<UINT>(side) * 4, 0};
    if (FAILED(device->CreateTexture2D(&td, pixels != nullptr ? &init : nullptr, texture.put())) ||
        !texture || FAILED(device->CreateShaderResourceView(texture.get(), nullptr, view.put())) ||
        !view) {
        // The texture may exist although its view failed, so both are let go.
        texture.reset();
        view.reset();
        return false;
    }
    return true;
}

bool ImageAtlasPages::makePage(ID3D11Device* device, ID3D11DeviceContext* context) {
    // No initial pixels: only cells are ever read, and each is written
    // before a quad shows it.
    Page page;
    // Reads format_, which place() must have set before the first page is made.
    if (!createAtlasPage(device, kImageAtlasSide, format_, nullptr, page.texture, page.view))
        return false;
    static const std::uint8_t kWhite[kWhiteCellSide * kWhiteCellSide * 4] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // A box's right and bottom are exclusive: this one covers texels 2045 to 2047 each way, filled
    // from three rows of 12 bytes.
    const D3D11_BOX white{kPackedSide, kPackedSide, 0, kImageAtlasSide, kImageAtlasSide, 1};
    context->UpdateSubresource(page.texture.get(), 0, &white, kWhite, kWhiteCellSide * 4, 0);
    pages_.push_back(std::move(page));
    return true;
}

// Everything that can rule the texture out is checked before the packer is asked, since a cell
// once handed out is not taken back.
bool ImageAtlasPages::place(ID3D11Device* device, ID3D11DeviceContext* context,
                            HostTexture* texture, ImageAtlasPlace& out) {
    if (!enabled_ || device == nullptr || context == nullptr || texture == nullptr ||
        texture->shaderResourceView == nullptr)
        return false;
    D3D11_TEXTURE2D_DESC desc{};
    const Com<ID3D11Texture2D> source = wholeTextureOf(
        static_cast<ID3D11ShaderResourceView*>(texture->shaderResourceView), device, desc);
    if (!source || !pageFormat(desc.Format)) return false;
    // The first copy settles the format for all pages until the next reset; images of another
    // format keep to their own texture.
    if (format_ != DXGI_FORMAT_UNKNOWN && desc.Format != format_) return false;
    const int w = static_cast<int>(desc.Width);
    const int h = static_cast<int>(desc.Height);
    GlyphAtlasCell cell;
    if (!packer_.place(w + 2, h + 2, kPackedSide, kImageAtlasPageLimit, cell)) return false;
    // The packer moves on one page at a time, so a cell beyond the pages made so far must be on
    // the very next one.
    if (static_cast<std::size_t>(cell.page) >= pages_.size()) {
        if (format_ == DXGI_FORMAT_UNKNOWN) format_ = desc.Format;
        if (static_cast<std::size_t>(cell.page) != pages_.size() || !makePage(device, context))
            return false;
    }
    ID3D11Texture2D* page = pages_[static_cast<std::size_t>(cell.page)].texture.get();
    // The image inside its border, then the border: each edge row and column
    // once more beside itself, and the four corner texels.
    const UINT x = static_cast<UINT>(cell.x), y = static_cast<UINT>(cell.y);
    const UINT right = static_cast<UINT>(w), bottom = static_cast<UINT>(h);
    struct Copy {
        UINT toX, toY;
        D3D11_BOX from;
    };
    // For a 32 x 32 image in the cell at (0, 0), the image lands on texels 1 to 32 each way. The
    // right border, column 33, repeats source column 31, and the left border, column 0, repeats
    // source column 0.
    const Copy copies[] = {
        {x + 1, y + 1, {0, 0, 0, right, bottom, 1}},
        {x + 1, y, {0, 0, 0, right, 1, 1}},
        {x + 1, y + bottom + 1, {0, bottom - 1, 0, right, bottom, 1}},
        {x, y + 1, {0, 0, 0, 1, bottom, 1}},
        {x + right + 1, y + 1, {right - 1, 0, 0, right, bottom, 1}},
        {x, y, {0, 0, 0, 1, 1, 1}},
        {x + right + 1, y, {right - 1, 0, 0, right, 1, 1}},
        {x, y + bottom + 1, {0, bottom - 1, 0, 1, bottom, 1}},
        {x + right + 1, y + bottom + 1, {right - 1, bottom - 1, 0, right, bottom, 1}},
    };
    for (const Copy& c : copies)
        context->CopySubresourceRegion(page, 0, c.toX, c.toY, 0, source.get(), 0, &c.from);
    const float texel = 1.0f / static_cast<float>(kImageAtlasSide);
    out.page = cell.page;
    // The coordinates span the image without its border: 32 texels in the cell at x = 0 give
    // 1/2048 to 33/2048.
    out.uv = QuadUv{static_cast<float>(x + 1) * texel, static_cast<float>(y + 1) * texel,
                    static_cast<float>(x + 1 + right) * texel,
                    static_cast<float>(y + 1 + bottom) * texel};
    return true;
}

ID3D11ShaderResourceView* ImageAtlasPages::view(int page) const {
    // Null makes drawImageQuad fall back to the image's own texture.
    if (page < 0 || static_cast<std::size_t>(page) >= pages_.size()) return nullptr;
    return pages_[static_cast<std::size_t>(page)].view.get();
}

bool ImageAtlasPages::whiteOf(ID3D11ShaderResourceView* v, QuadUv& uv) const {
    if (v == nullptr) return false;
    for (const Page& page : pages_) {
        if (page.view.get() != v) continue;
        // The white cell's middle texel is 2046, with its centre at 2046.5, which is 2048 - 1.5.
        // All four coordinates name that one point, so the whole quad samples it whatever its
        // size.
        const float centre =
            (static_cast<float>(kImageAtlasSide) - 1.5f) / static_cast<float>(kImageAtlasSide);
        uv = QuadUv{centre, centre, centre, centre};
        return true;
    }
    return false;
}

}  // namespace shim
