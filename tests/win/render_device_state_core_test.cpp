// The game's Direct3D 11 state around the library's drawing: a game binds
// an object or value of its own in every slot the library's quad batch could
// disturb, the library draws a scene, and the game finds every binding back
// and every object's reference count as before. Also after the game moved to
// another device and after it destroyed the player. And batching: a scene of
// overlapping quads drawn in batches is, pixel for pixel, what drawing its
// quads one at a time gives, and so is each frame of a scene drawn again,
// changed and changed back.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "com_ref.h"
#include "per_quad_pipeline_win32.h"
#include "player.h"
#include "player_record.h"
#include "png_writer.h"
#include "quad_renderer.h"
#include "recording_quads.h"
#include "reference_gdraw.h"
#include "scene_drawing.h"
#include "shim_state.h"
#include "texture_cache.h"

namespace {

using shim::Com;

// Targets, depth texture, stage and display of the state test all use this side, so one scene unit
// is one target pixel there and the pixel positions checked can be read straight off the node's
// coordinates.
constexpr int kSide = 32;
// The API's own slot limits size the arrays here, so a slot the library restores only partly, such
// as the first viewport out of sixteen, is noticed.
constexpr UINT kTargets = D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT;
constexpr UINT kViewports = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
constexpr UINT kVertexSlots = D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;

// COM has no way to ask for a count, but Release returns the count left after it. Taking a
// reference and giving it back therefore yields the current number and changes nothing. The object
// must not be null.
UINT referenceCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Writes a w x h image of one colour, relative to the working directory, where the nodes' image
// names must find it. A failed write is reported here but only leaves this helper; the calling
// test goes on.
void writeImage(const char* path, int w, int h, const unsigned char (&rgba)[4]) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) std::memcpy(&px[i], rgba, 4);
    ASSERT_TRUE(pngwriter::writePng(path, w, h, px));
}

// Every object and value the game binds, all distinct from what the library
// binds.
struct GameState {
    // One texture per target gives every slot a view with its own address, so two slots given back
    // in the wrong order are told apart.
    Com<ID3D11Texture2D> targetTextures[kTargets];
    Com<ID3D11RenderTargetView> targets[kTargets];
    Com<ID3D11Texture2D> depthTexture;
    Com<ID3D11DepthStencilView> depth;
    D3D11_VIEWPORT viewports[kViewports];
    D3D11_RECT scissors[kViewports];
    Com<ID3D11VertexShader> vs;
    Com<ID3D11PixelShader> ps;
    // Made from the vertex shader's code with stream output: Wine's shader
    // compiler cannot compile a geometry shader. Empty when the device
    // cannot make one either.
    Com<ID3D11GeometryShader> gs;
    Com<ID3D11InputLayout> layout;
    // Four buffers are spread over all the vertex slots by vertexBuffer(); strides and offsets
    // tell apart the slots that share one.
    Com<ID3D11Buffer> vertexBuffers[4];
    UINT strides[kVertexSlots];
    UINT offsets[kVertexSlots];
    // The vertex-buffer slots the device keeps (Wine's keeps 16 of 32).
    UINT vertexSlots = kVertexSlots;
    Com<ID3D11Buffer> indexBuffer;
    // Two of each, so that a neighbouring slot holds a different object. The constant buffers are
    // bound in opposite order in the two stages.
    Com<ID3D11Buffer> constants[2];
    Com<ID3D11Texture2D> texture;
    Com<ID3D11ShaderResourceView> views[2];
    Com<ID3D11SamplerState> samplers[2];
    Com<ID3D11RasterizerState> rasterizer;
    Com<ID3D11DepthStencilState> depthStencil;
    Com<ID3D11BlendState> blend;
    // None of these three is the context's default (factor 1, mask all ones, reference 0), so a
    // library that resets the state instead of restoring it is caught. The factors are exact in
    // binary and can be compared byte for byte.
    const float blendFactor[4] = {0.125f, 0.25f, 0.5f, 0.75f};
    const UINT sampleMask = 0x0000000Fu;
    const UINT stencilRef = 7;

