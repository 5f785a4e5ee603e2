// The process-wide tables that any thread may reach: fast names (the game
// may intern names from any thread), live node addresses (players may live
// on different threads), the installed game callback and the RmlUi
// backend's bring-up and context registry. Run under
// ThreadSanitizer by tools/run-tests.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fast_name_table.h"
#include "game_callbacks.h"
#include "live_nodes.h"
#include "node_arena.h"
#include "object_node.h"
#include "player_record.h"
#include "rml_backend.h"
#include "rml_engine.h"
#include "scene_bundle.h"
#include "yoxi_shim.h"

namespace {

constexpr int kThreads = 8;

TEST(ConcurrentTables, FastNamesFromEightThreadsAgree) {
    constexpr int kShared = 300;
    constexpr int kOwn = 100;
    const std::size_t before = shim::FastNameTable::instance().size();
    std::vector<std::vector<FastName>> shared(kThreads, std::vector<FastName>(kShared));
    std::vector<std::vector<FastName>> own(kThreads, std::vector<FastName>(kOwn));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            // Every thread walks the shared names in its own order.
            for (int k = 0; k < kShared; ++k) {
                const int i = (k * 7 + t * 37) % kShared;
                shared[t][i] = shim::FastNameTable::instance().intern(
                    u"concurrent.shared." + std::u16string(1, char16_t(u'A' + i % 26)) +
                    std::u16string(static_cast<std::size_t>(i / 26 + 1), u'#'));
                if (k < kOwn) {
                    own[t][k] = shim::FastNameTable::instance().intern(
                        u"concurrent.own." + std::u16string(1, char16_t(u'a' + t)) +
                        std::u16string(static_cast<std::size_t>(k + 1), u'.'));
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();

    for (int i = 0; i < kShared; ++i) {
        ASSERT_NE(shared[0][i], nullptr);
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(shared[t][i], shared[0][i]) << i;
    }
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kOwn; ++k) {
            const std::u16string& text = shim::fastNameText(own[t][k]);
            EXPECT_EQ(text.size(), 15u + 1u + static_cast<std::size_t>(k + 1));
            EXPECT_EQ(text[15], char16_t(u'a' + t));
        }
    }
    EXPECT_EQ(shim::FastNameTable::instance().size(),
              before + kShared + static_cast<std::size_t>(kThreads) * kOwn);
}

TEST(ConcurrentTables, LiveNodesOfSeveralThreads) {
    // Each thread builds and drops trees while looking up addresses, and finds
    // each of its own live nodes. (Dropped addresses may be reused at once by
    // another thread's nodes, so they are not checked here.)
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                shim::NodeRef root = shim::makeObjectNode();
                std::vector<const void*> addresses;
                for (int i = 0; i < 20; ++i) {
                    addresses.push_back(
                        root->findOrCreateChild(std::u16string(1, char16_t(u'a' + i))).get());
                }
                for (const void* a : addresses) {
                    if (shim::liveNodeFromAddress(a).get() != a) failures.fetch_add(1);
                }
                root.reset();
                // Dropped addresses are looked up while other threads register
                // and drop theirs: what they answer depends on address reuse,
                // so only the table's safety (under ThreadSanitizer) is tested.
                for (const void* a : addresses) (void)shim::liveNodeFromAddress(a);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(ConcurrentTables, BundlesLoadedOnSeveralThreadsAreLive) {
    // Each thread loads bundles (whose nodes are registered in batches, with
    // room reserved in the table first) while the others load theirs and
    // make and drop single nodes; every loaded node is found by its address.
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "N\t" + std::to_string(i % 2) + "\t\t\tn\n";
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                shim::NodeRef root = shim::makeObjectNode();
                if (shim::loadSceneBundleText(root, text) != 5000) failures.fetch_add(1);
                std::vector<shim::NodeRef> single;
                for (int i = 0; i < 200 * (t + 1); ++i) single.push_back(shim::makeObjectNode());
                for (const shim::NodeRef& child : root->children) {
                    if (shim::liveNodeFromAddress(child.get()) != child) failures.fetch_add(1);
                    for (const shim::NodeRef& grandchild : child->children) {
                        if (shim::liveNodeFromAddress(grandchild.get()) != grandchild) {
                            failures.fetch_add(1);
                        }
                    }
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(ConcurrentTables, BundleNodesDroppedOnSeveralThreadsFreeTheirBlocks) {
    // A loaded bundle's nodes share heap blocks. The game may hold nodes of
    // one block on different threads and let go of them at the same time:
    // each block is freed once, by whichever thread drops its last node.
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "N\t0\t\t\tn\n";
    const std::size_t before = shim::NodeArena::blocksAlive();
    for (int round = 0; round < 3; ++round) {
        std::vector<std::vector<shim::NodeRef>> held(kThreads);
        {
            shim::NodeRef root = shim::makeObjectNode();
            ASSERT_EQ(shim::loadSceneBundleText(root, text), 4000);
            // Neighbouring nodes (the same block) go to different threads.
            for (std::size_t i = 0; i < root->children.size(); ++i) {
                held[i % kThreads].push_back(root->children[i]);
            }
        }
        ASSERT_GT(shim::NodeArena::blocksAlive(), before);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                while (!go.load()) std::this_thread::yield();
                while (!held[t].empty()) held[t].pop_back();
            });
        }
        go.store(true);
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(shim::NodeArena::blocksAlive(), before);
    }
}

// Two callbacks, each installed with its own user value: a call that pairs
// one with the other's value is counted.
int g_tokenA = 0;
int g_tokenB = 0;
std::atomic<int> g_mixedPairs{0};
std::atomic<int> g_calls{0};

void callbackA(void* userData, YoxiPlayer*, const GameCallRecord*) {
    g_calls.fetch_add(1);
    if (userData != &g_tokenA) g_mixedPairs.fetch_add(1);
}

void callbackB(void* userData, YoxiPlayer*, const GameCallRecord*) {
    g_calls.fetch_add(1);
    if (userData != &g_tokenB) g_mixedPairs.fetch_add(1);
}

TEST(ConcurrentTables, GameCallbackIsNeverPairedWithAnotherUserValue) {
    YoxiSetAS3ExternalFunctionCallbackUTF16(&callbackA, &g_tokenA);
    std::atomic<bool> done{false};
    std::thread installer([&] {
        for (int i = 0; !done.load(); ++i) {
            if (i % 2 == 0) {
                YoxiSetAS3ExternalFunctionCallbackUTF16(&callbackB, &g_tokenB);
            } else {
                YoxiSetAS3ExternalFunctionCallbackUTF16(&callbackA, &g_tokenA);
            }
        }
    });
    for (int i = 0; i < 20000 && g_mixedPairs.load() == 0; ++i)
        shim::emitToGame(nullptr, u"handlePress", 0, 0.0, 0.0);
    done = true;
    installer.join();
    YoxiSetAS3ExternalFunctionCallbackUTF16(nullptr, nullptr);
    EXPECT_GT(g_calls.load(), 0);
    EXPECT_EQ(g_mixedPairs.load(), 0);
}

// Stands in for RmlUi, safe from any thread: counts contexts made and
// removed, and each context's renders.
class CountingEngine : public shim::RmlEngine {
public:
    bool initialise() override {
        initialiseCalls.fetch_add(1);
        return true;
    }
    bool loadFontFace(const std::string&, const std::string&) override { return true; }
    void* createContext(const std::string&, std::int32_t, std::int32_t) override {
        std::lock_guard<std::mutex> lock(mutex_);
        contexts_.push_back(std::make_unique<int>(0));
        created.fetch_add(1);
        return contexts_.back().get();
    }
    void* loadDocument(void* context, const std::string&) override { return context; }
    void applyEdits(void*, const std::vector<shim::RmlEdit>&) override { edits.fetch_add(1); }
    void renderContext(void*, std::int32_t, std::int32_t) override { renders.fetch_add(1); }
    void removeContext(void*) override { removed.fetch_add(1); }

