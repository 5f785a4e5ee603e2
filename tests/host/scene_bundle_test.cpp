// The scene bundle loader: tree shapes, fields, navigation lines and bad
// input, on memory buffers and through the player's bundle file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "live_nodes.h"
#include "player.h"
#include "scene_bundle.h"
#include "text_lines.h"
#include "utf.h"

namespace {

using shim::NodeRef;

// The name lets the tests write "root" as the expected parent of a top-level node.
NodeRef freshRoot() {
    NodeRef root = shim::makeObjectNode();
    root->name = u"root";
    return root;
}

// Converted to UTF-8 so that names compare with plain string literals and print readably in
// failures.
std::string nameOf(const NodeRef& node) { return shim::utf16ToUtf8(node->name); }

// Names of the children, in order.
std::vector<std::string> childNames(const NodeRef& node) {
    std::vector<std::string> out;
    for (const auto& c : node->children) out.push_back(nameOf(c));
    return out;
}

// The two empty fields between depth and name are columns the tests leave blank. The default rest
// means no image, 1 frame, position 0, 0 and scale 1, 1, so nodeLine(1, "B") gives N, 1, two
// blanks, B, -, 1, 0, 0, 1, 1 with TABs between. The depth may be negative.
std::string nodeLine(int depth, const char* name, const char* rest = "-\t1\t0\t0\t1\t1") {
    return "N\t" + std::to_string(depth) + "\t\t\t" + name + "\t" + rest + "\n";
}

using Names = std::vector<std::string>;

TEST(SceneBundle, NestsNodesByDepth) {
    NodeRef root = freshRoot();
    const std::string text =
        nodeLine(0, "A") + nodeLine(1, "B") + nodeLine(1, "C") + nodeLine(0, "D");
    // The result counts the nodes made, at all depths.
    EXPECT_EQ(shim::loadSceneBundleText(root, text), 4);
    EXPECT_EQ(childNames(root), (Names{"A", "D"}));
    EXPECT_EQ(childNames(root->children[0]), (Names{"B", "C"}));
    // The parent link is weak, so it needs lock(). A child does not keep its parent alive.
    EXPECT_EQ(root->children[0]->children[0]->parent.lock(), root->children[0]);
    EXPECT_EQ(root->children[0]->parent.lock(), root);
}

TEST(SceneBundle, SkippedLevelsGoToTheRoot) {
    struct Case {
        const char* what;
        std::string text;
        // Path of child names from the root to each node, by name.
        std::vector<std::pair<std::string, std::string>> parentOf;  // node -> parent name
    };
    // A node goes under the latest node one level above it if that level is still open, otherwise
    // under the root. In the third case D at depth 0 closes levels 1 and 2, so E at depth 2 finds
    // no open level 1 and goes to the root, not under B.
    const Case cases[] = {
        {"skipped level: child of the root, deeper nodes still attach",
         nodeLine(0, "A") + nodeLine(2, "B") + nodeLine(3, "C"),
         {{"A", "root"}, {"B", "root"}, {"C", "B"}}},
        {"a shallower node closes the deeper levels",
         nodeLine(0, "A") + nodeLine(1, "B") + nodeLine(2, "C") + nodeLine(1, "D") +
             nodeLine(2, "E") + nodeLine(3, "F"),
         {{"B", "A"}, {"C", "B"}, {"D", "A"}, {"E", "D"}, {"F", "E"}}},
        {"a level emptied by a shallower node is not reused",
         nodeLine(0, "A") + nodeLine(1, "B") + nodeLine(2, "C") + nodeLine(0, "D") +
             nodeLine(2, "E"),
         {{"C", "B"}, {"E", "root"}}},
        {"negative depth reads as depth 0",
         nodeLine(0, "A") + nodeLine(1, "B") + nodeLine(-3, "C") + nodeLine(1, "D"),
         {{"B", "A"}, {"C", "root"}, {"D", "C"}}},
        {"the largest depth allocates one level",
         nodeLine(0, "A") + nodeLine(2147483647, "B") + nodeLine(1, "C"),
         {{"B", "root"}, {"C", "A"}}},
        {"depth text beyond the int range saturates",
         nodeLine(0, "A") + "N\t99999999999999\t\t\tB\n" + "N\t-99999999999999\t\t\tC\n",
         {{"B", "root"}, {"C", "root"}}},
    };
    for (const auto& c : cases) {
        NodeRef root = freshRoot();
        shim::loadSceneBundleText(root, c.text);
        // Walk the tree and record each node's parent name.
        std::vector<NodeRef> pending{root};
        std::vector<std::pair<std::string, std::string>> seen;
        while (!pending.empty()) {
            // Copied before the pop, which destroys the element in the vector. The copy keeps the
            // node usable while its children are visited.
            NodeRef n = pending.back();
            pending.pop_back();
            for (const auto& child : n->children) {
                seen.emplace_back(nameOf(child), nameOf(n));
                // The downward and upward links are set separately, so both directions are
                // compared.
                EXPECT_EQ(child->parent.lock(), n) << c.what;
                pending.push_back(child);
            }
        }
        // Names are unique within a case, so a pair of names identifies one link. Nodes that a
        // case does not list are not checked for their parent name.
        for (const auto& expected : c.parentOf) {
            bool found = false;
            for (const auto& s : seen) found = found || s == expected;
            EXPECT_TRUE(found) << c.what << ": " << expected.first << " under " << expected.second;
        }
    }
}

TEST(SceneBundle, NodeLineSetsItsFields) {
    NodeRef root = freshRoot();
    // After the kind and depth come two columns, then name, image, frame count, x, y and the two
    // scales. The twelfth field, "extra", lies past the last one used and must change nothing.
    shim::loadSceneBundleText(root,
                              "N\t0\tr1\tr2\tPlayButton\tuiassets/scenes/MainMenu/"
                              "play\t2\t540\t300.5\t1.5\t0.25\textra\n");
    ASSERT_EQ(root->children.size(), 1u);
    const NodeRef& n = root->children[0];
    EXPECT_EQ(n->name, u"PlayButton");
    EXPECT_EQ(n->image, "uiassets/scenes/MainMenu/play");
    EXPECT_EQ(n->totalFrames, 2);
    // Exact comparison works because 540, 300.5, 1.5 and 0.25 all have exact binary forms.
    EXPECT_EQ(n->x, 540.0);
    EXPECT_EQ(n->y, 300.5);
    EXPECT_EQ(n->scaleX, 1.5);
    EXPECT_EQ(n->scaleY, 0.25);
    // Fields the bundle does not give keep the node defaults.
    EXPECT_EQ(n->currentFrame, 1);
    EXPECT_EQ(n->alpha, 1.0);
    EXPECT_TRUE(n->visible);
    EXPECT_TRUE(n->properties.empty());
}

TEST(SceneBundle, MissingNumbersAreZeroAndOnlyASingleDashMeansNotGiven) {
    struct Case {
        std::string line;
        std::u16string name;
        std::string image;
    };
    // A lone dash in the name or image column gives empty text, but "--" and a dash after a space
    // are kept as written. The last case checks that UTF-8 bytes become UTF-16: C3 A9 turns into
    // U+00E9.
    const Case cases[] = {
        {"N\t0", u"", ""},
        {"N\t0\t\t\t-\t-\t1", u"", ""},
        {"N\t0\t\t\t--\t--", u"--", "--"},
        {"N\t0\t\t\t -\t -", u" -", " -"},
        {"N\t0\t\t\t\t", u"", ""},
        {"N\t0\t\t\t\xC3\xA9l\xC3\xA8ve\tx.png", u"\u00E9l\u00E8ve", "x.png"},
    };
    for (const auto& c : cases) {
        NodeRef root = freshRoot();
        // The lines here have no line ending, so the last line of a text counts without one.
        EXPECT_EQ(shim::loadSceneBundleText(root, c.line), 1) << c.line;
        ASSERT_EQ(root->children.size(), 1u) << c.line;
        const NodeRef& n = root->children[0];
        EXPECT_EQ(n->name, c.name) << c.line;
        EXPECT_EQ(n->image, c.image) << c.line;
    }
    // The line stops after the depth, so each number below comes from a missing field.
    NodeRef root = freshRoot();
    shim::loadSceneBundleText(root, "N\t0\n");
    const NodeRef& n = root->children[0];
    EXPECT_EQ(n->totalFrames, 0);
    EXPECT_EQ(n->x, 0.0);
    EXPECT_EQ(n->scaleX, 0.0);  // always applied: not the node default of 1
    EXPECT_EQ(n->scaleY, 0.0);
}

TEST(SceneBundle, IgnoresLinesOfOtherKinds) {
    NodeRef root = freshRoot();
    // A node line needs a capital N as its entire first field. Another case, a longer word, a TAB
    // before it or a space after it makes the line one to skip, and skipped lines are not counted.
    const std::string text =
        "# comment\n"
        "n\t0\t\t\tlower\n"
        "Node\t0\t\t\tword\n"
        "NN\t0\t\t\tdouble\n"
        "\tN\t0\t\t\tleading tab\n"
        "\n"
        "N \t0\t\t\tspace\n"
        "X\n"
        "N\t0\t\t\tReal\n";
    EXPECT_EQ(shim::loadSceneBundleText(root, text), 1);
    EXPECT_EQ(childNames(root), (Names{"Real"}));
}

TEST(SceneBundle, NavigationLinesSetFourStringProperties) {
    NodeRef root = freshRoot();
    // The fields after the name are up, down, left and right. A navigation line acts when it is
    // read and looks only at what the root holds then, so its place in the file matters.
    const std::string text = nodeLine(0, "Play") + nodeLine(1, "Inner") + nodeLine(0, "Options") +
                             "V\tPlay\t-\tOptions\t\tNews\n"
                             "V\tInner\tA\tB\tC\tD\n"  // depth 1: no effect
                             "V\tLater\tA\tB\tC\tD\n"  // before its node line: no effect
                             "V\tOptions\tPlay\n" +
                             nodeLine(0, "Later");
    shim::loadSceneBundleText(root, text);
    const NodeRef play = root->findChild(u"Play");
    ASSERT_TRUE(play);
    // Returns a marker for a missing property so that the test goes on without touching a null
    // pointer. ASSERT_NE would not compile here, because it needs a function that returns void.
    auto link = [](const NodeRef& n, const char16_t* key) {
        const shim::NodeValue* v = n->findProperty(key);
        EXPECT_NE(v, nullptr) << shim::utf16ToUtf8(key);
        if (v == nullptr) return std::u16string(u"<none>");
        EXPECT_EQ(v->kind, shim::ValueKind::String);
        return v->string;
    };
    // A dash is kept as text in a navigation line, unlike in the name and image columns of a node
    // line.
    EXPECT_EQ(link(play, u"navUp"), u"-");
    EXPECT_EQ(link(play, u"navDown"), u"Options");
    EXPECT_EQ(link(play, u"navLeft"), u"");
    EXPECT_EQ(link(play, u"navRight"), u"News");
    const NodeRef options = root->findChild(u"Options");
    EXPECT_EQ(link(options, u"navUp"), u"Play");
    EXPECT_EQ(link(options, u"navDown"), u"");  // missing fields are empty text
    EXPECT_TRUE(play->children[0]->properties.empty());
    EXPECT_TRUE(root->findChild(u"Later")->properties.empty());
}

TEST(SceneBundle, LaterNavigationLineReplacesAllLinksAndTheFirstNameWins) {
    NodeRef root = freshRoot();
    const std::string text = nodeLine(0, "Twin") + nodeLine(0, "Twin") +
                             "V\tTwin\tA\tB\tC\tD\n"
                             "V\tTwin\t-\t-\t-\t-\n";
    shim::loadSceneBundleText(root, text);
    ASSERT_EQ(root->children.size(), 2u);
    // The second line overwrites all four links, so no A, B, C or D may remain.
    for (const char16_t* key : {u"navUp", u"navDown", u"navLeft", u"navRight"}) {
        ASSERT_NE(root->children[0]->findProperty(key), nullptr);
        EXPECT_EQ(root->children[0]->findProperty(key)->string, u"-");
    }
    // Both lines went to the first Twin, so a later node with the same name can't be reached by a
    // navigation line.
    EXPECT_TRUE(root->children[1]->properties.empty());
}

TEST(SceneBundle, NavigationFindsRootChildrenThatWereThereBefore) {
    // A root that already has children (not the case at player creation) is
    // searched like findChild does: children first, then Object properties.
    NodeRef root = freshRoot();
    root->findOrCreateChild(u"Existing");
    // This node is not a child of the root; it is reachable only as the value of the property
    // Held.
    NodeRef held = shim::makeObjectNode();
    root->propertyEntry(u"Held") = shim::NodeValue::fromObject(held);
    shim::loadSceneBundleText(root, "V\tExisting\tu\nV\tHeld\tup\n");
    EXPECT_EQ(root->findChild(u"Existing")->findProperty(u"navUp")->string, u"u");
    EXPECT_EQ(held->findProperty(u"navUp")->string, u"up");

    // The same lookup once more, but after a node line has given the root a child. The search must
    // still go on to the properties when no child has the name.
    NodeRef fresh = freshRoot();
    NodeRef heldToo = shim::makeObjectNode();
    fresh->propertyEntry(u"Held") = shim::NodeValue::fromObject(heldToo);
    shim::loadSceneBundleText(fresh, nodeLine(0, "A") + "V\tHeld\tup\n");
    ASSERT_NE(heldToo->findProperty(u"navUp"), nullptr);
}

TEST(SceneBundle, TextLinesGiveEarlierNodesTheirLabel) {
    NodeRef root = freshRoot();
    // A text line names its node by a path from the root with dots between the names, so
    // Footer.Version reaches a node at depth 1. Like navigation lines, it finds only nodes read
    // before it.
    const std::string text = nodeLine(0, "Play") + nodeLine(0, "Footer") + nodeLine(1, "Version") +
                             nodeLine(0, "Twin") + nodeLine(0, "Twin") +
                             "T\tPlay\tStart game\n"
                             "T\tFooter.Version\tv1.0\tbeta\n"          // TABs belong to the text
                             "T\tTwin\tline one\\nline two \\\\ \\q\n"  // escapes
                             "T\tLater\tnot yet\n"                      // before its node line
                             "T\tFooter.Missing\tnowhere\n"
                             "T\tFooter\n"  // no text field: ignored
                             "T\n"
                             "TT\tPlay\tother kind\n" +
                             nodeLine(0, "Later");
    // Play, Footer, Version, two Twins and Later make 6. Text lines add nothing to the count,
    // whether or not they find a node.
    EXPECT_EQ(shim::loadSceneBundleText(root, text), 6);
    auto label = [](const NodeRef& n) {
        // A null node gives the same marker as a node without a label, so a failed lookup does not
        // crash the test.
        const shim::NodeValue* v = n ? n->findProperty(u"label") : nullptr;
        if (v == nullptr) return std::string("<none>");
        EXPECT_EQ(v->kind, shim::ValueKind::String);
        return shim::utf16ToUtf8(v->string);
    };
    EXPECT_EQ(label(root->findChild(u"Play")), "Start game");
    EXPECT_EQ(label(root->findChild(u"Footer")->findChild(u"Version")), "v1.0\tbeta");
    // Backslash n becomes a line feed and a doubled backslash becomes one. An unknown escape such
    // as backslash q keeps both characters.
    EXPECT_EQ(label(root->children[2]), "line one\nline two \\ \\q");
    EXPECT_EQ(label(root->children[3]), "<none>");  // the first of two names
    EXPECT_EQ(label(root->findChild(u"Later")), "<none>");
    EXPECT_EQ(label(root->findChild(u"Footer")), "<none>");
}

// S lines give nodes read earlier their label style, found by the same name
// path as T lines. Each setting is optional; an unknown key or an unreadable
// value keeps the usual look for that part, and a later S line for the same
// node replaces the earlier one's style.
TEST(SceneBundle, StyleLinesGiveEarlierNodesTheirLabelStyle) {
    NodeRef root = freshRoot();
    const std::string text =
        nodeLine(0, "Title") + nodeLine(0, "Footer") + nodeLine(1, "Hint") + nodeLine(0, "Twice") +
        "S\tTitle\tsize=24.5\tcolor=#FF8000\tfocus-color=#00FF0080\thighlight=#0000FF40"
        "\talign=right\tvalign=bottom\tbox=2,3,300,40\twrap=on\n"
        "S\tFooter.Hint\tcolor=red\tsize=big\tshade=on\talign=middle\thighlight=none\n"
        "S\tTwice\talign=left\n"
        "S\tTwice\tsize=10\n"
        "S\tLater\tsize=10\n"  // before its node line
        "S\tFooter.Missing\tsize=10\n" +
        nodeLine(0, "Later");
    EXPECT_EQ(shim::loadSceneBundleText(root, text), 5);

    const shim::LabelStyle* title = root->findChild(u"Title")->labelStyle.get();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->hasSize);
    EXPECT_FLOAT_EQ(title->size, 24.5f);
    EXPECT_TRUE(title->hasColour);
    EXPECT_EQ(title->colour, (shim::LabelColour{1, 128 / 255.0f, 0, 1}));
    EXPECT_TRUE(title->hasFocusColour);
    EXPECT_EQ(title->focusColour, (shim::LabelColour{0, 1, 0, 128 / 255.0f}));
    EXPECT_EQ(title->highlight, shim::LabelHighlight::Colour);
    EXPECT_EQ(title->highlightColour, (shim::LabelColour{0, 0, 1, 64 / 255.0f}));
    EXPECT_EQ(title->align, shim::LabelAlign::Right);
    EXPECT_EQ(title->valign, shim::LabelVAlign::Bottom);
    EXPECT_TRUE(title->hasBox);
    EXPECT_EQ((std::vector<float>{title->boxX, title->boxY, title->boxWidth, title->boxHeight}),
              (std::vector<float>{2, 3, 300, 40}));
    EXPECT_TRUE(title->wrap);

