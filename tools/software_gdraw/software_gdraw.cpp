/*
 * Rasterises textured triangles into a float picture held in memory, behind a table of function
 * pointers. Table calls carry no context, so the static slot functions find their target through
 * one process-wide pointer, which the constructor sets and the destructor puts back. A texture
 * starts in openSlot, which hands out a pixel buffer for the caller to fill, and gets its handle
 * from closeSlot. A mesh goes from drawMeshSlot through drawMesh, which resolves texture, clip and
 * indices, to drawTriangle, which blends pixels. Colours stay premultiplied until rgba converts
 * them.
 */
#include "software_gdraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace softgdraw {

namespace {

// Returns a reference so that the constructor and destructor can assign through it. With previous_
// it forms a stack, which relies on instances being destroyed newest first.
SoftwareGDraw*& current() {
    static SoftwareGDraw* instance = nullptr;
    return instance;
}

// The texture's premultiplied colour at (u, v), filtered between the four
// nearest texels; coordinates outside 0..1 take the edge texels.
Pixel sample(const SoftwareGDraw::Texture& t, float u, float v) {
    // Texel centres lie at half positions, hence the shift. With width 4, u = 0.5 gives x = 1.5,
    // an even mix of texels 1 and 2; u = 0 gives -0.5, where both columns clamp to texel 0.
    const float x = u * static_cast<float>(t.width) - 0.5f;
    const float y = v * static_cast<float>(t.height) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float wx = x - fx, wy = y - fy;
    Pixel out;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            const int tx = std::clamp(static_cast<int>(fx) + i, 0, t.width - 1);
            const int ty = std::clamp(static_cast<int>(fy) + j, 0, t.height - 1);
            const float w = (i ? wx : 1.0f - wx) * (j ? wy : 1.0f - wy);
            const std::uint8_t* p =
                &t.pixels[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(t.width) +
                           static_cast<std::size_t>(tx)) *
                          4u];
            out.r += w * p[0] / 255.0f;
            out.g += w * p[1] / 255.0f;
            out.b += w * p[2] / 255.0f;
            out.a += w * p[3] / 255.0f;
        }
    }
    return out;
}

// Twice the signed area of a, b, p: positive when they turn clockwise on screen with y down, zero
// when p is on the line through a and b.
float edge(float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// The top-left rule: a pixel centre exactly on an edge belongs to the
// triangle only for a top or left edge, so two triangles sharing an edge
// cover each pixel along it once.
bool ownsEdge(float ax, float ay, float bx, float by) {
    // With clockwise winding a top edge runs right and a left edge runs up. Neighbours walk their
    // shared edge in opposite directions, so just one of them owns it.
    const float dx = bx - ax, dy = by - ay;
    return (dy == 0.0f && dx > 0.0f) || dy < 0.0f;
}

}  // namespace

SoftwareGDraw::SoftwareGDraw(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      picture_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)),
      slots_(12, nullptr),
      previous_(current()) {
    // Slots not assigned here stay null. previous_ has already read current() in the initialiser
    // list, so the replacement below must come after it.
    slots_[YOXI_GDRAW_SLOT_DRAW_MESH] = reinterpret_cast<void*>(&drawMeshSlot);
    slots_[YOXI_GDRAW_SLOT_TEXTURE_OPEN] = reinterpret_cast<void*>(&openSlot);
    slots_[YOXI_GDRAW_SLOT_TEXTURE_UPLOAD] = reinterpret_cast<void*>(&uploadSlot);
    slots_[YOXI_GDRAW_SLOT_TEXTURE_CLOSE] = reinterpret_cast<void*>(&closeSlot);
    current() = this;
}

SoftwareGDraw::~SoftwareGDraw() {
    if (current() == this) current() = previous_;
}

void SoftwareGDraw::clear(float r, float g, float b, float a) {
    std::fill(picture_.begin(), picture_.end(), Pixel{r * a, g * a, b * a, a});
}

Pixel SoftwareGDraw::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Pixel{};
    return picture_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(x)];
}

