// Scene bundle loading against plain line reading of the same file.
//
// A generated bundle of 100,000 node lines (nested up to depth 3, with names,
// images, numbers) plus one navigation line per ten depth-0 nodes is written
// once to a temporary file. BM_ReadLines reads it line by line with the
// loader's own line reader, BM_ReadLinesGetline with std::getline, and
// BM_LoadBundle builds the whole tree from it (destroying the tree is not
// timed). Compare the bytes-per-second figures of the three. BM_ReleaseBundle
// times the release of the loaded tree alone, BM_ReleaseTree a player's
// release of it, BM_ResolveLoadedNodes the check that turns a value ref to a
// loaded node back into the node.
//
// On a shared machine the wall-clock figures move with the load, so each
// benchmark also reports the CPU time of its own thread per pass ("cpu_ms",
// the load alone for BM_LoadBundle) and the minor page faults per pass
// ("page_faults": fresh memory the pass touched).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "live_nodes.h"
#include "object_node.h"
#include "scene_bundle.h"
#include "text_lines.h"
#include "tree_release.h"

namespace {

constexpr int kNodes = 100000;

std::string makeBundle() {
    std::string text;
    text.reserve(kNodes * 80);
    int depth0 = 0;
    for (int i = 0; i < kNodes; ++i) {
        // Groups of seven: a depth-0 control with two chains of depth 1 to 3.
        const int depth = i % 7 == 0 ? 0 : 1 + (i % 7 - 1) % 3;
        if (depth == 0) ++depth0;
        text += "N\t" + std::to_string(depth) + "\t-\t-\t";
        text += (depth == 0 ? "Button" : "Part") + std::to_string(i);
        text += "\tuiassets/scenes/Bench/";
        text += (i % 2 ? "plate" : "icon.png");
        text += "\t" + std::to_string(1 + i % 2) + "\t" + std::to_string(i % 1280) + "." +
                std::to_string(i % 10) + "\t" + std::to_string(i % 720) + "\t1\t0.75\n";
        if (depth == 0 && depth0 % 10 == 0) {
            text += "V\tButton" + std::to_string(i) + "\t-\tButton0\t-\t-\n";
        }
    }
    return text;
}

char g_path[] = "/tmp/yoxi_bench_bundle_XXXXXX";

const std::string& bundlePath() {
    static const std::string path = [] {
        const int fd = mkstemp(g_path);  // a unique name: parallel runs do not share it
        const std::string text = makeBundle();
        if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            std::perror("bench bundle");
            std::exit(1);
        }
        close(fd);
        std::atexit([] { std::remove(g_path); });
        return std::string(g_path);
    }();
    return path;
}

// CPU time of the calling thread, and its minor page faults so far.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double threadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// Adds the per-pass CPU time and page faults of the timed part of a pass.
struct PassCost {
    double cpuMs = 0.0;
    double faults = 0.0;
    double startCpu = 0.0;
    double startFaults = 0.0;
    void start() {
        startFaults = threadPageFaults();
        startCpu = threadCpuMs();
    }
    void stop() {
        cpuMs += threadCpuMs() - startCpu;
        faults += threadPageFaults() - startFaults;
    }
    void report(benchmark::State& state) const {
        const double passes = static_cast<double>(state.iterations());
        state.counters["cpu_ms"] = cpuMs / passes;
        state.counters["page_faults"] = faults / passes;
    }
};

std::int64_t fileSize() {
    std::ifstream in(bundlePath(), std::ios::binary | std::ios::ate);
    return static_cast<std::int64_t>(in.tellg());
}