    // Only highlight=none could be used: the rest keeps the usual look.
    const shim::LabelStyle* hint = root->findChild(u"Footer")->findChild(u"Hint")->labelStyle.get();
    ASSERT_NE(hint, nullptr);
    shim::LabelStyle expected;
    expected.highlight = shim::LabelHighlight::None;
    EXPECT_EQ(*hint, expected);

    const shim::LabelStyle* twice = root->findChild(u"Twice")->labelStyle.get();
    ASSERT_NE(twice, nullptr);
    EXPECT_TRUE(twice->hasSize);
    EXPECT_EQ(twice->align, shim::LabelAlign::Center);  // the first line's align is gone

    EXPECT_EQ(root->findChild(u"Later")->labelStyle, nullptr);
    EXPECT_EQ(root->findChild(u"Footer")->labelStyle, nullptr);
}

TEST(SceneBundle, EscapedTextReadsBackAsWritten) {
    // The hard cases are a backslash followed by a real letter n, which must not come back as a
    // line feed, and a backslash at the very end, with nothing after it to pair with.
    for (const std::string text : {"", "plain", "a\tb", "two\nlines\r\n", "back\\slash\\n", "\\",
                                   "ends with \\", "\xC3\xA9t\xC3\xA9"}) {
        const std::string escaped = shim::escapeBundleText(text);
        // The escaped form must hold no TAB, CR or LF, or it would break the line or field it is
        // written into.
        EXPECT_EQ(escaped.find_first_of("\t\r\n"), std::string::npos) << escaped;
        EXPECT_EQ(shim::unescapeBundleText(escaped), text) << escaped;
    }
}

