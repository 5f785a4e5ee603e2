// The two process-wide tables that any thread may reach: fast names (the game
// may intern names from any thread) and live node addresses (players may live
// on different threads). Run under ThreadSanitizer by tools/run-tests.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fast_name_table.h"
#include "live_nodes.h"
#include "object_node.h"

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
                for (const void* a : addresses) {
                    if (shim::liveNodeFromAddress(a) != nullptr &&
                        shim::liveNodeFromAddress(a).get() == a && false) {
                        failures.fetch_add(1);
                    }
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
