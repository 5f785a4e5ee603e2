// The quad pipeline drawn one quad at a time: per quad, one map of a 48-byte
// constant buffer (tint, rectangle, viewport and alpha-only switch) and one
// draw of a four-vertex strip made from the vertex index, with the library's
// blend, sampler, rasterizer and depth states. It is what the library's
// batched drawing must match pixel for pixel, and the cost the draw
// benchmark compares the library with.
#pragma once

#include <d3d11.h>
#include <d3dcompiler.h>

#include <cfloat>
#include <cstring>

#include <vector>

#include "com_ref.h"
#include "recording_quads.h"

namespace perquad {

// Draws textured or plain rectangles on Direct3D 11, with no vertex buffer and no batching. The
// HLSL below places a quad from one constant buffer, and the class after it owns the matching
// device objects. create must succeed before anything else, then begin sets the fixed state and
// the target size, and each draw refills the buffer and issues its own call. Binding a render
// target is left to the caller. As a worked case, vertex ids 0 to 3 give corners (0,0), (1,0),
// (0,1), (1,1); on a 200 x 100 target a rectangle at (50, 25) puts corner 0 at clip position
// (-0.5, 0.5).
inline constexpr char kPerQuadHlsl[] = R"HLSL(
cbuffer CB : register(b0)
{
    float4 tint;
    float4 rect;
    float4 vp;
};
Texture2D tex0 : register(t0);
SamplerState smp0 : register(s0);
struct VSOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};
VSOut vs_main(uint id : SV_VertexID)
{
    VSOut o;
    float2 corner = float2(id & 1, id >> 1);
    float2 px = rect.xy + corner * rect.zw;
    o.pos = float4(px.x / vp.x * 2.0 - 1.0, 1.0 - px.y / vp.y * 2.0, 0.0, 1.0);
    o.uv = corner;
    return o;
}
float4 ps_main(VSOut i) : SV_Target
{
    float4 t = tex0.Sample(smp0, i.uv);
    if (vp.z > 0.5)
    {
        float a = t.r * tint.a;
        return float4(tint.rgb * a, a);
    }
    return t * tint;
}
)HLSL";

