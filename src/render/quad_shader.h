// The quad pipeline's HLSL, compiled at run time for shader model 4.0.
//
// Quads come as vertices of a batch: each corner carries its position in
// viewport pixels (y down), its texture coordinate, the quad's premultiplied
// tint and its alpha-only switch, so one draw covers many quads. The vertex
// shader turns pixels into clip space with the viewport size of the frame
// (constant buffer 0). The pixel shader multiplies the texture by the tint,
// or, in alpha-only mode, uses the texture's red channel as coverage of the
// tint. Tint and switch are the same at every corner of a quad and are not
// interpolated.
#pragma once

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
    float2 px : POSITION;
    float2 uv : TEXCOORD0;
    float4 tint : COLOR0;
    float alphaOnly : TEXCOORD1;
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
    o.pos = float4(v.px.x / vp.x * 2.0 - 1.0, 1.0 - v.px.y / vp.y * 2.0, 0.0, 1.0);
    o.uv = v.uv;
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

// One corner of a quad as the vertex shader reads it.
struct QuadVertex {
    float x, y;
    float u, v;
    float r, g, b, a;
    float alphaOnly;
};
static_assert(sizeof(QuadVertex) == 36, "nine floats");

}  // namespace shim
