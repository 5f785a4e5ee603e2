// The quad pipeline's HLSL, compiled at run time for shader model 4.0.
//
// The vertex shader makes the four corners of a triangle strip from the
// vertex index alone (no vertex buffer, no input layout) and places them at
// rect.xy + corner * rect.zw in viewport pixels, y down. The pixel shader
// multiplies the texture by the premultiplied tint, or, in alpha-only mode,
// uses the texture's red channel as coverage of the tint.
#pragma once

namespace shim {

inline constexpr char kQuadShaderHlsl[] = R"HLSL(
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

}  // namespace shim
