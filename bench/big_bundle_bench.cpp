// Deep and wide trees: a chain of N levels and a row of N siblings, each
// loaded from bundle text, drawn into a recording quad renderer and
// released. Run with N = 100,000 and 1,000,000: linear work shows as a
// time per node that stays the same from one size to the other.
#include <benchmark/benchmark.h>

#include "../tests/host/big_bundles.h"
#include "player.h"
#include "quad_renderer.h"
#include "recording_quads.h"
#include "scene_bundle.h"
#include "scene_drawing.h"
#include "shim_state.h"

namespace {

// Nodes without images: drawing walks the whole tree and draws nothing, so
// what is timed is the walk, not the recorder.
void loadDrawRelease(benchmark::State& state, bool deep) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = deep ? bigbundles::deepChain(n, "-") : bigbundles::wideRow(n, "-");
    void* table[12] = {};
    shim::RecordingQuadRenderer quads;
    quads.isReady = true;
    shim::setQuadRendererForTesting(&quads);
    shim::shimState().gdraw = reinterpret_cast<YoxiGDraw*>(table);
    for (auto _ : state) {
        YoxiPlayer player;
        player.root = shim::makeObjectNode();
        benchmark::DoNotOptimize(shim::loadSceneBundleText(player.root, text));
        shim::drawScene(&player);
        player.root.reset();
    }
    shim::shimState().gdraw = nullptr;
    shim::setQuadRendererForTesting(nullptr);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_DeepChain(benchmark::State& state) { loadDrawRelease(state, true); }
void BM_WideRow(benchmark::State& state) { loadDrawRelease(state, false); }

BENCHMARK(BM_DeepChain)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
