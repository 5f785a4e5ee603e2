// A GDraw table that draws in memory: textures are kept as pixel blocks and
// draw_mesh rasterises textured, coloured triangles with the scissor region
// and premultiplied-alpha blending into a picture. For tests and tools (the
// RmlUi picture); never part of the library.
//
// The table's functions take no context, so one SoftwareGDraw draws at a
// time: the newest one made (until it is destroyed).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "yoxi_shim.h"

namespace softgdraw {

// A premultiplied colour, each channel 0..1.
struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
};

class SoftwareGDraw {
public:
    SoftwareGDraw(int width, int height);
    ~SoftwareGDraw();
    SoftwareGDraw(const SoftwareGDraw&) = delete;
    SoftwareGDraw& operator=(const SoftwareGDraw&) = delete;

    YoxiGDraw* table() { return reinterpret_cast<YoxiGDraw*>(slots_.data()); }

    int width() const { return width_; }
    int height() const { return height_; }
    // Fills the picture with a colour (straight alpha).
    void clear(float r, float g, float b, float a = 1.0f);
    // The premultiplied pixel at (x, y); transparent black outside.
    Pixel pixel(int x, int y) const;
    // The picture as 8-bit RGBA with straight alpha, rows top to bottom.
    std::vector<std::uint8_t> rgba() const;

    // What the table was asked to do.
    int texturesMade = 0;
    int meshesDrawn = 0;
    int trianglesDrawn = 0;

    // One texture made through the table; `host.resource` points back at it.
    struct Texture {
        HostTexture host{};
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;  // premultiplied RGBA8, as uploaded
    };
    // The texture behind a handle the table gave out, or null.
    const Texture* textureOf(const HostTexture* host) const;

private:
    static void drawMeshSlot(void* state, void* buffers, void* reserved, void* report);
    static std::int32_t openSlot(HostTexture** handleSlot, std::int32_t width, std::int32_t height,
                                 std::int32_t, std::int32_t, TextureFillInfo* info,
                                 TextureFillExtra* extra);
    static void uploadSlot(TextureFillInfo* info);
    static HostTexture* closeSlot(TextureFillInfo* info, TextureFillExtra* extra);

    void drawMesh(const MeshDrawState& state, const MeshBuffers& buffers);
    void drawTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c,
                      const Pixel& colour, const Texture* texture, const int clip[4]);

    int width_, height_;
    std::vector<Pixel> picture_;
    std::deque<Texture> textures_;
    std::vector<void*> slots_;
    SoftwareGDraw* previous_;
};

}  // namespace softgdraw