    std::atomic<int> initialiseCalls{0}, created{0}, removed{0}, renders{0}, edits{0};

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<int>> contexts_;
};

TEST(ConcurrentTables, RmlBackendBroughtUpOnceAndItsRegistryKeptByEightThreads) {
    setenv("YOXI_SHIM_RML", "1", 1);
    CountingEngine engine;
    shim::resetRmlBackendForTesting(&engine);
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            YoxiPlayer player;
            player.root = shim::makeObjectNode();
            player.stageWidth = player.stageHeight = 64;
            for (int i = 0; i < kRounds; ++i) {
                shim::buildPlayerDocument(&player);
                shim::renderPlayerContext(&player);
                if (i % 2 == 1) shim::releasePlayerContext(&player);
            }
            shim::releasePlayerContext(&player);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(engine.initialiseCalls.load(), 1);
    EXPECT_EQ(engine.created.load(), kThreads * kRounds);
    EXPECT_EQ(engine.removed.load(), kThreads * kRounds);
    EXPECT_EQ(engine.renders.load(), kThreads * kRounds);
    EXPECT_EQ(shim::rmlContextCountForTesting(), 0u);
    shim::resetRmlBackendForTesting(nullptr);
    unsetenv("YOXI_SHIM_RML");
}

}  // namespace