class PerQuadPipeline {
public:
    // Individual HRESULTs are not looked at: a step that fails leaves its reference null, and the
    // final test returns true only when all eight kept objects exist.
    bool create(ID3D11Device* device) {
        shim::Com<ID3DBlob> v, p;
        // The length leaves out the literal's terminating zero, which is not part of the source.
        D3DCompile(kPerQuadHlsl, sizeof kPerQuadHlsl - 1, nullptr, nullptr, nullptr, "vs_main",
                   "vs_4_0", 0, 0, v.put(), nullptr);
        D3DCompile(kPerQuadHlsl, sizeof kPerQuadHlsl - 1, nullptr, nullptr, nullptr, "ps_main",
                   "ps_4_0", 0, 0, p.put(), nullptr);
        if (!v || !p) return false;
        device->CreateVertexShader(v->GetBufferPointer(), v->GetBufferSize(), nullptr, vs_.put());
        device->CreatePixelShader(p->GetBufferPointer(), p->GetBufferSize(), nullptr, ps_.put());
        // 48 bytes are the cbuffer's three float4 values; Direct3D requires a multiple of 16.
        // Dynamic usage with CPU write access is what lets draw map it.
        D3D11_BUFFER_DESC bd{
            48, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
        device->CreateBuffer(&bd, nullptr, cb_.put());
        D3D11_BLEND_DESC bl{};
        // Blending for premultiplied colour: result = source + destination * (1 - source alpha).
        // Red at half alpha, (0.5, 0, 0, 0.5), over opaque white gives (1, 0.5, 0.5, 1).
        bl.RenderTarget[0] = {TRUE,
                              D3D11_BLEND_ONE,
                              D3D11_BLEND_INV_SRC_ALPHA,
                              D3D11_BLEND_OP_ADD,
                              D3D11_BLEND_ONE,
                              D3D11_BLEND_INV_SRC_ALPHA,
                              D3D11_BLEND_OP_ADD,
                              D3D11_COLOR_WRITE_ENABLE_ALL};
        device->CreateBlendState(&bl, blend_.put());
        D3D11_SAMPLER_DESC sd{};
        sd.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
        sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        // The zeroed description would leave MaxLOD at 0 and pin sampling to the largest mip
        // level.
        sd.MaxLOD = FLT_MAX;
        device->CreateSamplerState(&sd, sampler_.put());
        D3D11_RASTERIZER_DESC rd{};
        rd.FillMode = D3D11_FILL_SOLID;
        // Without culling, the winding of the strip's triangles does not matter.
        rd.CullMode = D3D11_CULL_NONE;
        rd.DepthClipEnable = TRUE;
        device->CreateRasterizerState(&rd, rasterizer_.put());
        // Zeroed, so depth and stencil tests are off and later quads cover earlier ones.
        D3D11_DEPTH_STENCIL_DESC dd{};
        device->CreateDepthStencilState(&dd, depth_.put());
        // One white texel: multiplying it by the tint yields the tint, so solid rectangles need no
        // shader of their own.
        D3D11_TEXTURE2D_DESC td{1,
                                1,
                                1,
                                1,
                                DXGI_FORMAT_R8G8B8A8_UNORM,
                                {1, 0},
                                D3D11_USAGE_IMMUTABLE,
                                D3D11_BIND_SHADER_RESOURCE,
                                0,
                                0};
        static const unsigned char kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        D3D11_SUBRESOURCE_DATA init{kWhite, 4, 0};
        shim::Com<ID3D11Texture2D> white;
        device->CreateTexture2D(&td, &init, white.put());
        if (white) device->CreateShaderResourceView(white.get(), nullptr, white_.put());
        return vs_ && ps_ && cb_ && blend_ && sampler_ && rasterizer_ && depth_ && white_;
    }

    // Binds the shaders and states, and a full viewport of the target's size.
    void begin(ID3D11DeviceContext* ctx, float targetWidth, float targetHeight) {
        // Kept for draw, whose vertex shader divides by them; both must be nonzero.
        width_ = targetWidth;
        height_ = targetHeight;
        const D3D11_VIEWPORT vp{0.0f, 0.0f, targetWidth, targetHeight, 0.0f, 1.0f};
        ctx->RSSetViewports(1, &vp);
        // No input layout or vertex buffer is needed, since the shader works from SV_VertexID
        // alone.
        ctx->IASetInputLayout(nullptr);
        ctx->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        ctx->VSSetShader(vs_.get(), nullptr, 0);
        ctx->PSSetShader(ps_.get(), nullptr, 0);
        ctx->PSSetSamplers(0, 1, sampler_.address());
        const float factor[4] = {0, 0, 0, 0};
        ctx->OMSetBlendState(blend_.get(), factor, 0xffffffffu);
        ctx->RSSetState(rasterizer_.get());
        ctx->OMSetDepthStencilState(depth_.get(), 0);
    }

    // One quad in target pixels; tint premultiplied. A null view draws the
    // tint as a solid rectangle.
    void draw(ID3D11DeviceContext* ctx, ID3D11ShaderResourceView* view, float x, float y, float w,
              float h, const float (&tint)[4], bool alphaOnly) {
        D3D11_MAPPED_SUBRESOURCE m{};
        // Discarding hands out fresh memory, so quads already queued keep their own constants; the
        // old contents are lost, and all 48 bytes must be written. If mapping fails, the quad is
        // skipped.
        if (FAILED(ctx->Map(cb_.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &m))) return;
        // The order must match the cbuffer: tint, rect, then vp with the alpha-only switch in z,
        // which the pixel shader compares with 0.5.
        const float c[12] = {tint[0],
                             tint[1],
                             tint[2],
                             tint[3],
                             x,
                             y,
                             w,
                             h,
                             width_,
                             height_,
                             alphaOnly ? 1.0f : 0.0f,
                             0};
        std::memcpy(m.pData, c, sizeof c);
        ctx->Unmap(cb_.get(), 0);
        // Both stages need the buffer: the vertex shader reads rect and vp.xy, the pixel shader
        // tint and vp.z.
        ctx->VSSetConstantBuffers(0, 1, cb_.address());
        ctx->PSSetConstantBuffers(0, 1, cb_.address());
        if (view == nullptr) view = white_.get();
        ctx->PSSetShaderResources(0, 1, &view);
        ctx->Draw(4, 0);
    }

    // Quads a recording renderer took, moved by (dx, dy): the display's
    // place in the target.
    void drawRecorded(ID3D11DeviceContext* ctx, const std::vector<shim::RecordedQuad>& quads,
                      float dx = 0.0f, float dy = 0.0f) {
        for (const shim::RecordedQuad& q : quads) {
            const float tint[4] = {q.tint.r, q.tint.g, q.tint.b, q.tint.a};
            // The recorded view is an untyped pointer, so it must really be a shader resource view
            // of this context's device, or null. The offset moves the quad without scaling it.
            draw(ctx, static_cast<ID3D11ShaderResourceView*>(q.view), q.x + dx, q.y + dy, q.w, q.h,
                 tint, q.alphaOnly);
        }
    }

private:
    shim::Com<ID3D11VertexShader> vs_;
    shim::Com<ID3D11PixelShader> ps_;
    shim::Com<ID3D11Buffer> cb_;
    shim::Com<ID3D11BlendState> blend_;
    shim::Com<ID3D11SamplerState> sampler_;
    shim::Com<ID3D11RasterizerState> rasterizer_;
    shim::Com<ID3D11DepthStencilState> depth_;
    shim::Com<ID3D11ShaderResourceView> white_;
    float width_ = 0, height_ = 0;
};

}  // namespace perquad
