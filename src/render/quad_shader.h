// The quad pipeline's HLSL, compiled at run time for shader model 4.0.
//
// Quads come as instances of one draw: each quad is one record holding its
// rectangle in viewport pixels (y down: left, top, right, bottom), the part
// of its texture it shows, its premultiplied tint and its alpha-only switch.
// The vertex shader makes the quad's four corners from the vertex id, in the
// order of a triangle strip: (left, top), (right, top), (left, bottom),
// (right, bottom), each corner taking its coordinates from the record as
// they are, and turns pixels into clip space with the viewport size of the
// frame (constant buffer 0). The pixel shader multiplies the texture by the
// tint, or, in alpha-only mode, uses the texture's red channel as coverage of
// the tint. Tint and switch are the same at every corner of a quad and are
// not interpolated.
#pragma once

#include "quad_renderer.h"

namespace shim {

inline constexpr char kQuadShaderHlsl[] = R"HLSL(
cbuffer Frame : register(b0)
{
    float4 vp;
};
Texture2D tex0 : register(t0);
SamplerState smp0 : register(s0);
struct VSIn
{
    float4 rect : POSITION;
    float4 uvRect : TEXCOORD0;
    float4 tint : COLOR0;
    float alphaOnly : TEXCOORD1;
    uint corner : SV_VertexID;
};
struct VSOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    nointerpolation float4 tint : COLOR0;
    nointerpolation float alphaOnly : TEXCOORD1;
};
VSOut vs_main(VSIn v)
{
    VSOut o;
    float2 px = v.rect.xy;
    float2 uv = v.uvRect.xy;
    if ((v.corner & 1) != 0)
    {
        px.x = v.rect.z;
        uv.x = v.uvRect.z;
    }
    if ((v.corner & 2) != 0)
    {
        px.y = v.rect.w;
        uv.y = v.uvRect.w;
    }
    o.pos = float4(px.x / vp.x * 2.0 - 1.0, 1.0 - px.y / vp.y * 2.0, 0.0, 1.0);
    o.uv = uv;
    o.tint = v.tint;
    o.alphaOnly = v.alphaOnly;
    return o;
}
float4 ps_main(VSOut i) : SV_Target
{
    float4 t = tex0.Sample(smp0, i.uv);
    if (i.alphaOnly > 0.5)
    {
        float a = t.r * i.tint.a;
        return float4(i.tint.rgb * a, a);
    }
    return t * i.tint;
}
)HLSL";

// One quad as the vertex shader reads it: an instance of the batch's draw.
struct QuadInstance {
    float left, top, right, bottom;
    QuadUv uv;
    QuadTint tint;
    float alphaOnly;
};
static_assert(sizeof(QuadInstance) == 52, "thirteen floats");

}  // namespace shim
