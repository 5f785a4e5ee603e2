// Typed value access through a three-step name path (root -> A -> B, sub-name
// "x") on a tree whose nodes have 20 children each, next to a baseline of
// three std::unordered_map<std::u16string, ...> lookups plus a store or load.
// Also measures the heap a plain node costs, by counting allocations.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "fast_name_table.h"
#include "live_players.h"
#include "object_node.h"
#include "player.h"
#include "yoxi_shim.h"

// ---------------------------------------------------------------------------
// Counting allocator: every operator new of the program goes through here.
namespace {
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_requestedBytes{0};
std::atomic<std::uint64_t> g_usableBytes{0};

void* countedAlloc(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_requestedBytes.fetch_add(size, std::memory_order_relaxed);
    g_usableBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
    return p;
}
}  // namespace

void* operator new(std::size_t size) { return countedAlloc(size); }
void* operator new[](std::size_t size) { return countedAlloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kFanOut = 20;

std::u16string childName(int i) { return u"child_" + std::u16string(1, char16_t(u'A' + i)); }

// A player whose tree is full to depth 3 with kFanOut children per node,
// and the game's path records root -> A -> B, where A and B are the children
// at position `position` of their parents.
struct PathSetup {
    explicit PathSetup(int position) {
        player = shim::createPlayer(nullptr, 0, "bench");
        std::vector<shim::YoxiObjectNode*> level{player->root.get()};
        for (int depth = 0; depth < 3; ++depth) {
            std::vector<shim::YoxiObjectNode*> next;
            for (auto* node : level) {
                for (int i = 0; i < kFanOut; ++i) {
                    next.push_back(node->findOrCreateChild(childName(i)).get());
                }
            }
            level.swap(next);
        }
        auto& names = shim::FastNameTable::instance();
        YoxiValuePathMakeNameRefFast(&a, YoxiPlayerRootPath(player),
                                     names.intern(childName(position)));
        YoxiValuePathMakeNameRefFast(&b, &a, names.intern(childName(position)));
        x = names.intern(u"x");
    }
    ~PathSetup() {
        if (shim::unlistPlayer(player)) shim::destroyPlayer(player);
    }
    YoxiPlayer* player = nullptr;
    YoxiValuePath a{};
    YoxiValuePath b{};
    FastName x = nullptr;
};

void BM_SetF64ThroughPath(benchmark::State& state) {
    PathSetup setup(static_cast<int>(state.range(0)));
    double value = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(YoxiValueSetF64RS(&setup.b, setup.x, nullptr, value));
        value += 1.0;
    }
}
BENCHMARK(BM_SetF64ThroughPath)->Arg(10)->Arg(19)->ArgName("position");

void BM_GetF64ThroughPath(benchmark::State& state) {
    PathSetup setup(static_cast<int>(state.range(0)));
    YoxiValueSetF64RS(&setup.b, setup.x, nullptr, 3.5);
    double out = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(YoxiValueGetF64RS(&setup.b, setup.x, nullptr, &out));
        benchmark::DoNotOptimize(out);
    }
    if (out != 3.5) state.SkipWithError("read back the wrong value");
}
BENCHMARK(BM_GetF64ThroughPath)->Arg(10)->Arg(19)->ArgName("position");

// Name lookups among many siblings: root -> A -> B, where root has `count`
// children and so has A (the child of root at `position`), and B is A's
// child at `position`. The last of 1,000 should cost about what the first of
// 10 does.
struct WideSetup {
    WideSetup(int count, int position) {
        player = shim::createPlayer(nullptr, 0, "bench");
        shim::YoxiObjectNode* a = nullptr;
        for (int i = 0; i < count; ++i) {
            shim::YoxiObjectNode* child = player->root->findOrCreateChild(wideName(i)).get();
            if (i == position) a = child;
        }
        for (int i = 0; i < count; ++i) a->findOrCreateChild(wideName(i));
        auto& names = shim::FastNameTable::instance();
        YoxiValuePathMakeNameRefFast(&pathA, YoxiPlayerRootPath(player),
                                     names.intern(wideName(position)));
        YoxiValuePathMakeNameRefFast(&pathB, &pathA, names.intern(wideName(position)));
        x = names.intern(u"x");
    }
    ~WideSetup() {
        if (shim::unlistPlayer(player)) shim::destroyPlayer(player);
    }
    static std::u16string wideName(int i) {
        std::u16string name = u"entry_";
        for (const char c : std::to_string(i)) name += static_cast<char16_t>(c);
        return name;
    }
    YoxiPlayer* player = nullptr;
    YoxiValuePath pathA{};
    YoxiValuePath pathB{};
    FastName x = nullptr;
};