    // Makes everything on one device and returns false when a required object could not be made.
    // Each step is joined with "ok &&", so after the first failure no later call is tried. Only
    // the geometry shader may fail without affecting the result.
    bool create(ID3D11Device* device) {
        bool ok = true;
        for (UINT i = 0; i < kTargets; ++i) {
            D3D11_TEXTURE2D_DESC td{};
            td.Width = td.Height = kSide;
            td.MipLevels = td.ArraySize = 1;
            td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
            td.SampleDesc.Count = 1;
            td.BindFlags = D3D11_BIND_RENDER_TARGET;
            ok = ok && SUCCEEDED(device->CreateTexture2D(&td, nullptr, targetTextures[i].put())) &&
                 SUCCEEDED(device->CreateRenderTargetView(targetTextures[i].get(), nullptr,
                                                          targets[i].put()));
        }
        // Direct3D wants the depth view and the render targets bound together to agree in size and
        // sample count, hence the same side and a single sample.
        D3D11_TEXTURE2D_DESC dd{};
        dd.Width = dd.Height = kSide;
        dd.MipLevels = dd.ArraySize = 1;
        dd.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
        dd.SampleDesc.Count = 1;
        dd.BindFlags = D3D11_BIND_DEPTH_STENCIL;
        ok = ok && SUCCEEDED(device->CreateTexture2D(&dd, nullptr, depthTexture.put())) &&
             SUCCEEDED(device->CreateDepthStencilView(depthTexture.get(), nullptr, depth.put()));
        // Every slot gets its own numbers. Slot 3, for example, has the viewport 3, 4, 13 x 15
        // with depth 0.25 to 0.75, and the scissor rectangle 3, 5, 12, 14.
        for (UINT i = 0; i < kViewports; ++i) {
            const float f = static_cast<float>(i);
            viewports[i] = {f, f + 1, 10 + f, 12 + f, 0.25f, 0.75f};
            scissors[i] = {static_cast<LONG>(i), static_cast<LONG>(i + 2), static_cast<LONG>(i + 9),
                           static_cast<LONG>(i + 11)};
        }

        static const char kHlsl[] =
            "float4 vs_main(float2 p : POSITION) : SV_Position { return float4(p, 0, 1); }\n"
            "float4 ps_main() : SV_Target { return float4(1, 0, 1, 1); }\n";
        // The vertex shader's code is needed three times below: for the shader itself, for
        // checking the input layout against its POSITION input, and for the stream-output geometry
        // shader.
        Com<ID3DBlob> vsCode, psCode;
        ok = ok &&
             SUCCEEDED(D3DCompile(kHlsl, sizeof kHlsl - 1, nullptr, nullptr, nullptr, "vs_main",
                                  "vs_4_0", 0, 0, vsCode.put(), nullptr)) &&
             SUCCEEDED(D3DCompile(kHlsl, sizeof kHlsl - 1, nullptr, nullptr, nullptr, "ps_main",
                                  "ps_4_0", 0, 0, psCode.put(), nullptr));
        // The blobs are dereferenced from here on and are empty if compiling failed, so this
        // cannot wait for the common return at the end.
        if (!ok) return false;
        const D3D11_INPUT_ELEMENT_DESC element{
            "POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
        ok = SUCCEEDED(device->CreateVertexShader(vsCode->GetBufferPointer(),
                                                  vsCode->GetBufferSize(), nullptr, vs.put())) &&
             SUCCEEDED(device->CreatePixelShader(psCode->GetBufferPointer(),
                                                 psCode->GetBufferSize(), nullptr, ps.put())) &&
             SUCCEEDED(device->CreateInputLayout(&element, 1, vsCode->GetBufferPointer(),
                                                 vsCode->GetBufferSize(), layout.put()));
        // Stream output writes the four float components of SV_Position, which makes 4 x 4 = 16
        // bytes per vertex, the stride given below.
        const D3D11_SO_DECLARATION_ENTRY so{0, "SV_Position", 0, 0, 4, 0};
        const UINT soStride = 16;
        // A failure leaves gs null and does not touch ok. objects() then skips it, and the
        // geometry shader check compares null with null.
        if (FAILED(device->CreateGeometryShaderWithStreamOutput(
                vsCode->GetBufferPointer(), vsCode->GetBufferSize(), &so, 1, &soStride, 1,
                D3D11_SO_NO_RASTERIZED_STREAM, nullptr, gs.put())))
            gs.reset();

        // The buffers are created without contents: the test binds them and looks for them again,
        // but issues no draw that reads them.
        D3D11_BUFFER_DESC vb{};
        vb.ByteWidth = 256;
        vb.BindFlags = D3D11_BIND_VERTEX_BUFFER;
        for (auto& b : vertexBuffers)
            ok = ok && SUCCEEDED(device->CreateBuffer(&vb, nullptr, b.put()));
        // Strides run from 4 to 128 without repeating, while offsets cycle through 0, 16, 32, 48
        // and 64. Slot 7, for example, gets buffer 3, stride 32 and offset 32.
        for (UINT i = 0; i < kVertexSlots; ++i) {
            strides[i] = 4 + 4 * i;
            offsets[i] = 16 * (i % 5);
        }
        D3D11_BUFFER_DESC ib{};
        ib.ByteWidth = 64;
        ib.BindFlags = D3D11_BIND_INDEX_BUFFER;
        ok = ok && SUCCEEDED(device->CreateBuffer(&ib, nullptr, indexBuffer.put()));
        // Direct3D 11 requires a constant buffer's size to be a multiple of 16 bytes; this is the
        // smallest.
        D3D11_BUFFER_DESC cb{};
        cb.ByteWidth = 16;
        cb.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        for (auto& c : constants) ok = ok && SUCCEEDED(device->CreateBuffer(&cb, nullptr, c.put()));

        D3D11_TEXTURE2D_DESC td{};
        td.Width = td.Height = 2;
        td.MipLevels = td.ArraySize = 1;
        td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        td.SampleDesc.Count = 1;
        td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        ok = ok && SUCCEEDED(device->CreateTexture2D(&td, nullptr, texture.put()));
        for (auto& v : views)
            ok = ok && SUCCEEDED(device->CreateShaderResourceView(texture.get(), nullptr, v.put()));
        // Direct3D 11 returns the same state object for equal descriptions. The differing MaxLOD,
        // 3 and 4, is what makes these two samplers two objects that a pointer comparison can tell
        // apart.
        for (int i = 0; i < 2; ++i) {
            D3D11_SAMPLER_DESC sd{};
            sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
            sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
            sd.MaxLOD = 3.0f + static_cast<float>(i);
            ok = ok && SUCCEEDED(device->CreateSamplerState(&sd, samplers[i].put()));
        }
        // Wireframe, front culling and the scissor test would visibly spoil a filled quad, so the
        // pixel check also shows that the library drew with its own rasterizer state and not with
        // this one.
        D3D11_RASTERIZER_DESC rd{};
        rd.FillMode = D3D11_FILL_WIREFRAME;
        rd.CullMode = D3D11_CULL_FRONT;
        rd.ScissorEnable = TRUE;
        ok = ok && SUCCEEDED(device->CreateRasterizerState(&rd, rasterizer.put()));
        // The comparison is GREATER with depth writes on, unlike the default LESS, so falling back
        // to the default state is noticed as well.
        D3D11_DEPTH_STENCIL_DESC ds{};
        ds.DepthEnable = TRUE;
        ds.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
        ds.DepthFunc = D3D11_COMPARISON_GREATER;
        ok = ok && SUCCEEDED(device->CreateDepthStencilState(&ds, depthStencil.put()));
        // Only red is written, scaled by the blend factor. If the library drew white through this
        // state onto opaque black, the pixel would be about 0xFF000020 (0.125 x 255 is about 32)
        // and not the 0xFFFFFFFF the test expects.
        D3D11_BLEND_DESC bd{};
        bd.RenderTarget[0].BlendEnable = TRUE;
        bd.RenderTarget[0].SrcBlend = D3D11_BLEND_BLEND_FACTOR;
        bd.RenderTarget[0].DestBlend = D3D11_BLEND_ZERO;
        bd.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
        bd.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
        bd.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_ZERO;
        bd.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
        bd.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_RED;
        ok = ok && SUCCEEDED(device->CreateBlendState(&bd, blend.put()));
        return ok;
    }

    // Gives a borrowed pointer without adding a reference. Slot 5 yields buffer 1. Binding and
    // checking both go through here, so they agree on what each slot should hold.
    ID3D11Buffer* vertexBuffer(UINT slot) const { return vertexBuffers[slot % 4].get(); }

    // Every object, for the reference counts.
    std::vector<IUnknown*> objects() const {
        // The pointers are borrowed, and the order is the same on every call, so two lists of
        // counts can be compared element by element. A null geometry shader must stay out because
        // referenceCount() dereferences each entry.
        std::vector<IUnknown*> all;
        for (const auto& t : targetTextures) all.push_back(t.get());
        for (const auto& t : targets) all.push_back(t.get());
        all.push_back(depthTexture.get());
        all.push_back(depth.get());
        all.push_back(vs.get());
        all.push_back(ps.get());
        if (gs) all.push_back(gs.get());
        all.push_back(layout.get());
        for (const auto& b : vertexBuffers) all.push_back(b.get());
        all.push_back(indexBuffer.get());
        for (const auto& c : constants) all.push_back(c.get());
        all.push_back(texture.get());
        for (const auto& v : views) all.push_back(v.get());
        for (const auto& s : samplers) all.push_back(s.get());
        all.push_back(rasterizer.get());
        all.push_back(depthStencil.get());
        all.push_back(blend.get());
        return all;
    }
};

// Whether an object read back from the context is the expected one; the
// reference the getter took is released.
template <class T>
bool same(T* got, T* expected) {
    // Compares identity, not contents, and two nulls count as the same. Without the release, each
    // check would leave a count one higher and the later comparison of counts would blame the
    // library for it.
    const bool is = got == expected;
    if (got != nullptr) got->Release();
    return is;
}

// One kind of state: how the game binds it and how it finds it back (an
// empty text when everything is as bound, else what differs).
struct StateKind {
    // The name goes into the failure message. A check must release every object it reads back,
    // normally through same(), and must not change any binding, since the checks run one after
    // another on the same context.
    const char* name;
    std::function<void(ID3D11DeviceContext*, const GameState&)> bind;
    std::function<std::string(ID3D11DeviceContext*, const GameState&)> check;
};

// Gives texts such as "target 3; ". The trailing separator lets a check append one for each wrong
// slot and still return an empty text when nothing differs.
std::string slotText(const char* what, UINT slot) {
    return std::string(what) + " " + std::to_string(slot) + "; ";
}

// bindEverything() and expectEverythingBack() both walk this table, so a kind of state added here
// is bound and checked without further changes. The lambdas capture nothing; what they need comes
// in through the context and the GameState.
const StateKind kKinds[] = {
    {"render targets and depth view",
     [](ID3D11DeviceContext* c, const GameState& g) {
         // The views are gathered into plain pointers because the call takes an array. It sets the
         // targets and the depth view together, which is why they form one kind.
         ID3D11RenderTargetView* views[kTargets];
         for (UINT i = 0; i < kTargets; ++i) views[i] = g.targets[i].get();
         c->OMSetRenderTargets(kTargets, views, g.depth.get());
     },
     [](ID3D11DeviceContext* c, const GameState& g) {
         ID3D11RenderTargetView* views[kTargets] = {};
         ID3D11DepthStencilView* depth = nullptr;
         c->OMGetRenderTargets(kTargets, views, &depth);
         std::string wrong;
         for (UINT i = 0; i < kTargets; ++i)
             if (!same(views[i], g.targets[i].get())) wrong += slotText("target", i);
         if (!same(depth, g.depth.get())) wrong += "depth view; ";
         return wrong;
     }},
    {"viewports",
     [](ID3D11DeviceContext* c, const GameState& g) { c->RSSetViewports(kViewports, g.viewports); },
     [](ID3D11DeviceContext* c, const GameState& g) {
         D3D11_VIEWPORT got[kViewports] = {};
         // On input the count is the room in the array, on output the number actually bound. A
         // library that put back a single viewport would be reported as "count 1", without
         // comparing the slots that were never filled.
         UINT count = kViewports;
         c->RSGetViewports(&count, got);
         if (count != kViewports) return "count " + std::to_string(count);
         std::string wrong;
         for (UINT i = 0; i < kViewports; ++i)
             if (std::memcmp(&got[i], &g.viewports[i], sizeof got[i]) != 0)
                 wrong += slotText("viewport", i);
         return wrong;
     }},
    {"scissor rectangles",
     [](ID3D11DeviceContext* c, const GameState& g) {
         c->RSSetScissorRects(kViewports, g.scissors);
     },
     [](ID3D11DeviceContext* c, const GameState& g) {
         D3D11_RECT got[kViewports] = {};
         UINT count = kViewports;
         c->RSGetScissorRects(&count, got);
         // As with the viewports, the number bound must match before the rectangles are compared
         // one by one.
         if (count != kViewports) return "count " + std::to_string(count);
         std::string wrong;
         for (UINT i = 0; i < kViewports; ++i)
             if (std::memcmp(&got[i], &g.scissors[i], sizeof got[i]) != 0)
                 wrong += slotText("scissor", i);
         return wrong;
     }},
    {"input layout and topology",
     [](ID3D11DeviceContext* c, const GameState& g) {
         c->IASetInputLayout(g.layout.get());
         // The topology is a plain value without a reference count, so it is compared directly.
         // Lines with adjacency are far from anything a quad is drawn with.
         c->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINELIST_ADJ);
     },
     [](ID3D11DeviceContext* c, const GameState& g) {
         std::string wrong;
         ID3D11InputLayout* layout = nullptr;
         c->IAGetInputLayout(&layout);
         if (!same(layout, g.layout.get())) wrong += "input layout; ";
         D3D11_PRIMITIVE_TOPOLOGY topology{};
         c->IAGetPrimitiveTopology(&topology);
         if (topology != D3D11_PRIMITIVE_TOPOLOGY_LINELIST_ADJ) wrong += "topology; ";
         return wrong;
     }},
    {"vertex buffers with strides and offsets",
     [](ID3D11DeviceContext* c, const GameState& g) {
         ID3D11Buffer* buffers[kVertexSlots];
         for (UINT i = 0; i < kVertexSlots; ++i) buffers[i] = g.vertexBuffer(i);
         c->IASetVertexBuffers(0, kVertexSlots, buffers, g.strides, g.offsets);
     },
     [](ID3D11DeviceContext* c, const GameState& g) {
         ID3D11Buffer* buffers[kVertexSlots] = {};
         UINT strides[kVertexSlots] = {}, offsets[kVertexSlots] = {};
         c->IAGetVertexBuffers(0, kVertexSlots, buffers, strides, offsets);
         std::string wrong;
         // Slots the device does not keep are replaced by the expected values so that the loop
         // below passes them. With 16 slots kept, slots 16 to 31 are filled in; with all 32 kept,
         // this loop does not run.
         for (UINT i = g.vertexSlots; i < kVertexSlots; ++i) {
             if (buffers[i] != nullptr) buffers[i]->Release();
             buffers[i] = g.vertexBuffer(i);
             // same() releases whatever it is given, so the pointer put in by hand needs a
             // reference of its own; otherwise the game's buffer would lose one here.
             buffers[i]->AddRef();
             strides[i] = g.strides[i];
             offsets[i] = g.offsets[i];
         }
         for (UINT i = 0; i < kVertexSlots; ++i) {
             if (!same(buffers[i], g.vertexBuffer(i)) || strides[i] != g.strides[i] ||
                 offsets[i] != g.offsets[i])
                 wrong += slotText("slot", i);
         }
         return wrong;
     }},
    {"index buffer with format and offset",
     [](ID3D11DeviceContext* c, const GameState& g) {
         // The offset of 12 bytes is a multiple of the two-byte index size and differs from zero,
         // so a library that restores the buffer but forgets the offset is found out.
         c->IASetIndexBuffer(g.indexBuffer.get(), DXGI_FORMAT_R16_UINT, 12);
     },
     [](ID3D11DeviceContext* c, const GameState& g) {
         ID3D11Buffer* buffer = nullptr;
         DXGI_FORMAT format{};
         UINT offset = 0;
         c->IAGetIndexBuffer(&buffer, &format, &offset);
         std::string wrong;
         if (!same(buffer, g.indexBuffer.get())) wrong += "buffer; ";
         if (format != DXGI_FORMAT_R16_UINT) wrong += "format; ";
         if (offset != 12) wrong += "offset; ";
         return wrong;
     }},
    {"vertex and pixel shaders",
     [](ID3D11DeviceContext* c, const GameState& g) {
         c->VSSetShader(g.vs.get(), nullptr, 0);
         c->PSSetShader(g.ps.get(), nullptr, 0);
     },
     [](ID3D11DeviceContext* c, const GameState& g) {
         std::string wrong;
         ID3D11VertexShader* vs = nullptr;
         c->VSGetShader(&vs, nullptr, nullptr);
         if (!same(vs, g.vs.get())) wrong += "vertex shader; ";
         ID3D11PixelShader* ps = nullptr;
         c->PSGetShader(&ps, nullptr, nullptr);
         if (!same(ps, g.ps.get())) wrong += "pixel shader; ";
         return wrong;
     }},
    {"geometry shader (null while the library draws)",
     [](ID3D11DeviceContext* c, const GameState& g) { c->GSSetShader(g.gs.get(), nullptr, 0); },
     [](ID3D11DeviceContext* c, const GameState& g) {
         ID3D11GeometryShader* gs = nullptr;
         c->GSGetShader(&gs, nullptr, nullptr);
         // When no geometry shader could be made, the expected pointer is null, and the check
         // still finds out whether the library left one of its own bound.
         return same(gs, g.gs.get()) ? std::string() : std::string("geometry shader; ");
     }},
    {"constant buffers of both stages",
     [](ID3D11DeviceContext* c, const GameState& g) {
         ID3D11Buffer* buffers[2] = {g.constants[0].get(), g.constants[1].get()};
         c->VSSetConstantBuffers(0, 2, buffers);
         // The pixel stage gets the two buffers in reverse, so slot 0 differs between the stages
         // and restoring one stage from the other's saved values shows.
         ID3D11Buffer* swapped[2] = {g.constants[1].get(), g.constants[0].get()};
         c->PSSetConstantBuffers(0, 2, swapped);
     },
     [](ID3D11DeviceContext* c, const GameState& g) {
         ID3D11Buffer* vs[2] = {};
         ID3D11Buffer* ps[2] = {};
         c->VSGetConstantBuffers(0, 2, vs);
         c->PSGetConstantBuffers(0, 2, ps);
         std::string wrong;
         for (UINT i = 0; i < 2; ++i) {
             if (!same(vs[i], g.constants[i].get())) wrong += slotText("vertex", i);
             // The index 1 - i mirrors the swapped order used when binding: pixel slot 0 must hold
             // constants[1], and slot 1 constants[0].
             if (!same(ps[i], g.constants[1 - i].get())) wrong += slotText("pixel", i);
         }
         return wrong;
     }},
    {"shader resources and samplers",
     [](ID3D11DeviceContext* c, const GameState& g) {
         ID3D11ShaderResourceView* views[2] = {g.views[0].get(), g.views[1].get()};
         c->PSSetShaderResources(0, 2, views);
         // Not the pixel stage's view: the library binds its quad records
         // in vertex slot 0, and must give back this one, not that one.
         c->VSSetShaderResources(0, 1, &views[1]);
         // Vertex sampler slot 0 shares its object with pixel sampler slot 0, unlike the views
         // above, so this check cannot tell a mix-up of the two stages' samplers in that slot.
         ID3D11SamplerState* samplers[2] = {g.samplers[0].get(), g.samplers[1].get()};
         c->PSSetSamplers(0, 2, samplers);
         c->VSSetSamplers(0, 1, samplers);
     },
     [](ID3D11DeviceContext* c, const GameState& g) {
         ID3D11ShaderResourceView* views[2] = {};
         ID3D11SamplerState* samplers[2] = {};
         c->PSGetShaderResources(0, 2, views);
         c->PSGetSamplers(0, 2, samplers);
         std::string wrong;
         for (UINT i = 0; i < 2; ++i) {
             if (!same(views[i], g.views[i].get())) wrong += slotText("pixel resource", i);
             if (!same(samplers[i], g.samplers[i].get())) wrong += slotText("pixel sampler", i);
         }
         ID3D11ShaderResourceView* vsView = nullptr;
         ID3D11SamplerState* vsSampler = nullptr;
         c->VSGetShaderResources(0, 1, &vsView);
         c->VSGetSamplers(0, 1, &vsSampler);
         if (!same(vsView, g.views[1].get())) wrong += "vertex resource 0; ";
         if (!same(vsSampler, g.samplers[0].get())) wrong += "vertex sampler 0; ";
         return wrong;
     }},
    {"rasterizer state",
     [](ID3D11DeviceContext* c, const GameState& g) { c->RSSetState(g.rasterizer.get()); },
     [](ID3D11DeviceContext* c, const GameState& g) {
         ID3D11RasterizerState* state = nullptr;
         c->RSGetState(&state);
         return same(state, g.rasterizer.get()) ? std::string() : std::string("state; ");
     }},
    {"depth-stencil state with its reference",
     [](ID3D11DeviceContext* c, const GameState& g) {
         c->OMSetDepthStencilState(g.depthStencil.get(), g.stencilRef);
     },
     [](ID3D11DeviceContext* c, const GameState& g) {
         ID3D11DepthStencilState* state = nullptr;
         // The reference value is not part of the state object but is set next to it on the
         // context, so the right object with a wrong reference must be detected separately.
         UINT ref = 0;
         c->OMGetDepthStencilState(&state, &ref);
         std::string wrong;
         if (!same(state, g.depthStencil.get())) wrong += "state; ";
         if (ref != g.stencilRef) wrong += "reference; ";
         return wrong;
     }},
    {"blend state with its factor and sample mask",
     [](ID3D11DeviceContext* c, const GameState& g) {
         c->OMSetBlendState(g.blend.get(), g.blendFactor, g.sampleMask);
     },
     [](ID3D11DeviceContext* c, const GameState& g) {
         ID3D11BlendState* state = nullptr;
         // The factor and the mask likewise belong to the context and not to the blend state
         // object, so each gets its own comparison.
         float factor[4] = {};
         UINT mask = 0;
         c->OMGetBlendState(&state, factor, &mask);
         std::string wrong;
         if (!same(state, g.blend.get())) wrong += "state; ";
         if (std::memcmp(factor, g.blendFactor, sizeof factor) != 0) wrong += "factor; ";
         if (mask != g.sampleMask) wrong += "sample mask; ";
         return wrong;
     }},
};

