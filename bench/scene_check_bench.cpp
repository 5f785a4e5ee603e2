// yoxi_scene_check on bundles of many nodes: the checks must stay near
// linear in the node count (a bundle from a stranger may hold 100,000
// controls side by side, or nested as deep).
//
//   build/host/bin/scene_check_bench
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "scene_check.h"

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// A game directory whose one scene has `nodes` node lines, side by side at
// depth 0 or each nested in the one before, and a navigation line per node.
std::string makeGame(int nodes, bool nested) {
    const std::string directory =
        "scene_check_bench_" + std::to_string(nodes) + (nested ? "_nested" : "_wide");
    mkdir(directory.c_str(), 0777);
    mkdir((directory + "/uiassets").c_str(), 0777);
    mkdir((directory + "/uiassets/scenes").c_str(), 0777);
    writeFile(directory + "/uiassets/scenes.tsv", "Big\t100\t0\t1280\t720\t30\tbench\n");
    std::string bundle;
    char line[160];
    for (int i = 0; i < nodes; ++i) {
        std::snprintf(line, sizeof line, "N\t%d\t-\t-\tNode%d\t-\t1\t%d\t%d\t1\t1\n",
                      nested ? i : 0, i, i % 1000, (i / 1000) % 700);
        bundle += line;
    }
    for (int i = 0; i + 1 < nodes && !nested; ++i) {
        std::snprintf(line, sizeof line, "V\tNode%d\t-\tNode%d\t-\t-\n", i, i + 1);
        bundle += line;
    }
    writeFile(directory + "/uiassets/scenes/Big.scene", bundle);
    return directory;
}

void checkBundleOf(benchmark::State& state, bool nested) {
    authoring::CheckOptions options;
    options.gameDirectory = makeGame(static_cast<int>(state.range(0)), nested);
    std::size_t findings = 0;
    for (auto _ : state) {
        findings = authoring::checkGame(options).size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = static_cast<double>(findings);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CheckWideBundle(benchmark::State& state) { checkBundleOf(state, false); }
void BM_CheckNestedBundle(benchmark::State& state) { checkBundleOf(state, true); }

BENCHMARK(BM_CheckWideBundle)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckNestedBundle)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
