// Shared immutable text and the per-load table that hands it out: equal texts
// share one copy, every byte survives, and changing one holder's text never
// changes another's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "object_node.h"
#include "scene_bundle.h"
#include "shared_text.h"
#include "shared_text_table.h"

namespace {

using shim::SharedText;
using shim::SharedTextTable;

TEST(SharedTextTable, EqualTextsShareAndEveryByteSurvives) {
    struct Case {
        const char* what;
        std::string first;
        std::string second;
        bool shared;
    };
    // The NUL cases pass an explicit length of 3. Built from the bare literal, both strings would
    // stop at the NUL, come out as "a", and be equal.
    const Case cases[] = {
        {"the same path", "scenes/MainMenu/PlayButton.png", "scenes/MainMenu/PlayButton.png", true},
        {"a short path", "a.png", "a.png", true},
        {"paths that differ in the last byte", "scenes/Menu/play", "scenes/Menu/plaz", false},
        {"a path and its prefix", "scenes/Menu/play", "scenes/Menu/pla", false},
        {"NUL bytes, differing after the NUL", std::string("a\0b", 3), std::string("a\0c", 3),
         false},
        {"NUL bytes, equal", std::string("a\0b", 3), std::string("a\0b", 3), true},
        {"high bytes", "\xC3\xA9l\xC3\xA8ve/\xFF\xFE.png", "\xC3\xA9l\xC3\xA8ve/\xFF\xFE.png",
         true},
        {"a long path", std::string(5000, 'x'), std::string(5000, 'x'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table per case, so the size checked at the end counts only this case's texts: 1
        // when they share, otherwise 2.
        SharedTextTable table;
        const SharedText a = table.intern(c.first);
        const SharedText b = table.intern(c.second);
        EXPECT_EQ(a.str(), c.first);
        EXPECT_EQ(b.str(), c.second);
        EXPECT_EQ(a.size(), c.first.size());
        // Equality would also hold for two separate copies, so sharing is checked apart from it.
        EXPECT_EQ(a.sharesWith(b), c.shared);
        EXPECT_EQ(a == b, c.first == c.second);
        EXPECT_EQ(table.size(), c.shared ? 1u : 2u);
    }
}

TEST(SharedTextTable, EmptyTextIsNotKeptAndTextsOutliveTheTable) {
    std::vector<SharedText> kept;
    {
        SharedTextTable table;
        const SharedText empty = table.intern("");
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(empty.str(), "");
        EXPECT_EQ(table.size(), 0u);
        // The remainder cycles through 0, 1 and 2, so 100 calls ask for only three distinct texts.
        // The holders go into a vector declared outside the block, which is what lets them outlast
        // the table.
        for (int i = 0; i < 100; ++i) kept.push_back(table.intern("img/" + std::to_string(i % 3)));
    }
    // The table is gone; what it handed out is still there, still shared.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i], "img/" + std::to_string(i % 3));
        // The first three entries are the first holders of each text. For i = 50 the remainder is
        // 2, so entry 50 must read "img/2" and share with entry 2.
        EXPECT_TRUE(kept[i].sharesWith(kept[i % 3]));
    }
}

TEST(SharedText, SettingOneHolderLeavesTheOthersAlone) {
    SharedTextTable table;
    SharedText a = table.intern("scenes/Menu/play");
    SharedText b = a;
    // Both holders refer to one text here. The assignment has to point this holder at other text;
    // writing into the shared characters would change b as well.
    a = "scenes/Menu/quit";
    EXPECT_EQ(a, "scenes/Menu/quit");
    EXPECT_EQ(b, "scenes/Menu/play");
    EXPECT_FALSE(a.sharesWith(b));
    b = std::string();
    EXPECT_TRUE(b.empty());
    // Neither holder has the first text any more. Asking the table again shows that its own entry
    // was not altered by the two assignments.
    EXPECT_EQ(table.intern("scenes/Menu/play"), "scenes/Menu/play");
    // Comparisons with plain text, either way round.
    EXPECT_TRUE(std::string("scenes/Menu/quit") == a);
    // "qui" is a prefix of "quit", so a comparison that stopped at the shorter length would
    // wrongly find them equal.
    EXPECT_TRUE(a != std::string("scenes/Menu/qui"));
    EXPECT_TRUE(SharedText() == "");
}

// Nodes of one bundle that name the same file share its text; changing one
// node's image changes only that node.
TEST(SharedText, BundleNodesNamingOneFileShareItsPath) {
    shim::NodeRef root = shim::makeObjectNode();
    // The number after N sets the nesting: the three rows with 0 become children of the root, and
    // the row with 1 goes under C, the row before it.
    shim::loadSceneBundleText(root,
                              "N\t0\t\t\tA\tscenes/Menu/button.png\t1\t0\t0\t1\t1\n"
                              "N\t0\t\t\tB\tscenes/Menu/button.png\t1\t0\t0\t1\t1\n"
                              "N\t0\t\t\tC\tscenes/Menu/panel\t2\t0\t0\t1\t1\n"
                              "N\t1\t\t\tD\tscenes/Menu/button.png\t1\t0\t0\t1\t1\n");
    // Fatal checks, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(root->children.size(), 3u);
    const auto& a = root->children[0];
    const auto& b = root->children[1];
    const auto& c = root->children[2];
    ASSERT_EQ(c->children.size(), 1u);
    const auto& d = c->children[0];
    EXPECT_TRUE(a->image.sharesWith(b->image));
    // This node sits one level deeper than the other, so sharing has to span the whole load and
    // not just siblings.
    EXPECT_TRUE(a->image.sharesWith(d->image));
    EXPECT_FALSE(a->image.sharesWith(c->image));
    EXPECT_EQ(c->image, "scenes/Menu/panel");
    b->image = "scenes/Menu/other.png";
    EXPECT_EQ(a->image, "scenes/Menu/button.png");
    EXPECT_EQ(d->image, "scenes/Menu/button.png");
    EXPECT_EQ(b->image, "scenes/Menu/other.png");
}

}  // namespace