// A game with its device, its GDraw table and everything it binds.
struct Game {
    // Members are destroyed in reverse order: first the bound objects, then the table, which was
    // given the device and context, and the device last.
    refhost::Device device;
    std::unique_ptr<refhost::ReferenceGDraw> table;
    GameState state;

    // The table exists only after success, so callers must assert the result before they use it.
    // The state is made first because the table has no use without it.
    bool create() {
        if (!device.create() || !state.create(device.device)) return false;
        table = std::make_unique<refhost::ReferenceGDraw>(device.device, device.context);
        return true;
    }
    // Binds the whole table of states, then reads the vertex buffers back to learn how many slots
    // this device keeps. It must run before any check, since the vertex-buffer check relies on
    // that number.
    void bindEverything() {
        for (const StateKind& kind : kKinds) kind.bind(device.context, state);
        ID3D11Buffer* buffers[kVertexSlots] = {};
        UINT strides[kVertexSlots], offsets[kVertexSlots];
        device.context->IAGetVertexBuffers(0, kVertexSlots, buffers, strides, offsets);
        // Every slot was bound to a real buffer, so the first null one marks the end of what the
        // device keeps.
        state.vertexSlots = 0;
        while (state.vertexSlots < kVertexSlots && buffers[state.vertexSlots] != nullptr)
            ++state.vertexSlots;
        // The getter added a reference for each slot it returned. They must go before counts() is
        // called, or the starting numbers would include the test's own references.
        for (ID3D11Buffer* b : buffers) {
            if (b != nullptr) b->Release();
        }
        if (state.vertexSlots < kVertexSlots)
            std::printf("note: the device keeps %u vertex-buffer slots\n", state.vertexSlots);
    }
    // Useful only as a before-and-after comparison: the numbers include the game's own references
    // and depend on the device, so no fixed value is expected.
    std::vector<UINT> counts() const {
        std::vector<UINT> all;
        for (IUnknown* object : state.objects()) all.push_back(referenceCount(object));
        return all;
    }
    // Every kind of state as bound, each its own check.
    void expectEverythingBack(const char* when) const {
        // Uses EXPECT, so one kind of state that is not as bound does not hide the others; the
        // message lists the slots that differ.
        for (const StateKind& kind : kKinds) {
            EXPECT_EQ(kind.check(device.context, state), "") << kind.name << ", " << when;
        }
    }
    // The first target's pixel, read back.
    std::uint32_t pixel(int x, int y) {
        // The game's texture is wrapped in a RenderTarget only to reuse its read-back. The wrapper
        // is given a reference of its own, separate from the one the GameState holds.
        refhost::RenderTarget view;
        view.texture = state.targetTextures[0].get();
        view.texture->AddRef();
        view.width = view.height = kSide;
        const std::vector<std::uint8_t> px = view.readBack(device.device, device.context);
        std::uint32_t value = 0;
        // Rows are read as tightly packed, so pixel 5, 5 begins at byte (5 x 32 + 5) x 4 = 660. On
        // a little-endian machine red ends up in the lowest byte and alpha in the highest: opaque
        // black reads 0xFF000000.
        std::memcpy(&value, &px[(static_cast<std::size_t>(y) * kSide + x) * 4], 4);
        return value;
    }
};

