// The parts of the library that several of the game's threads may reach at
// once: the first use of the process-wide records, the library table, the
// font tables and the per-thread properties record. Run under
// ThreadSanitizer by tools/run-tests.sh; CTest runs each test in a process of
// its own, so the first test below really is the first use of every record.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fast_name_table.h"
#include "fonts.h"
#include "library_table.h"
#include "live_nodes.h"
#include "live_players.h"
#include "object_node.h"
#include "player.h"
#include "value_path.h"
#include "yoxi_shim.h"

namespace {

constexpr int kThreads = 8;

// Starts `kThreads` threads that run `body(t)` as close together as possible.
template <class Body>
void runTogether(Body body) {
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            body(t);
        });
    }
    for (auto& thread : threads) thread.join();
}

const unsigned char kMovie[16] = {'F', 'W', 'S', 9, 16, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

TEST(ConcurrentFirstUse, ProcessWideRecordsStartedByEightThreadsAtOnce) {
    // Each thread meets the records in its own order: the state and its
    // player list, the registry and the log (player creation), the fast-name
    // table, the live-node table, the library table.
    std::vector<YoxiPlayer*> players(kThreads);
    std::vector<FastName> names(kThreads);
    std::vector<std::int32_t> libraries(kThreads);
    std::vector<YoxiValueRef> objects(kThreads);
    runTogether([&](int t) {
        for (int step = 0; step < 4; ++step) {
            switch ((step + t) % 4) {
                case 0:
                    players[t] = YoxiPlayerCreateFromMemory(kMovie, sizeof kMovie, nullptr);
                    break;
                case 1: names[t] = YoxiPlayerCreateFastNameUTF8(nullptr, "firstUse", -1); break;
                case 2: libraries[t] = YoxiLibraryCreateFromMemory("first/use.swf"); break;
                default: {
                    shim::NodeRef node = shim::makeObjectNode();
                    EXPECT_EQ(shim::liveNodeFromAddress(node.get()), node);
                    break;
                }
            }
        }
        objects[t] = YoxiValueRefCreateEmptyObject(players[t]);
    });
    std::set<YoxiPlayer*> distinctPlayers(players.begin(), players.end());
    EXPECT_EQ(distinctPlayers.size(), static_cast<std::size_t>(kThreads));
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(shim::isLivePlayer(players[t]));
        EXPECT_EQ(names[t], names[0]);
        EXPECT_NE(shim::nodeOfRef(objects[t]), nullptr);
    }
    std::vector<std::int32_t> ids = libraries;
    std::sort(ids.begin(), ids.end());
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(ids[t], t + 1);  // 1..8, each once
    EXPECT_EQ(shim::livePlayerCount(), static_cast<std::size_t>(kThreads));
    runTogether([&](int t) { YoxiPlayerDestroy(players[t]); });
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_FALSE(shim::isLivePlayer(players[t]));
        EXPECT_EQ(shim::nodeOfRef(objects[t]), nullptr);  // released with its player
    }
}

TEST(ConcurrentLibraryTable, IdsStayUniqueWhileThreadsCreateAndDestroy) {
    constexpr int kEach = 200;
    std::vector<std::vector<std::int32_t>> kept(kThreads);
    runTogether([&](int t) {
        for (int i = 0; i < kEach; ++i) {
            const std::string url = "lib/" + std::to_string(t) + "/" + std::to_string(i);
            const std::u16string url16(url.begin(), url.end());
            const std::int32_t id = i % 2 ? YoxiLibraryCreateFromMemory(url.c_str())
                                          : YoxiLibraryCreateFromMemoryUTF16(url16.c_str());
            if (i % 3 == 0)
                YoxiLibraryDestroy(id);
            else
                kept[t].push_back(id);
        }
    });
    std::set<std::int32_t> all;
    std::size_t total = 0;
    for (const auto& ids : kept) {
        all.insert(ids.begin(), ids.end());
        total += ids.size();
    }
    EXPECT_EQ(all.size(), total);
    for (const std::int32_t id : all) EXPECT_TRUE(shim::libraryExists(id)) << id;
}

TEST(ConcurrentFonts, InstallsAndIndirectionsFromEightThreads) {
    constexpr int kEach = 100;
    static const int kFontData[kThreads] = {};
    runTogether([&](int t) {
        for (int i = 0; i < kEach; ++i) {
            const std::string own = "Font" + std::to_string(t) + "_" + std::to_string(i);
            const std::u16string own16(own.begin(), own.end());
            if (i % 2) {
                YoxiFontInstallTruetypeUTF8(&kFontData[t], i, own.c_str(), -1, 7);
            } else {
                // UTF-16 names come with their length in units.
                YoxiFontInstallTruetypeUTF16(&kFontData[t], i,
                                             reinterpret_cast<const std::uint16_t*>(own16.c_str()),
                                             static_cast<std::int32_t>(own16.size()), 7);
            }
            // Every thread also writes the same shared entries.
            YoxiFontInstallTruetypeUTF8(&kFontData[t], t, "Shared", -1, 1);
            YoxiFontSetIndirectUTF8("$Title", -1, 0, own.c_str(), -1);
            const std::u16string request = u"$Own" + own16;
            YoxiFontSetIndirectUTF16(reinterpret_cast<const std::uint16_t*>(request.c_str()),
                                     static_cast<std::int32_t>(request.size()), 0,
                                     reinterpret_cast<const std::uint16_t*>(own16.c_str()),
                                     static_cast<std::int32_t>(own16.size()));
        }
    });
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            const std::string own = "Font" + std::to_string(t) + "_" + std::to_string(i);
            const std::u16string own16(own.begin(), own.end());
            const auto font = shim::findTruetypeFont(own16);
            ASSERT_TRUE(font.has_value()) << own;
            EXPECT_EQ(font->data, &kFontData[t]);
            EXPECT_EQ(font->faceIndex, i);
            const auto alias = shim::findFontIndirection(u"$Own" + own16);
            ASSERT_TRUE(alias.has_value()) << own;
            EXPECT_EQ(*alias, own16);
        }
    }
    // The shared entries hold one thread's complete write, not a mixture.
    const auto shared = shim::findTruetypeFont(u"Shared");
    ASSERT_TRUE(shared.has_value());
    const int writer = static_cast<int>(static_cast<const int*>(shared->data) - kFontData);
    EXPECT_EQ(shared->faceIndex, writer);
    EXPECT_TRUE(shim::findFontIndirection(u"$Title").has_value());
}

TEST(ConcurrentPlayers, PropertiesRecordPerThreadWhileOthersCreateAndDestroy) {
    runTogether([&](int t) {
        for (int round = 0; round < 40; ++round) {
            YoxiPlayer* player = YoxiPlayerCreateFromMemory(kMovie, sizeof kMovie, nullptr);
            const float rate = static_cast<float>(10 + t);
            YoxiPlayerSetFrameRate(player, rate);
            YoxiPlayerSetStageSize(player, 100 + t, 200 + round);
            const PlayerProperties* properties = YoxiPlayerProperties(player);
            ASSERT_NE(properties, nullptr);
            // This thread's record holds this thread's player, whatever the
            // other threads ask for meanwhile.
            for (int look = 0; look < 5; ++look) {
                EXPECT_EQ(properties->frameRate, rate);
                EXPECT_EQ(properties->stageWidth, 100 + t);
                EXPECT_EQ(properties->stageHeight, 200 + round);
                EXPECT_EQ(properties->constantNine, 9);
                std::this_thread::yield();
            }
            EXPECT_EQ(YoxiPlayerProperties(player), properties);
            YoxiPlayerDestroy(player);
        }
    });
}

}  // namespace