void BM_SetF64AmongSiblings(benchmark::State& state) {
    WideSetup setup(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double value = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(YoxiValueSetF64RS(&setup.pathB, setup.x, nullptr, value));
        value += 1.0;
    }
}
BENCHMARK(BM_SetF64AmongSiblings)
    ->Args({10, 0})
    ->Args({10, 9})
    ->Args({1000, 0})
    ->Args({1000, 999})
    ->ArgNames({"children", "position"});

// The baseline: the same tree shape as plain hash maps of UTF-16 names. The
// three lookups are root's child A, A's child B and B's property x, the same
// three steps the path takes; then one store or load of the double.
struct MapNode {
    std::unordered_map<std::u16string, std::unique_ptr<MapNode>> children;
    std::unordered_map<std::u16string, double> properties;
};

struct MapSetup {
    MapSetup() {
        std::vector<MapNode*> level{&root};
        for (int depth = 0; depth < 3; ++depth) {
            std::vector<MapNode*> next;
            for (auto* node : level) {
                node->properties[u"x"] = 0.0;
                for (int i = 0; i < kFanOut; ++i) {
                    auto& slot = node->children[childName(i)];
                    slot = std::make_unique<MapNode>();
                    next.push_back(slot.get());
                }
            }
            level.swap(next);
        }
    }
    double& slot(const std::u16string& a, const std::u16string& b, const std::u16string& x) {
        MapNode* nodeA = root.children.find(a)->second.get();
        MapNode* nodeB = nodeA->children.find(b)->second.get();
        return nodeB->properties.find(x)->second;
    }
    MapNode root;
};

void BM_BaselineSetThreeMapLookups(benchmark::State& state) {
    MapSetup setup;
    const std::u16string a = childName(10), b = childName(10), x = u"x";
    double value = 0.0;
    for (auto _ : state) {
        double& target = setup.slot(a, b, x);
        target = value;
        benchmark::DoNotOptimize(&target);
        benchmark::ClobberMemory();
        value += 1.0;
    }
}
BENCHMARK(BM_BaselineSetThreeMapLookups);

void BM_BaselineGetThreeMapLookups(benchmark::State& state) {
    MapSetup setup;
    const std::u16string a = childName(10), b = childName(10), x = u"x";
    for (auto _ : state) {
        double out = setup.slot(a, b, x);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BaselineGetThreeMapLookups);

// Heap per node. "plain": makeObjectNode alone (the node with its control
// block, plus its entry in the live-node table). "named child": a child made
// by findOrCreateChild under a parent that gets 20 of them (name, parent's
// child list growth shared out).
void BM_HeapPerPlainNode(benchmark::State& state) {
    constexpr int kNodes = 1000;
    std::uint64_t allocations = 0, requested = 0, usable = 0, made = 0;
    std::vector<shim::NodeRef> nodes;
    nodes.reserve(kNodes);
    for (auto _ : state) {
        const auto a0 = g_allocations.load(), r0 = g_requestedBytes.load(),
                   u0 = g_usableBytes.load();
        for (int i = 0; i < kNodes; ++i) nodes.push_back(shim::makeObjectNode());
        allocations += g_allocations.load() - a0;
        requested += g_requestedBytes.load() - r0;
        usable += g_usableBytes.load() - u0;
        made += kNodes;
        state.PauseTiming();
        nodes.clear();
        state.ResumeTiming();
    }
    state.counters["allocs_per_node"] = static_cast<double>(allocations) / made;
    state.counters["bytes_per_node"] = static_cast<double>(requested) / made;
    state.counters["usable_bytes_per_node"] = static_cast<double>(usable) / made;
}
BENCHMARK(BM_HeapPerPlainNode)->Iterations(20);

void BM_HeapPerNamedChild(benchmark::State& state) {
    std::uint64_t allocations = 0, requested = 0, usable = 0, made = 0;
    std::vector<std::u16string> names;
    for (int i = 0; i < kFanOut; ++i) names.push_back(childName(i));
    for (auto _ : state) {
        shim::NodeRef parent = shim::makeObjectNode();
        const auto a0 = g_allocations.load(), r0 = g_requestedBytes.load(),
                   u0 = g_usableBytes.load();
        for (const auto& name : names) parent->findOrCreateChild(name);
        allocations += g_allocations.load() - a0;
        requested += g_requestedBytes.load() - r0;
        usable += g_usableBytes.load() - u0;
        made += kFanOut;
    }
    state.counters["allocs_per_node"] = static_cast<double>(allocations) / made;
    state.counters["bytes_per_node"] = static_cast<double>(requested) / made;
    state.counters["usable_bytes_per_node"] = static_cast<double>(usable) / made;
}
BENCHMARK(BM_HeapPerNamedChild)->Iterations(200);

}  // namespace