// Stage and display have the same size, so nothing is scaled. The 4 x 4 image placed at 4, 4
// covers pixels 4 to 7 both ways: 5, 5 lies inside and 1, 1 outside. The image file must be
// written before the first draw.
YoxiPlayer* makePlayer() {
    YoxiPlayer* player = shim::createPlayer(nullptr, 0, "StateScene");
    player->stageWidth = player->stageHeight = kSide;
    player->displayWidth = player->displayHeight = kSide;
    shim::NodeRef node = shim::makeObjectNode();
    node->x = node->y = 4;
    node->image = "state_white.png";
    player->root->appendChild(node);
    return player;
}

TEST(GamesDeviceState, EveryBindingAndReferenceCountIsAsBeforeTheDraw) {
    // The image has to exist and the caches have to be empty before the first draw, so that
    // nothing from an earlier test on another device is used.
    writeImage("state_white.png", 4, 4, {255, 255, 255, 255});
    shim::resetTextureCachesForTesting();
    shim::resetSceneDrawingForTesting();
    YoxiPlayer* player = makePlayer();

    Game first;
    ASSERT_TRUE(first.create());
    if (!first.state.gs) {
        std::printf(
            "note: no geometry shader could be made on this device; its slot is "
            "checked with null bound\n");
    }
    shim::shimState().installGDraw(first.table->table());
    YoxiPlayerDraw(player);  // textures and pipeline are made; they stay the library's
    // Binding comes after the warm-up draw, so what the library makes once and keeps is not
    // mistaken for a change caused by the draw being measured.
    first.bindEverything();
    // Clearing a target ignores the scissor rectangles and the blend state, so the odd state just
    // bound does not keep the whole target from becoming opaque black.
    const float black[4] = {0, 0, 0, 1};
    first.device.context->ClearRenderTargetView(first.state.targets[0].get(), black);
    // The counts are taken after binding and clearing, with only the library's draw and the test's
    // own balanced reads between them and the comparison.
    const std::vector<UINT> before = first.counts();
    YoxiPlayerDraw(player);
    // The two pixels prove that the library really drew: a draw that did nothing would leave every
    // binding in place and pass the checks that follow.
    EXPECT_EQ(first.pixel(5, 5), 0xFFFFFFFFu) << "the library drew into the first target";
    EXPECT_EQ(first.pixel(1, 1), 0xFF000000u);
    first.expectEverythingBack("after a draw");
    EXPECT_EQ(first.counts(), before) << "after a draw";

    // The game moves to another device: the library's pipeline follows it.
    Game second;
    ASSERT_TRUE(second.create());
    shim::shimState().installGDraw(second.table->table());
    // This time there is no warm-up draw. The library meets the new device with the game's state
    // already bound, so making its pipeline must leave that state alone too.
    second.bindEverything();
    second.device.context->ClearRenderTargetView(second.state.targets[0].get(), black);
    const std::vector<UINT> secondBefore = second.counts();
    // The old device's counts are taken again right before the move, so the comparison below
    // covers just what the library does while it changes over.
    const std::vector<UINT> firstBefore = first.counts();
    YoxiPlayerDraw(player);
    EXPECT_EQ(second.pixel(5, 5), 0xFFFFFFFFu) << "drawn on the new device";
    second.expectEverythingBack("after a draw on a new device");
    EXPECT_EQ(second.counts(), secondBefore) << "after a draw on a new device";
    EXPECT_EQ(first.counts(), firstBefore) << "the old device's objects";
    first.expectEverythingBack("on the old device, after the move");

    YoxiPlayerDestroy(player);
    second.expectEverythingBack("after the player was destroyed");
    EXPECT_EQ(second.counts(), secondBefore) << "after the player was destroyed";
    // The table belongs to a Game that ends with this test, so the shared state must not keep
    // pointing at it.
    shim::shimState().gdraw = nullptr;
}

