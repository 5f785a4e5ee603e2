// scene_draw_win: the cost of drawing a scene with the library's quad
// pipeline, next to the floor set by the device itself.
//
// On one Direct3D 11 device, in one run, it times
//   - YoxiPlayerDraw of a 200-node scene whose nodes show image files,
//   - the same scene with directory images (frame files probed every draw),
//   - a bare loop of the same number of constant-buffer maps and 4-vertex
//     draws with the same shaders and states,
// each frame ended by waiting for the device, and prints the time per frame
// and the ratio of each scene to the bare loop.
//
//   wine-run.sh build/win build/win/bin/scene_draw_win.exe [frames]
// (cmake --build build/win --target scene_draw_win builds it; it runs in a
// scratch directory it makes under the working directory.)
#include <d3d11.h>
#include <d3dcompiler.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "player.h"
#include "png_writer.h"
#include "quad_shader.h"
#include "reference_gdraw.h"
#include "shim_state.h"

namespace {

constexpr int kNodes = 200;
constexpr int kWidth = 1280, kHeight = 720;

double nowSeconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Waits until the device has finished everything submitted so far.
void finish(ID3D11Device* device, ID3D11DeviceContext* context) {
    static ID3D11Query* query = [&] {
        D3D11_QUERY_DESC qd{D3D11_QUERY_EVENT, 0};
        ID3D11Query* q = nullptr;
        device->CreateQuery(&qd, &q);
        return q;
    }();
    context->End(query);
    BOOL done = FALSE;
    while (context->GetData(query, &done, sizeof done, 0) != S_OK || !done) {
    }
}

void writeImage(const std::string& path, int w, int h, unsigned char shade) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4, shade);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 200;
    pngwriter::writePng(path, w, h, px);
}

YoxiPlayer* makeScene(bool directoryImages) {
    YoxiPlayer* player = shim::createPlayer(nullptr, 0, directoryImages ? "dirs" : "files");
    player->stageWidth = kWidth;
    player->stageHeight = kHeight;
    player->displayWidth = kWidth;
    player->displayHeight = kHeight;
    for (int i = 0; i < kNodes; ++i) {
        shim::NodeRef n = shim::makeObjectNode();
        n->x = (i % 20) * 60;
        n->y = (i / 20) * 60;
        n->image =
            directoryImages ? "frames/n" + std::to_string(i) : "img/" + std::to_string(i) + ".png";
        player->root->appendChild(n);
    }
    return player;
}

// The floor: per quad one map of a 48-byte constant buffer and one draw of
// four vertices, with the library's shaders and states.
struct BareLoop {
    ID3D11VertexShader* vs = nullptr;
    ID3D11PixelShader* ps = nullptr;
    ID3D11Buffer* cb = nullptr;
    ID3D11BlendState* blend = nullptr;
    ID3D11SamplerState* sampler = nullptr;
    ID3D11RasterizerState* rasterizer = nullptr;
    ID3D11DepthStencilState* depth = nullptr;