TEST(SceneBundle, CrLfReadsLikeLf) {
    const std::string lf =
        nodeLine(0, "A") + nodeLine(1, "B", "img.png\t2\t1\t2\t3\t4") + "V\tA\tu\td\tl\tr\n";
    std::string crlf;
    for (char c : lf) {
        // Puts a CR before each LF, so the two texts differ in nothing but their line endings.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    NodeRef a = freshRoot(), b = freshRoot();
    EXPECT_EQ(shim::loadSceneBundleText(a, lf), 2);
    EXPECT_EQ(shim::loadSceneBundleText(b, crlf), 2);
    // The values checked include the last field of a line, where a CR left in place would end up:
    // navRight would read "r" plus CR.
    const NodeRef& nb = b->children[0]->children[0];
    EXPECT_EQ(nb->image, "img.png");
    EXPECT_EQ(nb->scaleY, 4.0);
    EXPECT_EQ(b->children[0]->findProperty(u"navRight")->string, u"r");
}

TEST(SceneBundle, SurvivesGarbage) {
    // Binary garbage with NULs, a 1 MB line, huge and negative depths: no
    // crash, and a node for each N line.
    std::string text;
    // A fixed seed makes the same bytes on each run, so a failure can be repeated.
    unsigned state = 99;
    for (int i = 0; i < 300000; ++i) {
        state = state * 1103515245u + 12345u;
        const char c = static_cast<char>(state >> 16);
        text += c;
        // About one step in 53 starts a node line and one in 97 a navigation line, whose fields
        // are then whatever random bytes follow.
        if ((state >> 8) % 53 == 0) text += "\nN\t";
        if ((state >> 8) % 97 == 0) text += "\nV\t";
    }
    text += "\nN\t2147483647\t\t\t" + std::string(1 << 20, 'x') + "\n";
    // The explicit length keeps the NULs, one after the depth digit and one inside the name. It
    // also takes in the literal's closing NUL, which forms a last line of its own that is no node.
    text += std::string("N\t0\0\t\t\tnul\0name\n", 17);
    NodeRef root = freshRoot();
    const std::int32_t count = shim::loadSceneBundleText(root, text);
    std::int32_t expected = 0;
    shim::forEachLine(text, [&](std::string_view l) {
        // A line counts as a node line when it is just N, or N followed by a TAB, whatever comes
        // after.
        expected += l.size() >= 1 && l[0] == 'N' && (l.size() == 1 || l[1] == '\t');
    });
    EXPECT_EQ(count, expected);
    // Guards the comparison above: if the generator made hardly any node lines, equal counts would
    // prove little.
    EXPECT_GT(count, 100);
    // The NUL inside the name is kept, giving 8 UTF-16 units. Depth 0 makes this node the root's
    // last child.
    EXPECT_TRUE(root->children.back()->name == std::u16string(u"nul\0name", 8));
}

// Every node of the tree under `root` (the root excluded), in no set order.
std::vector<NodeRef> nodesUnder(const NodeRef& root) {
    std::vector<NodeRef> out(root->children.begin(), root->children.end());
    // The list grows while it is walked, so it is indexed and its size read again each time;
    // iterators would break when it reallocates. The inner loop runs over the node's own children,
    // which that growth does not move.
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (const NodeRef& child : out[i]->children) out.push_back(child);
    }
    return out;
}