// Overlapping quads of alternating and repeated textures, faded and solid:
// drawn by the library in batches, and quad by quad as recorded, the two
// targets are identical byte for byte. Each image is drawn from its own
// texture here (the image atlas, which merges them further, has its own
// test).
TEST(QuadBatching, OverlappingSceneIsIdenticalToDrawingEachQuad) {
    refhost::Device device;
    ASSERT_TRUE(device.create());
    // This switch is shared by the whole process and is turned on again at the end. With the atlas
    // on, images could share a texture and the count of draws per texture run would mean something
    // else.
    shim::setImageAtlasEnabledForTesting(false);
    refhost::ReferenceGDraw table(device.device, device.context);
    shim::resetTextureCachesForTesting();
    shim::resetSceneDrawingForTesting();
    shim::shimState().installGDraw(table.table());
    writeImage("batch_red.png", 12, 9, {200, 20, 20, 255});
    writeImage("batch_half_green.png", 7, 11, {10, 120, 10, 128});
    writeImage("batch_blue.png", 10, 10, {0, 0, 160, 160});

    // The player is built in place and handed straight to drawScene(), so there is no
    // createPlayer() or destroyPlayer() around it.
    YoxiPlayer player;
    player.root = shim::makeObjectNode();
    player.stageWidth = 80;
    player.stageHeight = 60;
    player.displayWidth = 100;  // scaled by 1.25 x 1.5
    player.displayHeight = 90;
    const char* images[] = {"batch_red.png", "batch_half_green.png", "batch_blue.png"};
    // Steps of 3.3 units are smaller than any image is wide, so neighbours overlap. The image
    // indices begin 0, 1, 0, 2, 1, 2, 2, 0, 2: mostly changes, with some neighbours alike that can
    // share a draw.
    for (int i = 0; i < 24; ++i) {
        shim::NodeRef n = shim::makeObjectNode();
        n->x = 3.3 * i;
        n->y = 2.0 * (i % 7) + 0.5;
        // Runs of the same texture, then changes, so quads of one draw and
        // quads of the next overlap.
        n->image = images[(i / 3 + i % 2) % 3];
        // Opacity runs from 0.35 to 0.90 and is never full, so a quad blended in the wrong order
        // changes the colours where quads overlap.
        n->alpha = 0.35 + 0.05 * (i % 12);
        n->scaleX = 1.0 + 0.1 * (i % 3);
        player.root->appendChild(n);
    }

    // What the scene asks for, quad by quad.
    const std::vector<shim::RecordedQuad> recorded =
        shim::recordedQuadsOf([&] { shim::drawScene(&player); });
    // One quad per node; the per-quad reference below is only meaningful if the recording is
    // complete.
    ASSERT_EQ(recorded.size(), 24u);

    const int w = 120, h = 100;  // larger than the display: centred
    refhost::RenderTarget batched, perQuad;
    ASSERT_TRUE(batched.create(device.device, w, h));
    ASSERT_TRUE(perQuad.create(device.device, w, h));

    // The scene was just drawn into a recorder, so what that left behind is dropped before the
    // same scene is drawn on the device.
    shim::resetSceneDrawingForTesting();
    batched.bind(device.context);
    batched.clear(device.context, 0.1f, 0.2f, 0.3f, 1.0f);
    shim::drawScene(&player);
    // Read right after the draw, because the number describes the latest batch only.
    const int draws = shim::lastQuadBatchDeviceDraws();
    const std::vector<std::uint8_t> got = batched.readBack(device.device, device.context);

    perquad::PerQuadPipeline reference;
    ASSERT_TRUE(reference.create(device.device));
    perQuad.bind(device.context);
    // Both targets start from the same colour, since the translucent quads mix with it and the
    // comparison covers every byte, the uncovered border included.
    perQuad.clear(device.context, 0.1f, 0.2f, 0.3f, 1.0f);
    reference.begin(device.context, w, h);
    // The reference draws each quad from its recorded texture view, so a missing one would make
    // the comparison pointless.
    for (const shim::RecordedQuad& q : recorded) ASSERT_NE(q.view, nullptr);
    const int textureChanges = shim::textureChangesOf(recorded);
    // The recorded quads do not include the centring, so it is passed in: (120 - 100) / 2 = 10
    // pixels across and (100 - 90) / 2 = 5 down.
    reference.drawRecorded(device.context, recorded, (w - 100) * 0.5f, (h - 90) * 0.5f);
    const std::vector<std::uint8_t> want = perQuad.readBack(device.device, device.context);

    // The loop below indexes both buffers by the size of the first, so different sizes must end
    // the test here.
    ASSERT_EQ(got.size(), want.size());
    std::size_t differing = 0, first = got.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            ++differing;
            if (first == got.size()) first = i;
        }
    }
    // Four bytes make a pixel. A first difference at byte 4844 is pixel 1211, which in a target
    // 120 wide is 11, 10.
    EXPECT_EQ(differing, 0u) << "first at pixel " << (first / 4) % w << ", " << (first / 4) / w;
    // One device draw per run of one texture, fewer than the quads.
    EXPECT_EQ(draws, textureChanges);
    // The equality above would also hold if no two neighbouring quads shared a texture; this makes
    // sure the scene really has something to merge.
    EXPECT_LT(draws, 24);
    shim::setImageAtlasEnabledForTesting(true);
    shim::shimState().gdraw = nullptr;
}