std::vector<std::uint8_t> SoftwareGDraw::rgba() const {
    std::vector<std::uint8_t> out(picture_.size() * 4u);
    const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (std::size_t i = 0; i < picture_.size(); ++i) {
        const Pixel& p = picture_[i];
        const float a = std::clamp(p.a, 0.0f, 1.0f);
        // Zero alpha has no colour to recover and gives black. A stored (0.5, 0, 0, 0.5) comes out
        // as 255, 0, 0, 128.
        const float unpremultiply = a > 0.0f ? 1.0f / a : 0.0f;
        out[i * 4 + 0] = byte(p.r * unpremultiply);
        out[i * 4 + 1] = byte(p.g * unpremultiply);
        out[i * 4 + 2] = byte(p.b * unpremultiply);
        out[i * 4 + 3] = byte(a);
    }
    return out;
}

// Compares addresses without reading through host, so a null or foreign handle simply gives null.
const SoftwareGDraw::Texture* SoftwareGDraw::textureOf(const HostTexture* host) const {
    for (const Texture& t : textures_)
        if (&t.host == host) return &t;
    return nullptr;
}

void SoftwareGDraw::drawMeshSlot(void* state, void* buffers, void*, void*) {
    if (current() == nullptr || state == nullptr || buffers == nullptr) return;
    MeshDrawState s;
    MeshBuffers b;
    std::memcpy(&s, state, sizeof s);
    std::memcpy(&b, buffers, sizeof b);
    current()->drawMesh(s, b);
}

std::int32_t SoftwareGDraw::openSlot(HostTexture** handleSlot, std::int32_t width,
                                     std::int32_t height, std::int32_t, std::int32_t,
                                     TextureFillInfo* info, TextureFillExtra*) {
    SoftwareGDraw* self = current();
    if (self == nullptr || info == nullptr || width <= 0 || height <= 0) {
        if (handleSlot != nullptr) *handleSlot = nullptr;
        return 0;
    }
    // A deque keeps its elements in place when it grows at the end, so earlier handles and
    // resource pointers stay valid.
    self->textures_.emplace_back();
    Texture& t = self->textures_.back();
    t.width = width;
    t.height = height;
    t.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u, 0);
    t.host.resource = &t;
    // This pointer is also the key closeSlot searches by, so pixels must not be reallocated after
    // this point.
    info->pixels = t.pixels.data();
    return 1;
}

// The caller writes straight into the texture's own buffer, which leaves nothing to copy.
void SoftwareGDraw::uploadSlot(TextureFillInfo*) {}

HostTexture* SoftwareGDraw::closeSlot(TextureFillInfo* info, TextureFillExtra*) {
    SoftwareGDraw* self = current();
    if (self == nullptr || info == nullptr) return nullptr;
    // The texture whose buffer was handed out.
    for (auto it = self->textures_.rbegin(); it != self->textures_.rend(); ++it) {
        if (it->pixels.data() == info->pixels) {
            ++self->texturesMade;
            return &it->host;
        }
    }
    return nullptr;
}

void SoftwareGDraw::drawMesh(const MeshDrawState& state, const MeshBuffers& buffers) {
    ++meshesDrawn;
    if (buffers.vertices == nullptr || buffers.indices == nullptr || buffers.vertexCount <= 0)
        return;
    // An unknown handle gives null, and the mesh is then drawn in its plain colour.
    const Texture* texture = state.textured != 0 ? textureOf(state.texture) : nullptr;
    // Left, top, right, bottom, with the last two exclusive. In a 100 by 100 picture a scissor of
    // 10, 10, 200, 50 becomes 10, 10, 100, 50; an empty intersection draws nothing.
    int clip[4] = {0, 0, width_, height_};
    if ((state.flags & YOXI_MESH_FLAG_SCISSOR) != 0) {
        clip[0] = std::max(clip[0], state.scissor[0]);
        clip[1] = std::max(clip[1], state.scissor[1]);
        clip[2] = std::min(clip[2], state.scissor[2]);
        clip[3] = std::min(clip[3], state.scissor[3]);
    }
    const Pixel colour{state.colour[0], state.colour[1], state.colour[2], state.colour[3]};
    // Leftover indices that don't complete a triangle are ignored: 7 indices give two triangles.
    for (std::int32_t i = 0; i + 2 < buffers.indexCount; i += 3) {
        const std::uint16_t a = buffers.indices[i], b = buffers.indices[i + 1],
                            c = buffers.indices[i + 2];
        if (a >= buffers.vertexCount || b >= buffers.vertexCount || c >= buffers.vertexCount)
            continue;
        drawTriangle(buffers.vertices[a], buffers.vertices[b], buffers.vertices[c], colour, texture,
                     clip);
    }
}