void BM_ReadLines(benchmark::State& state) {
    const std::string& path = bundlePath();
    PassCost cost;
    for (auto _ : state) {
        cost.start();
        std::FILE* f = std::fopen(path.c_str(), "rb");
        shim::FileLineReader reader(f);
        std::string_view line;
        std::size_t bytes = 0, lines = 0;
        while (reader.next(line)) {
            bytes += line.size();
            ++lines;
        }
        std::fclose(f);
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(lines);
        cost.stop();
    }
    cost.report(state);
    state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

void BM_ReadLinesGetline(benchmark::State& state) {
    const std::string& path = bundlePath();
    for (auto _ : state) {
        std::ifstream in(path);
        std::string line;
        std::size_t bytes = 0;
        while (std::getline(in, line)) bytes += line.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_ReadLinesGetline)->Unit(benchmark::kMillisecond);

// Loads the bundle file under `root` the way the library does; the loader's
// last nodes become live when it goes, before this returns.
std::int32_t loadBundleFile(const std::string& path, const shim::NodeRef& root) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    shim::SceneBundleLoader loader(root);
    shim::FileLineReader reader(f);
    std::string_view line;
    while (reader.next(line)) loader.addLine(line);
    std::fclose(f);
    return loader.nodeCount();
}

void BM_LoadBundle(benchmark::State& state) {
    const std::string& path = bundlePath();
    std::int32_t nodes = 0;
    PassCost cost;
    for (auto _ : state) {
        // Only the load is timed: releasing the tree (and the allocator's
        // clean-up after it) is not part of loading.
        cost.start();
        const auto start = std::chrono::steady_clock::now();
        shim::NodeRef root = shim::makeObjectNode();
        nodes = loadBundleFile(path, root);
        benchmark::DoNotOptimize(root.get());
        const auto end = std::chrono::steady_clock::now();
        cost.stop();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        root.reset();
    }
    if (nodes != kNodes) state.SkipWithError("wrong node count");
    cost.report(state);
    state.SetBytesProcessed(state.iterations() * fileSize());
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_LoadBundle)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each pass loads the bundle, then times `release(root)` alone.
template <class Release>
void timeReleases(benchmark::State& state, Release release) {
    const std::string& path = bundlePath();
    PassCost cost;
    for (auto _ : state) {
        shim::NodeRef root = shim::makeObjectNode();
        loadBundleFile(path, root);
        cost.start();
        const auto start = std::chrono::steady_clock::now();
        release(std::move(root));
        const auto end = std::chrono::steady_clock::now();
        cost.stop();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    cost.report(state);
}

// Releasing the loaded tree by dropping its root: the nodes' own release,
// without the search for nodes held from outside that a player's destroy
// adds (BM_ReleaseTree).
void BM_ReleaseBundle(benchmark::State& state) {
    timeReleases(state, [](shim::NodeRef root) { root.reset(); });
}
BENCHMARK(BM_ReleaseBundle)->UseManualTime()->Unit(benchmark::kMillisecond);

// The other half of a player's life: what a game's player destroy costs for
// a large scene (releaseTree: every node counted, the nodes held from
// outside kept, the rest freed).
void BM_ReleaseTree(benchmark::State& state) {
    timeReleases(state, [](shim::NodeRef root) { shim::releaseTree(std::move(root)); });
    if (shim::heldTreeCount() != 0) state.SkipWithError("a released tree was held");
}
BENCHMARK(BM_ReleaseTree)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a game's value ref to a loaded node costs before anything is read:
// turning the address back into the node (the live-node check). Every node
// of the loaded bundle once per pass, in a shuffled order, as a game's refs
// to a large scene come; ns per node.
void BM_ResolveLoadedNodes(benchmark::State& state) {
    shim::NodeRef root = shim::makeObjectNode();
    loadBundleFile(bundlePath(), root);
    std::vector<const void*> addresses;
    std::vector<const shim::YoxiObjectNode*> pending{root.get()};
    while (!pending.empty()) {
        const shim::YoxiObjectNode* node = pending.back();
        pending.pop_back();
        for (const shim::NodeRef& child : node->children) {
            addresses.push_back(child.get());
            pending.push_back(child.get());
        }
    }
    std::shuffle(addresses.begin(), addresses.end(), std::mt19937(7));
    std::size_t found = 0;
    for (auto _ : state) {
        for (const void* address : addresses)
            found += shim::liveNodeFromAddress(address) != nullptr;
    }
    if (found != state.iterations() * addresses.size()) state.SkipWithError("a node not found");
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(state.iterations() * addresses.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResolveLoadedNodes)->Unit(benchmark::kMillisecond);

}  // namespace