// The number of bytes in which two read-back targets differ, and where the
// first one is (as "x, y").
std::string differences(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want,
                        int width) {
    // The sizes are compared first because the loop indexes both buffers by the size of the first.
    if (got.size() != want.size()) return "targets of different sizes";
    std::size_t differing = 0, first = got.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            ++differing;
            if (first == got.size()) first = i;
        }
    }
    // An empty text means identical, so a caller comparing with "" gets the description printed on
    // failure.
    if (differing == 0) return "";
    return std::to_string(differing) + " bytes, the first at " +
           std::to_string((first / 4) % width) + ", " + std::to_string((first / 4) / width);
}

// A scene drawn frame after frame keeps its quads in the device's buffer
// while they stay the same: drawn again, changed (a node moved, one faded),
// changed back, each frame is pixel for pixel what drawing its own quads one
// at a time gives, never the quads of an earlier frame.
TEST(QuadBatching, EachOfSameAndChangedFramesIsItsOwnQuads) {
    refhost::Device device;
    ASSERT_TRUE(device.create());
    shim::setImageAtlasEnabledForTesting(false);
    refhost::ReferenceGDraw table(device.device, device.context);
    shim::resetTextureCachesForTesting();
    shim::resetSceneDrawingForTesting();
    shim::shimState().installGDraw(table.table());
    writeImage("frames_red.png", 12, 9, {200, 20, 20, 255});
    writeImage("frames_blue.png", 10, 10, {0, 0, 160, 160});

    // Stage, display and target are all 64 x 48, so there is neither scaling nor centring, and
    // drawRecorded() is called without an offset.
    YoxiPlayer player;
    player.root = shim::makeObjectNode();
    player.stageWidth = player.displayWidth = 64;
    player.stageHeight = player.displayHeight = 48;
    // Keeps a handle to each node of the tree, so single nodes can be changed between frames
    // without searching for them.
    std::vector<shim::NodeRef> nodes;
    for (int i = 0; i < 8; ++i) {
        shim::NodeRef n = shim::makeObjectNode();
        // The step of 6.5 is smaller than either image's width, so each node overlaps the next.
        // With the images chosen below, the quads fall into five runs: two red, one blue, two red,
        // one blue, two red.
        n->x = 6.5 * i;
        n->y = 3.0 * (i % 3);
        n->image = i % 3 == 2 ? "frames_blue.png" : "frames_red.png";
        n->alpha = 0.5 + 0.05 * i;
        player.root->appendChild(n);
        nodes.push_back(n);
    }

    const int w = 64, h = 48;
    refhost::RenderTarget batched, perQuad;
    ASSERT_TRUE(batched.create(device.device, w, h));
    ASSERT_TRUE(perQuad.create(device.device, w, h));
    perquad::PerQuadPipeline reference;
    ASSERT_TRUE(reference.create(device.device));
    // Records what the scene asks for now, draws it through the library, then draws the recording
    // quad by quad and compares. The player is captured by reference, so each call sees the
    // changes made since the last one.
    auto expectItsOwnQuads = [&](const char* frame) {
        // Every frame fails at the same source line, so the trace is what names the frame in the
        // message.
        SCOPED_TRACE(frame);
        const std::vector<shim::RecordedQuad> recorded =
            shim::recordedQuadsOf([&] { shim::drawScene(&player); });
        // What recording left behind goes; the pipeline and its buffer stay.
        shim::resetSceneDrawingForTesting();
        batched.bind(device.context);
        batched.clear(device.context, 0.1f, 0.2f, 0.3f, 1.0f);
        shim::drawScene(&player);
        const std::vector<std::uint8_t> got = batched.readBack(device.device, device.context);
        perQuad.bind(device.context);
        perQuad.clear(device.context, 0.1f, 0.2f, 0.3f, 1.0f);
        // The reference is set up anew on each frame, because the library's draw and the change of
        // target have used the context in between.
        reference.begin(device.context, w, h);
        reference.drawRecorded(device.context, recorded);
        EXPECT_EQ(differences(got, perQuad.readBack(device.device, device.context), w), "");
    };

    expectItsOwnQuads("the first frame");
    // Nothing changed, so this is the case where quads kept in the device's buffer can be used
    // again; the cleared target must still receive all of them.
    expectItsOwnQuads("the same frame again");
    // Node 3 goes from 19.5 to 28.5. The number of quads and their textures stay the same, so only
    // a comparison of positions can tell this frame from the last.
    nodes[3]->x += 9.0;
    expectItsOwnQuads("a node moved");
    // Only the opacity changes here, while node 3 stays moved. A kept frame must count as
    // different for this value alone.
    nodes[5]->alpha = 0.2;
    expectItsOwnQuads("a node faded");
    nodes[3]->x -= 9.0;
    // The same expression that built the node gives the same double, and 28.5 - 9 is exactly 19.5,
    // so the scene equals the first frame to the last bit.
    nodes[5]->alpha = 0.5 + 0.05 * 5;
    expectItsOwnQuads("back to the first frame");
    expectItsOwnQuads("and once more");
    // Takes out the last of the eight nodes; the handle in nodes keeps it alive outside the tree.
    // Seven quads now follow eight, so an old eighth quad still drawn from the buffer would show
    // up in the comparison.
    player.root->removeChildAt(7);
    expectItsOwnQuads("a node fewer");
    // Both settings are shared by the process: the atlas is turned on again for later tests, and
    // the table, which is local to this test, is no longer pointed at.
    shim::setImageAtlasEnabledForTesting(true);
    shim::shimState().gdraw = nullptr;
}

}  // namespace
