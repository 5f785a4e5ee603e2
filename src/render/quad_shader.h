// The quad pipeline's HLSL, compiled at run time for shader model 4.0.
//
// Quads come as records of a batch: each quad is one record of four float4
// texels in a texture the vertex shader reads (vertex shader resource 0;
// rows of kQuadRecordRowTexels texels, so a record never spans two rows),
// holding its rectangle in viewport pixels (y down: left, top, right,
// bottom), the part of its texture it shows, its premultiplied tint and its
// alpha-only switch. The draw is indexed as four corners per quad (vertex id = quad * 4 + corner);
// the vertex shader reads the quad's record and takes each corner's
// coordinates from it as they are: corner 0 (left, top), 1 (right, top),
// 2 (left, bottom), 3 (right, bottom). It turns pixels into clip space with
// the viewport size of the frame (constant buffer 0). The pixel shader
// multiplies the texture by the tint, or, in alpha-only mode, uses the
// texture's red channel as coverage of the tint. Tint and switch are the
// same at every corner of a quad and are not interpolated.
#pragma once

#include "quad_renderer.h"

namespace shim {

inline constexpr char kQuadShaderHlsl[] = R"HLSL(
cbuffer Frame : register(b0)
{
    float4 vp;
};
Texture2D<float4> quads : register(t0);
Texture2D tex0 : register(t0);
SamplerState smp0 : register(s0);
struct VSOut
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    nointerpolation float4 tint : COLOR0;
    nointerpolation float alphaOnly : TEXCOORD1;
};
VSOut vs_main(uint id : SV_VertexID)
{
    VSOut o;
    uint corner = id & 3;
    uint first = (id >> 2) * 4;
    int3 at = int3(first & 4095, first >> 12, 0);
    float4 rect = quads.Load(at);
    float4 uvRect = quads.Load(at + int3(1, 0, 0));
    float2 px = rect.xy;
    float2 uv = uvRect.xy;
    if ((corner & 1) != 0)
    {
        px.x = rect.z;
        uv.x = uvRect.z;
    }
    if ((corner & 2) != 0)
    {
        px.y = rect.w;
        uv.y = uvRect.w;
    }
    o.pos = float4(px.x / vp.x * 2.0 - 1.0, 1.0 - px.y / vp.y * 2.0, 0.0, 1.0);
    o.uv = uv;
    o.tint = quads.Load(at + int3(2, 0, 0));
    o.alphaOnly = quads.Load(at + int3(3, 0, 0)).x;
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

// The texels of a row of the record texture (the shader's 4095 and 12).
inline constexpr unsigned kQuadRecordRowTexels = 4096;

// One quad as the vertex shader reads it: four float4 texels of the batch's
// record texture.
struct QuadRecord {
    float left, top, right, bottom;
    QuadUv uv;
    QuadTint tint;
    float alphaOnly;
    float unused[3];
};
static_assert(sizeof(QuadRecord) == 64, "four float4");

}  // namespace shim