void SoftwareGDraw::drawTriangle(const MeshVertex& a, const MeshVertex& b0, const MeshVertex& c0,
                                 const Pixel& colour, const Texture* texture, const int clip[4]) {
    ++trianglesDrawn;
    // Wound one way (clockwise on screen, y down) so the edge tests agree.
    const MeshVertex* b = &b0;
    const MeshVertex* c = &c0;
    float area = edge(a.x, a.y, b->x, b->y, c->x, c->y);
    if (area == 0.0f || !std::isfinite(area)) return;
    // Swapping the pointers carries texture coordinates along with positions, so only the winding
    // changes.
    if (area < 0.0f) {
        std::swap(b, c);
        area = -area;
    }
    const float left = std::min({a.x, b->x, c->x}), right = std::max({a.x, b->x, c->x});
    const float top = std::min({a.y, b->y, c->y}), bottom = std::max({a.y, b->y, c->y});
    // Far-off coordinates are limited before the cast because converting an out-of-range float to
    // int is undefined. The clip then keeps the loops inside the picture.
    const int x0 = std::max(clip[0], static_cast<int>(std::floor(std::max(left, -1.0f))));
    const int y0 = std::max(clip[1], static_cast<int>(std::floor(std::max(top, -1.0f))));
    const int x1 = std::min(clip[2], static_cast<int>(std::ceil(std::min(right, 1e6f))));
    const int y1 = std::min(clip[3], static_cast<int>(std::ceil(std::min(bottom, 1e6f))));
    const bool ownBC = ownsEdge(b->x, b->y, c->x, c->y);
    const bool ownCA = ownsEdge(c->x, c->y, a.x, a.y);
    const bool ownAB = ownsEdge(a.x, a.y, b->x, b->y);
    for (int y = y0; y < y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        for (int x = x0; x < x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            // Each weight belongs to the vertex opposite its edge, and the three add up to area.
            // For (0,0), (4,0), (0,4) area is 16, and the centre (0.5, 0.5) gets 12, 2 and 2.
            const float wa = edge(b->x, b->y, c->x, c->y, px, py);
            const float wb = edge(c->x, c->y, a.x, a.y, px, py);
            const float wc = edge(a.x, a.y, b->x, b->y, px, py);
            if (wa < 0 || wb < 0 || wc < 0) continue;
            if ((wa == 0 && !ownBC) || (wb == 0 && !ownCA) || (wc == 0 && !ownAB)) continue;
            Pixel src = colour;
            if (texture != nullptr) {
                const float u = (wa * a.u + wb * b->u + wc * c->u) / area;
                const float v = (wa * a.v + wb * b->v + wc * c->v) / area;
                const Pixel t = sample(*texture, u, v);
                // Both factors are premultiplied, so the product is too.
                src = Pixel{t.r * colour.r, t.g * colour.g, t.b * colour.b, t.a * colour.a};
            }
            Pixel& dst = picture_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                  static_cast<std::size_t>(x)];
            // Source-over: (0.5, 0, 0, 0.5) on opaque white leaves (1, 0.5, 0.5, 1).
            const float keep = 1.0f - src.a;
            dst = Pixel{src.r + dst.r * keep, src.g + dst.g * keep, src.b + dst.b * keep,
                        src.a + dst.a * keep};
        }
    }
}

}  // namespace softgdraw