// The loader registers its nodes as live in batches: each bundle size here
// ends a batch differently (inside the first, exactly at a batch's end, in
// a later one). Every node must be found by its address once the load
// returns, with the text and the file loaders alike, and none once the tree
// is gone.
TEST(SceneBundle, EveryLoadedNodeIsLiveUntilItsTreeGoes) {
    for (const int nodeLines : {1, 4096, 4097, 10000}) {
        SCOPED_TRACE(nodeLines);
        std::string text;
        for (int i = 0; i < nodeLines; ++i) {
            // Depths cycle through 0, 1, 2, so the tree is a row of three-level chains: n0 holds
            // n1, n1 holds n2, and n3 starts again at the root.
            text += nodeLine(i % 3, ("n" + std::to_string(i)).c_str());
            if (i % 500 == 0) text += "V\tn0\tu\td\tl\tr\n";  // other lines between
        }
        // Taken before the root is made, and later counts are compared with it, so nodes already
        // live do not disturb the test. The extra 1 below is the root.
        const std::size_t before = shim::liveNodeCount();
        NodeRef root = freshRoot();
        ASSERT_EQ(shim::loadSceneBundleText(root, text), nodeLines);
        EXPECT_EQ(shim::liveNodeCount(), before + 1 + static_cast<std::size_t>(nodeLines));
        std::vector<NodeRef> nodes = nodesUnder(root);
        ASSERT_EQ(nodes.size(), static_cast<std::size_t>(nodeLines));
        std::vector<const void*> addresses;
        for (const NodeRef& node : nodes) {
            ASSERT_EQ(shim::liveNodeFromAddress(node.get()), node);
            // Plain addresses, which do not keep the nodes alive; they are looked up again after
            // the nodes are gone.
            addresses.push_back(node.get());
        }
        // Only the root dies here, since the vector holds a reference to each of the others. The
        // count drops by exactly one.
        root.reset();
        EXPECT_EQ(shim::liveNodeCount(), before + static_cast<std::size_t>(nodeLines));
        // `nodes` still holds them: only now do they go. No node is made
        // from here on, so no address is reused.
        nodes.clear();
        EXPECT_EQ(shim::liveNodeCount(), before);
        for (const void* gone : addresses) ASSERT_FALSE(shim::isLiveNodeAddress(gone));
    }
}