    bool init(ID3D11Device* device) {
        ID3DBlob* v = nullptr;
        ID3DBlob* p = nullptr;
        D3DCompile(shim::kQuadShaderHlsl, sizeof shim::kQuadShaderHlsl - 1, nullptr, nullptr,
                   nullptr, "vs_main", "vs_4_0", 0, 0, &v, nullptr);
        D3DCompile(shim::kQuadShaderHlsl, sizeof shim::kQuadShaderHlsl - 1, nullptr, nullptr,
                   nullptr, "ps_main", "ps_4_0", 0, 0, &p, nullptr);
        if (v == nullptr || p == nullptr) return false;
        device->CreateVertexShader(v->GetBufferPointer(), v->GetBufferSize(), nullptr, &vs);
        device->CreatePixelShader(p->GetBufferPointer(), p->GetBufferSize(), nullptr, &ps);
        v->Release();
        p->Release();
        D3D11_BUFFER_DESC bd{
            48, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
        device->CreateBuffer(&bd, nullptr, &cb);
        D3D11_BLEND_DESC bl{};
        bl.RenderTarget[0] = {TRUE,
                              D3D11_BLEND_ONE,
                              D3D11_BLEND_INV_SRC_ALPHA,
                              D3D11_BLEND_OP_ADD,
                              D3D11_BLEND_ONE,
                              D3D11_BLEND_INV_SRC_ALPHA,
                              D3D11_BLEND_OP_ADD,
                              D3D11_COLOR_WRITE_ENABLE_ALL};
        device->CreateBlendState(&bl, &blend);
        D3D11_SAMPLER_DESC sd{};
        sd.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
        sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        sd.MaxLOD = 3.402823466e+38f;
        device->CreateSamplerState(&sd, &sampler);
        D3D11_RASTERIZER_DESC rd{};
        rd.FillMode = D3D11_FILL_SOLID;
        rd.CullMode = D3D11_CULL_NONE;
        rd.DepthClipEnable = TRUE;
        device->CreateRasterizerState(&rd, &rasterizer);
        D3D11_DEPTH_STENCIL_DESC dd{};
        device->CreateDepthStencilState(&dd, &depth);
        return vs && ps && cb && blend && sampler && rasterizer;
    }

    void frame(ID3D11DeviceContext* ctx, ID3D11ShaderResourceView* const* views) {
        ctx->IASetInputLayout(nullptr);
        ctx->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        ctx->VSSetShader(vs, nullptr, 0);
        ctx->PSSetShader(ps, nullptr, 0);
        ctx->PSSetSamplers(0, 1, &sampler);
        const float factor[4] = {0, 0, 0, 0};
        ctx->OMSetBlendState(blend, factor, 0xffffffffu);
        ctx->RSSetState(rasterizer);
        ctx->OMSetDepthStencilState(depth, 0);
        for (int i = 0; i < kNodes; ++i) {
            D3D11_MAPPED_SUBRESOURCE m{};
            if (FAILED(ctx->Map(cb, 0, D3D11_MAP_WRITE_DISCARD, 0, &m))) continue;
            const float c[12] = {1,
                                 1,
                                 1,
                                 1,
                                 float((i % 20) * 60),
                                 float((i / 20) * 60),
                                 16,
                                 16,
                                 float(kWidth),
                                 float(kHeight),
                                 0,
                                 0};
            std::memcpy(m.pData, c, sizeof c);
            ctx->Unmap(cb, 0);
            ctx->VSSetConstantBuffers(0, 1, &cb);
            ctx->PSSetConstantBuffers(0, 1, &cb);
            ctx->PSSetShaderResources(0, 1, &views[i]);
            ctx->Draw(4, 0);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    CreateDirectoryA("scene_draw_bench", nullptr);
    SetCurrentDirectoryA("scene_draw_bench");
    CreateDirectoryA("img", nullptr);
    CreateDirectoryA("frames", nullptr);
    for (int i = 0; i < kNodes; ++i) {
        const unsigned char shade = static_cast<unsigned char>(40 + i);
        writeImage("img/" + std::to_string(i) + ".png", 16, 16, shade);
        const std::string dir = "frames/n" + std::to_string(i);
        CreateDirectoryA(dir.c_str(), nullptr);
        writeImage(dir + "/1.png", 16, 16, shade);
    }

    refhost::Device device;
    refhost::RenderTarget target;
    if (!device.create() || !target.create(device.device, kWidth, kHeight)) {
        std::fprintf(stderr, "no Direct3D 11 device\n");
        return 1;
    }
    refhost::ReferenceGDraw gdraw(device.device, device.context);
    YoxiSetGDraw(gdraw.table());
    YoxiPlayer* files = makeScene(false);
    YoxiPlayer* dirs = makeScene(true);

    // Textures for the bare loop, one per quad like the scene's.
    std::vector<ID3D11ShaderResourceView*> views;
    for (int i = 0; i < kNodes; ++i) {
        std::vector<std::uint8_t> px(16 * 16 * 4, static_cast<std::uint8_t>(40 + i));
        D3D11_TEXTURE2D_DESC td{16,
                                16,
                                1,
                                1,
                                DXGI_FORMAT_R8G8B8A8_UNORM,
                                {1, 0},
                                D3D11_USAGE_IMMUTABLE,
                                D3D11_BIND_SHADER_RESOURCE,
                                0,
                                0};
        D3D11_SUBRESOURCE_DATA init{px.data(), 64, 0};
        ID3D11Texture2D* t = nullptr;
        ID3D11ShaderResourceView* v = nullptr;
        device.device->CreateTexture2D(&td, &init, &t);
        device.device->CreateShaderResourceView(t, nullptr, &v);
        t->Release();
        views.push_back(v);
    }
    BareLoop bare;
    if (!bare.init(device.device)) {
        std::fprintf(stderr, "bare loop shaders failed\n");
        return 1;
    }

    auto timeIt = [&](auto&& drawFrame) {
        for (int i = 0; i < 20; ++i) {  // warm-up: textures, pipeline, caches
            target.bind(device.context);
            drawFrame();
            finish(device.device, device.context);
        }
        const double start = nowSeconds();
        for (int i = 0; i < frames; ++i) {
            target.bind(device.context);
            drawFrame();
            finish(device.device, device.context);
        }
        return (nowSeconds() - start) / frames;
    };
    // Interleaved rounds, so drift in the machine's load affects all three.
    double tFiles = 0, tDirs = 0, tBare = 0;
    const int rounds = 3;
    for (int r = 0; r < rounds; ++r) {
        // The order rotates from round to round, so no variant always runs
        // first or last.
        for (int k = 0; k < 3; ++k) {
            switch ((r + k) % 3) {
                case 0: tBare += timeIt([&] { bare.frame(device.context, views.data()); }); break;
                case 1: tFiles += timeIt([&] { YoxiPlayerDraw(files); }); break;
                default: tDirs += timeIt([&] { YoxiPlayerDraw(dirs); }); break;
            }
        }
    }
    tBare /= rounds;
    tFiles /= rounds;
    tDirs /= rounds;
    std::printf("%d nodes, %d frames x %d rounds, display %dx%d\n", kNodes, frames, rounds, kWidth,
                kHeight);
    std::printf("bare loop (maps + draws)   %9.1f us/frame\n", tBare * 1e6);
    std::printf("scene, file images         %9.1f us/frame   ratio %.2f\n", tFiles * 1e6,
                tFiles / tBare);
    std::printf("scene, directory images    %9.1f us/frame   ratio %.2f\n", tDirs * 1e6,
                tDirs / tBare);
    return 0;
}
