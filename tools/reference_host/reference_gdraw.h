// The game's side of the renderer, as a real game provides it: a Direct3D 11
// device and render target, and a GDraw table whose texture slots make real
// D3D11 textures and whose draw_mesh draws the indexed mesh it is given.
// Used by the reference host, the Windows pixel tests and the benchmark.
#pragma once

#include <d3d11.h>
#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "yoxi_shim.h"

namespace refhost {

template <class T>
void release(T*& p) {
    if (p != nullptr) p->Release();
    p = nullptr;
}

// A hardware device (Mesa's software rasteriser under Wine), else WARP.
struct Device {
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    bool create();
    ~Device();
};

// An RGBA8 render target the game draws into, readable from the CPU.
struct RenderTarget {
    ID3D11Texture2D* texture = nullptr;
    ID3D11RenderTargetView* view = nullptr;
    int width = 0, height = 0;
    bool create(ID3D11Device* device, int w, int h);
    // Binds the target with a full-size viewport, as a game does before it
    // asks the UI to draw.
    void bind(ID3D11DeviceContext* context) const;
    void clear(ID3D11DeviceContext* context, float r, float g, float b, float a) const;
    // The target's pixels, RGBA, rows packed.
    std::vector<std::uint8_t> readBack(ID3D11Device* device, ID3D11DeviceContext* context) const;
    ~RenderTarget();
};

// Slots 8 to 11 over real textures. One table per process (the slots carry
// no context, as in the game).
class ReferenceGDraw {
public:
    ReferenceGDraw(ID3D11Device* device, ID3D11DeviceContext* context);
    ~ReferenceGDraw();
    YoxiGDraw* table() { return reinterpret_cast<YoxiGDraw*>(slots_); }
    // The table whose device the slots use: the last one made, or this one.
    void makeCurrent();
    // Releases every texture handed out, as a game does when it drops its
    // device (the handles the library holds then point at nothing usable).
    void releaseTextures();

    // Failure injection for tests: the next textures fail in texture_open
    // (returns 0, handle null) or texture_close (returns null).
    bool failOpen = false;
    bool failClose = false;
    int texturesMade = 0;
    int meshesDrawn = 0;

private:
    static std::int32_t textureOpen(HostTexture** slot, std::int32_t w, std::int32_t h,
                                    std::int32_t, std::int32_t, TextureFillInfo* info,
                                    TextureFillExtra* extra);
    static void textureUpload(TextureFillInfo* info);
    static HostTexture* textureClose(TextureFillInfo* info, TextureFillExtra* extra);
    static void drawMesh(void* state, void* buffers, void* reserved, void* report);
    void drawMeshImpl(const std::uint8_t* state, const std::uint8_t* buffers);
    bool initMeshPipeline();

    struct Pending {
        std::int32_t width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
    };

    void* slots_[12] = {};
    ID3D11Device* device_;
    ID3D11DeviceContext* context_;
    std::deque<HostTexture> textures_;  // handed to the library; released with the table
    std::deque<Pending> pending_;

    // draw_mesh pipeline
    bool meshReady_ = false;
    ID3D11VertexShader* meshVs_ = nullptr;
    ID3D11PixelShader* meshPs_ = nullptr;
    ID3D11InputLayout* meshLayout_ = nullptr;
    ID3D11Buffer* meshConstants_ = nullptr;
    ID3D11Buffer* meshVertices_ = nullptr;
    ID3D11Buffer* meshIndices_ = nullptr;
    UINT vertexCapacity_ = 0, indexCapacity_ = 0;
    ID3D11BlendState* meshBlend_ = nullptr;
    ID3D11SamplerState* meshSampler_ = nullptr;
    ID3D11RasterizerState* meshRaster_ = nullptr;
    ID3D11RasterizerState* meshRasterScissor_ = nullptr;
    ID3D11ShaderResourceView* meshWhite_ = nullptr;
};

}  // namespace refhost