// A loader used line by line: finish() makes the nodes read so far live
// while the loader goes on, and the loader's end makes the rest live.
TEST(SceneBundle, LoaderMakesItsNodesLiveAtFinishAndAtItsEnd) {
    // The inner block sets the loader's end: A becomes live through finish(), B is added after it
    // and becomes live when the loader is destroyed.
    NodeRef root = freshRoot();
    const shim::YoxiObjectNode* last = nullptr;
    {
        shim::SceneBundleLoader loader(root);
        loader.addLine("N\t0\t\t\tA");
        loader.finish();
        EXPECT_TRUE(shim::isLiveNodeAddress(loader.lastNode()));
        loader.addLine("N\t1\t\t\tB");
        // Read while the loader still exists. The pointer stays good afterwards because the tree
        // owns the node.
        last = loader.lastNode();
    }
    EXPECT_TRUE(shim::isLiveNodeAddress(root->children[0].get()));
    EXPECT_EQ(shim::liveNodeFromAddress(last), root->children[0]->children[0]);
}

// Through a player and a bundle file in the working directory.
struct ScratchPlayer {
    YoxiPlayer player;
    // Sets only the root and the scene name, the two members that these tests pass to the loader.
    explicit ScratchPlayer(const char* scene) {
        player.root = shim::makeObjectNode();
        player.root->name = u"root";
        player.sceneName = scene;
    }
};

