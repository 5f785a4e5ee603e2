/*
 * Saves the part of a Direct3D 11 context's pipeline state that it is about to disturb, and puts
 * it back afterwards. The capture step reads the bindings into members through the context's
 * getters, which add a reference to each object they return. The restore step binds those members
 * again and then drops them through the reset step, so each restore needs a capture of its own
 * before it. Drawing done in between may change only what is captured here, as nothing else is
 * given back.
 */
#include "game_device_state_win32.h"

namespace shim {

namespace {

// The context's getters for a shader with its class instances.
template <class Slot, class Get>
void takeShader(Slot& slot, Get get) {
    // The count goes in as the room in the array and comes out as the number of instances. It is
    // set at each capture, since a 0 left by the last one would ask for no instances.
    slot.instanceCount = static_cast<UINT>(slot.instances.size());
    get(slot.shader.put(), slot.instances.put(), &slot.instanceCount);
    // Restore hands this count to the SetShader call, which reads that many pointers, so it must
    // not pass the array's end.
    if (slot.instanceCount > slot.instances.size())
        slot.instanceCount = static_cast<UINT>(slot.instances.size());
    slot.instances.filledOnly(slot.instanceCount);
}

}  // namespace

void GameDeviceState::capture(ID3D11DeviceContext* context) {
    context->OMGetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, targets_.put(),
                                depth_.put());
    // Also room in, number bound out: with one viewport set, 16 goes in and 1 comes back.
    viewportCount_ = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    context->RSGetViewports(&viewportCount_, viewports_);
    scissorCount_ = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    context->RSGetScissorRects(&scissorCount_, scissors_);

    context->IAGetInputLayout(inputLayout_.put());
    context->IAGetPrimitiveTopology(&topology_);
    context->IAGetVertexBuffers(0, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT, vertexBuffers_.put(),
                                strides_, offsets_);
    context->IAGetIndexBuffer(indexBuffer_.put(), &indexFormat_, &indexOffset_);

    // Each stage has its own getter and shader interface type, so generic lambdas let one helper
    // serve all five.
    takeShader(vertexShader_, [&](auto* s, auto* i, UINT* n) { context->VSGetShader(s, i, n); });
    takeShader(hullShader_, [&](auto* s, auto* i, UINT* n) { context->HSGetShader(s, i, n); });
    takeShader(domainShader_, [&](auto* s, auto* i, UINT* n) { context->DSGetShader(s, i, n); });
    takeShader(geometryShader_, [&](auto* s, auto* i, UINT* n) { context->GSGetShader(s, i, n); });
    takeShader(pixelShader_, [&](auto* s, auto* i, UINT* n) { context->PSGetShader(s, i, n); });

    // Only slot 0 of each of these is kept, so a draw before restore must leave the higher slots
    // alone.
    context->VSGetConstantBuffers(0, 1, vertexConstants_.put());
    context->VSGetShaderResources(0, 1, vertexResource_.put());
    context->PSGetShaderResources(0, 1, pixelResource_.put());
    context->PSGetSamplers(0, 1, pixelSampler_.put());

    context->RSGetState(rasterizer_.put());
    context->OMGetDepthStencilState(depthStencil_.put(), &stencilRef_);
    context->OMGetBlendState(blend_.put(), blendFactor_, &sampleMask_);
}

void GameDeviceState::restore(ID3D11DeviceContext* context) {
    // Targets go back before the shader resources: Direct3D binds null in place of a resource view
    // whose resource is still bound for output.
    context->OMSetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, targets_.data(),
                                depth_.get());
    // A game without viewports (or scissor rectangles) keeps the library's:
    // binding none would leave it nothing to draw with.
    if (viewportCount_ != 0) context->RSSetViewports(viewportCount_, viewports_);
    if (scissorCount_ != 0) context->RSSetScissorRects(scissorCount_, scissors_);

    context->IASetInputLayout(inputLayout_.get());
    context->IASetPrimitiveTopology(topology_);
    // Slot 0 is the one the batch binds; the slots up to the last one the
    // game had bound are given back as they were, and the empty ones above
    // it were never touched (nor are slots a device does not have asked to
    // hold anything).
    UINT vertexSlots = 1;
    // With buffers in slots 0 and 3 this ends at 4, and slots 1 and 2 are set to null. With none
    // it stays 1, which clears slot 0.
    for (UINT i = 0; i < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++i) {
        if (vertexBuffers_[i] != nullptr) vertexSlots = i + 1;
    }
    context->IASetVertexBuffers(0, vertexSlots, vertexBuffers_.data(), strides_, offsets_);
    context->IASetIndexBuffer(indexBuffer_.get(), indexFormat_, indexOffset_);

    // A null shader turns its stage off, so a stage the game left unused is unused again.
    context->VSSetShader(vertexShader_.shader.get(), vertexShader_.instances.data(),
                         vertexShader_.instanceCount);
    context->HSSetShader(hullShader_.shader.get(), hullShader_.instances.data(),
                         hullShader_.instanceCount);
    context->DSSetShader(domainShader_.shader.get(), domainShader_.instances.data(),
                         domainShader_.instanceCount);
    context->GSSetShader(geometryShader_.shader.get(), geometryShader_.instances.data(),
                         geometryShader_.instanceCount);
    context->PSSetShader(pixelShader_.shader.get(), pixelShader_.instances.data(),
                         pixelShader_.instanceCount);

    context->VSSetConstantBuffers(0, 1, vertexConstants_.address());
    context->VSSetShaderResources(0, 1, vertexResource_.address());
    context->PSSetShaderResources(0, 1, pixelResource_.address());
    context->PSSetSamplers(0, 1, pixelSampler_.address());

    // Null state objects are valid here and select Direct3D's defaults.
    context->RSSetState(rasterizer_.get());
    context->OMSetDepthStencilState(depthStencil_.get(), stencilRef_);
    context->OMSetBlendState(blend_.get(), blendFactor_, sampleMask_);
    reset();
}

// Plain values such as the topology and the stencil reference stay, as they hold no reference and
// the next capture overwrites them.
void GameDeviceState::reset() {
    targets_.reset();
    depth_.reset();
    viewportCount_ = 0;
    scissorCount_ = 0;
    inputLayout_.reset();
    vertexBuffers_.reset();
    indexBuffer_.reset();
    releaseShaders();
    vertexConstants_.reset();
    vertexResource_.reset();
    pixelResource_.reset();
    pixelSampler_.reset();
    rasterizer_.reset();
    depthStencil_.reset();
    blend_.reset();
}

void GameDeviceState::releaseShaders() {
    vertexShader_.shader.reset();
    vertexShader_.instances.reset();
    hullShader_.shader.reset();
    hullShader_.instances.reset();
    domainShader_.shader.reset();
    domainShader_.instances.reset();
    geometryShader_.shader.reset();
    geometryShader_.instances.reset();
    pixelShader_.shader.reset();
    pixelShader_.instances.reset();
}

}  // namespace shim
