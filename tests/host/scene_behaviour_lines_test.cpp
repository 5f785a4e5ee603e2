// A scene's behaviour lines as the library reads them: M lines of a bundle
// and of uiassets/methods.tsv into the player's method table (the scene's
// line wins), P lines into the nodes that play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fast_name_table.h"
#include "game_methods_file.h"
#include "scene_bundle.h"
#include "scene_methods.h"
#include "text_lines.h"

namespace {

using shim::NodeRef;

shim::SceneBehaviourLines readBundle(const NodeRef& root, const std::string& text) {
    shim::SceneBundleLoader loader(root);
    shim::forEachLine(text, [&](std::string_view line) { loader.addLine(line); });
    return std::move(loader.behaviour());
}

TEST(SceneBehaviourLines, PlayLinesNameNodesReadBefore) {
    const struct {
        const char* what;
        const char* line;
        const char16_t* node;  // null: no play
        double fps;
        bool loop;
    } cases[] = {
        {"a root child, once", "P\tIntro\t12\tonce", u"Intro", 12, false},
        {"a child by its dotted path, loop", "P\tPanel.Spinner\t30\tloop", u"Spinner", 30, true},
        {"an unreadable mode plays once", "P\tIntro\t24\tbounce", u"Intro", 24, false},
        {"C rules for the rate", "P\tIntro\t0x10\tloop", u"Intro", 16, true},
        {"a rate of 0 plays nothing", "P\tIntro\t0\tloop", nullptr, 0, false},
        {"a negative rate plays nothing", "P\tIntro\t-5\tloop", nullptr, 0, false},
        {"no rate plays nothing", "P\tIntro", nullptr, 0, false},
        {"a path that names no node", "P\tNobody\t10\tloop", nullptr, 0, false},
        {"a node read after the line", "P\tLater\t10\tloop", nullptr, 0, false},
    };
    for (const auto& c : cases) {
        NodeRef root = shim::makeObjectNode();
        const std::string bundle = std::string(
                                       "N\t0\t-\t-\tIntro\t-\t5\t0\t0\t1\t1\n"
                                       "N\t0\t-\t-\tPanel\t-\t1\t0\t0\t1\t1\n"
                                       "N\t1\t-\t-\tSpinner\t-\t8\t0\t0\t1\t1\n") +
                                   c.line + "\nN\t0\t-\t-\tLater\t-\t4\t0\t0\t1\t1\n";
        const shim::SceneBehaviourLines lines = readBundle(root, bundle);
        if (c.node == nullptr) {
            EXPECT_TRUE(lines.plays.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(lines.plays.size(), 1u) << c.what;
        EXPECT_EQ(lines.plays[0].node->name, c.node) << c.what;
        EXPECT_EQ(lines.plays[0].framesPerSecond, c.fps) << c.what;
        EXPECT_EQ(lines.plays[0].loop, c.loop) << c.what;
    }
}

// The target of a fast name's entry in a table: the built-in method's text
// or "=prop", "builtin" for a built-in name, "" when the table lacks it.
std::string targetOf(const shim::MethodTable& table, const char16_t* name) {
    const shim::MethodEntry* entry = table.find(shim::FastNameTable::instance().intern(name));
    if (entry == nullptr) return "";
    return entry->aliasTarget.empty() ? "builtin" : entry->aliasTarget;
}

TEST(SceneBehaviourLines, TheScenesAliasWinsOverTheGameWideOne) {
    const std::vector<shim::MethodAliasLine> gameWide = shim::parseGameMethodAliases(
        "# the game's names\r\n"
        "M\tsetLabelText\tSetLabel\r\n"
        "M\tsetEnabled\tEnableButton\r\n"
        "M\tSetLabel\tEnableButton\r\n"  // a built-in name: ignored
        "N\t0\t-\t-\tNotHere\t-\t1\t0\t0\t1\t1\r\n"
        "M\tsetFade\t=alpha");
    ASSERT_EQ(gameWide.size(), 4u);
    NodeRef root = shim::makeObjectNode();
    const shim::SceneBehaviourLines scene =
        readBundle(root, "M\tsetEnabled\t=visible\nM\tsetBogus\tFrobnicate\n");
    ASSERT_EQ(scene.methodAliases.size(), 2u);

    const auto table = shim::sceneMethodTable(gameWide, scene.methodAliases, "Menu");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(targetOf(*table, u"setLabelText"), "SetLabel");
    EXPECT_EQ(targetOf(*table, u"setEnabled"), "=visible");  // the scene's line
    EXPECT_EQ(targetOf(*table, u"setFade"), "=alpha");
    EXPECT_EQ(targetOf(*table, u"SetLabel"), "builtin");
    EXPECT_EQ(targetOf(*table, u"setBogus"), "");
    EXPECT_EQ(table->aliasCount(), 3u);

    // Without any line the built-in names alone serve.
    EXPECT_EQ(shim::sceneMethodTable({}, {}, "Menu"), nullptr);
    const auto gameOnly = shim::sceneMethodTable(gameWide, {}, "Menu");
    EXPECT_EQ(targetOf(*gameOnly, u"setEnabled"), "EnableButton");
}

}  // namespace