// Reads the entire log from the working directory, or gives an empty string if there is none. The
// log may hold lines from earlier tests, so callers search it or compare it before and after.
std::string readLog() {
    std::ifstream in("yoxi_shim.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary mode keeps CR and LF bytes as given. The stream closes on return, so the loader finds the
// complete file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(SceneBundleFile, LoadsFromUiassetsScenesAndLogs) {
    // The result is ignored because another test may already have made the directory.
    mkdir("uiassets", 0777);
    mkdir("uiassets/scenes", 0777);
    // Mixes LF and CRLF, has a blank line and ends without a line ending. A, B and Last make the 3
    // nodes in the log line.
    writeFile("uiassets/scenes/FileScene.scene",
              nodeLine(0, "A") + "\r\n" + nodeLine(1, "B") + "V\tA\t-\tB\t-\t-\r\nN\t0\t\t\tLast");
    ScratchPlayer p("FileScene");
    EXPECT_TRUE(shim::loadSceneBundle(p.player.sceneName, p.player.root));
    EXPECT_EQ(childNames(p.player.root), (Names{"A", "Last"}));
    EXPECT_EQ(p.player.root->children[0]->findProperty(u"navDown")->string, u"B");
    EXPECT_NE(readLog().find("bundle loaded: FileScene (3 nodes)\n"), std::string::npos);
}

// Editors on Windows may start the file with a UTF-8 byte-order mark; it is
// not part of the first node line, in memory or read from the file.
TEST(SceneBundleFile, ByteOrderMarkIsNotPartOfTheFirstLine) {
    mkdir("uiassets", 0777);
    mkdir("uiassets/scenes", 0777);
    const std::string text = "\xEF\xBB\xBF" + nodeLine(0, "First") + nodeLine(0, "Second");
    writeFile("uiassets/scenes/MarkedScene.scene", text);
    ScratchPlayer p("MarkedScene");
    EXPECT_TRUE(shim::loadSceneBundle(p.player.sceneName, p.player.root));
    EXPECT_EQ(childNames(p.player.root), (Names{"First", "Second"}));
    NodeRef memory = freshRoot();
    EXPECT_EQ(shim::loadSceneBundleText(memory, text), 2);
    EXPECT_EQ(childNames(memory), (Names{"First", "Second"}));
    // Only at the very start: a mark further on belongs to its line.
    NodeRef later = freshRoot();
    // The mark in the middle makes the line of First begin with something other than N, so it is
    // skipped. A and Second are the 2 nodes.
    EXPECT_EQ(shim::loadSceneBundleText(later, nodeLine(0, "A") + text), 2);
}

TEST(SceneBundleFile, MissingFileAndEmptyNameLoadNothing) {
    ScratchPlayer missing("NoSuchScene");
    EXPECT_FALSE(shim::loadSceneBundle(missing.player.sceneName, missing.player.root));
    EXPECT_TRUE(missing.player.root->children.empty());
    EXPECT_NE(readLog().find("bundle missing: NoSuchScene\n"), std::string::npos);

    // The log is compared as a whole, so any line written by the next two calls would show. An
    // empty name and a null root are both turned down before the point where a missing bundle is
    // logged.
    const std::string before = readLog();
    ScratchPlayer unnamed("");
    EXPECT_FALSE(shim::loadSceneBundle(unnamed.player.sceneName, unnamed.player.root));
    EXPECT_FALSE(shim::loadSceneBundle("NoRoot", nullptr));
    EXPECT_EQ(readLog(), before);  // no attempt, no log line
}

// A registry row's name that would put its bundle outside the game
// directory, or on a device, is refused with a line naming it, even when a
// file is there to read.
TEST(SceneBundleFile, NamesLeavingTheGameDirectoryAreRefused) {
    mkdir("uiassets", 0777);
    mkdir("uiassets/scenes", 0777);
    for (const char* name :
         {"../../../Escaped", "..\\..\\..\\Escaped", "C:/Escaped", "CON", "sub/aux"}) {
        SCOPED_TRACE(name);
        ScratchPlayer p(name);
        const std::string before = readLog();
        EXPECT_FALSE(shim::loadSceneBundle(p.player.sceneName, p.player.root));
        EXPECT_TRUE(p.player.root->children.empty());
        EXPECT_EQ(
            readLog().substr(before.size()).rfind("bundle refused: " + std::string(name) + " (", 0),
            0u);
    }
}

TEST(SceneBundleFile, NameWithNulDoesNotOpenTheShorterPath) {
    mkdir("uiassets", 0777);
    mkdir("uiassets/scenes", 0777);
    // Two decoys: the path as it would be if cut at the NUL, and the same with the extension put
    // back. Opening either one would add the node Wrong.
    writeFile("uiassets/scenes/Short", nodeLine(0, "Wrong"));
    writeFile("uiassets/scenes/Short.scene", nodeLine(0, "Wrong"));
    ScratchPlayer p("");
    // Length 12 is "Short", the NUL and ".scene"; without it the name would be just "Short".
    p.player.sceneName = std::string("Short\0.scene", 12);
    EXPECT_FALSE(shim::loadSceneBundle(p.player.sceneName, p.player.root));
    EXPECT_TRUE(p.player.root->children.empty());
}

}  // namespace
