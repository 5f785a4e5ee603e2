// Scene drawing: what quads a player's tree turns into, in what order, where,
// how large and with what tint.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "player.h"
#include "render_fixture.h"
#include "tree_release.h"

namespace rendertest {
namespace {

using shim::NodeRef;
using shim::NodeValue;
using shim::RecordedQuad;

NodeRef addNode(const NodeRef& parent, double x, double y, const char* image = "") {
    NodeRef n = shim::makeObjectNode();
    n->x = x;
    n->y = y;
    n->image = image;
    parent->appendChild(n);
    return n;
}

std::vector<std::uint8_t> solid(int w, int h) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 255);
}

void expectQuad(const RecordedQuad& q, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(q.x, x);
    EXPECT_FLOAT_EQ(q.y, y);
    EXPECT_FLOAT_EQ(q.w, w);
    EXPECT_FLOAT_EQ(q.h, h);
}

void expectTint(const RecordedQuad& q, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(q.tint.r, r);
    EXPECT_FLOAT_EQ(q.tint.g, g);
    EXPECT_FLOAT_EQ(q.tint.b, b);
    EXPECT_FLOAT_EQ(q.tint.a, a);
}

class SceneTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        unsetenv("YOXI_SHIM_DEBUGQUAD");
        writePng("wide.png", 20, 10, solid(20, 10));
        writePng("box.png", 100, 40, solid(100, 40));
        player.root = shim::makeObjectNode();
        player.sceneName = "Menu";
        player.stageWidth = 640;
        player.stageHeight = 360;
        player.displayWidth = 1280;
        player.displayHeight = 720;
    }
    void draw() {
        quads.quads.clear();
        shim::drawScene(&player);
    }
    void* viewOf(const char* path) {
        return shim::textureForPath(path).texture->shaderResourceView;
    }
    YoxiPlayer player;
};

TEST_F(SceneTest, NodesAreScaledFromStageToDisplayAndInheritOriginScaleAndAlpha) {
    NodeRef a = addNode(player.root, 10, 20, "wide.png");
    a->scaleX = 1.5;
    a->alpha = 0.5;
    NodeRef b = addNode(a, 4, 2, "box.png");
    b->alpha = 0.5;
    b->scaleY = 0.5;
    addNode(player.root, 1, 1, "wide.png")->visible = false;
    draw();
    ASSERT_EQ(quads.initCalls, 1);
    EXPECT_EQ(quads.beginCalls, 1);
    EXPECT_EQ(quads.endCalls, 1);
    EXPECT_EQ(quads.displayWidth, 1280);
    EXPECT_EQ(quads.displayHeight, 720);
    ASSERT_EQ(quads.quads.size(), 2u);
    // a: (10, 20) x 2, scale (3, 2), image 20 x 10.
    expectQuad(quads.quads[0], 20, 40, 60, 20);
    expectTint(quads.quads[0], 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(quads.quads[0].view, viewOf("wide.png"));
    EXPECT_FALSE(quads.quads[0].alphaOnly);
    // b: origin (20, 40) + (4 x 3, 2 x 2), scale (3, 1), image 100 x 40.
    expectQuad(quads.quads[1], 32, 44, 300, 40);
    expectTint(quads.quads[1], 0.25f, 0.25f, 0.25f, 0.25f);
    EXPECT_EQ(quads.quads[1].view, viewOf("box.png"));
}

TEST_F(SceneTest, ZeroStageSideScalesThatAxisByOne) {
    addNode(player.root, 10, 10, "wide.png");
    player.stageWidth = 0;
    draw();
    ASSERT_EQ(quads.quads.size(), 1u);
    expectQuad(quads.quads[0], 10, 20, 20, 20);
    player.stageWidth = 640;
    player.stageHeight = 0;
    draw();
    ASSERT_EQ(quads.quads.size(), 1u);
    expectQuad(quads.quads[0], 20, 10, 40, 10);
}

TEST_F(SceneTest, HiddenOrTransparentNodesHideTheirWholeSubtree) {
    struct Case {
        const char* what;
        bool visible;
        double alpha;
        std::size_t quadsDrawn;
    } cases[] = {
        {"alpha exactly 0.001", true, 0.001, 0},
        {"alpha 0", true, 0.0, 0},
        {"negative alpha", true, -1.0, 0},
        {"just above the threshold", true, 0.0011, 2},
        {"invisible", false, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.root->removeAllChildren();
        NodeRef n = addNode(player.root, 0, 0, "wide.png");
        n->visible = c.visible;
        n->alpha = c.alpha;
        addNode(n, 1, 1, "wide.png");
        draw();
        EXPECT_EQ(quads.quads.size(), c.quadsDrawn);
    }
}

TEST_F(SceneTest, ListItemInsideAScaledParentKeepsDisplayPixels) {
    player.stageWidth = 1280;  // stage scale 1
    player.stageHeight = 720;
    NodeRef list = addNode(player.root, 100, 50, "wide.png");
    list->scaleX = 2;
    list->scaleY = 2;
    list->propertyEntry(u"__isList") = NodeValue::fromBoolean(true);
    NodeRef item = addNode(list, 10, 20, "wide.png");
    item->propertyEntry(u"__listItem") = NodeValue::fromNumber(0);
    item->scaleX = 1.5;
    NodeRef inner = addNode(item, 3, 4, "wide.png");
    draw();
    ASSERT_EQ(quads.quads.size(), 3u);
    expectQuad(quads.quads[0], 100, 50, 40, 20);
    expectQuad(quads.quads[1], 110, 70, 30, 10);         // offsets and size unscaled by the list
    expectQuad(quads.quads[2], 110 + 4.5f, 74, 30, 10);  // sees only the item's own scales
}

class LabelTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        player.stageWidth = 1280;
        player.stageHeight = 720;
        shim::captureBitmapFont("Galvorine_11", font.provider());  // 'A': advance 0.5, ascent 0.75
    }
    FakeFont font;
};

TEST_F(LabelTest, FocusedLabelWithoutImageSitsAtTheNodeWithTheHighlightBehind) {
    NodeRef n = addNode(player.root, 30, 40);
    n->propertyEntry(u"label") = NodeValue::fromString(u"AA");
    n->propertyEntry(u"__focused") = NodeValue::fromBoolean(true);
    n->alpha = 0.5;
    draw();
    ASSERT_EQ(quads.quads.size(), 3u);
    // Text 22 high, 2 x 0.5 x 22 = 22 wide, at the node's position.
    const RecordedQuad& h = quads.quads[0];
    EXPECT_EQ(h.view, nullptr);
    expectQuad(h, 30 - 14, 40 - 6, 22 + 28, 22 + 12);
    expectTint(h, 0.5f * 0.28f, 0.5f * 0.42f, 0.5f * 0.75f, 0.5f * 0.65f);
    const float s = 22.0f / 8.0f;
    expectQuad(quads.quads[1], 30 + 1 * s, 40 + 0.75f * 22 - 7 * s, 4 * s, 22);
    expectTint(quads.quads[1], 0.5f, 0.5f, 0.5f * 0.32f, 0.5f);
    EXPECT_FLOAT_EQ(quads.quads[2].x, 30 + 11 + 1 * s);
}

TEST_F(LabelTest, LabelIsCentredInTheImageBox) {
    NodeRef n = addNode(player.root, 10, 10, "box.png");
    n->propertyEntry(u"label") = NodeValue::fromString(u"A");
    n->propertyEntry(u"__focused") = NodeValue::fromBoolean(false);
    draw();
    ASSERT_EQ(quads.quads.size(), 2u);
    expectQuad(quads.quads[0], 10, 10, 100, 40);
    // Text x = 10 + (100 - 11) / 2, y = 10 + (40 - 22) / 2.
    const float s = 22.0f / 8.0f;
    EXPECT_FLOAT_EQ(quads.quads[1].x, 10 + 44.5f + s);
    EXPECT_FLOAT_EQ(quads.quads[1].y, 19 + 0.75f * 22 - 7 * s);
    expectTint(quads.quads[1], 1, 1, 1, 1);
}

TEST_F(LabelTest, TextSizeFollowsScaleExceptForListItems) {
    NodeRef n = addNode(player.root, 0, 0);
    n->scaleY = 2;
    n->propertyEntry(u"label") = NodeValue::fromString(u"A");
    NodeRef item = addNode(player.root, 0, 100);
    item->scaleY = 2;
    item->propertyEntry(u"label") = NodeValue::fromString(u"A");
    item->propertyEntry(u"__listItem") = NodeValue();  // any value marks a list item
    draw();
    ASSERT_EQ(quads.quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads.quads[0].h, 44);
    EXPECT_FLOAT_EQ(quads.quads[1].h, 26);
}

TEST_F(LabelTest, FailedImageStillShapesTheLabelBox) {
    NodeRef n = addNode(player.root, 10, 10, "missing.png");
    n->propertyEntry(u"label") = NodeValue::fromString(u"A");
    draw();
    ASSERT_EQ(quads.quads.size(), 1u);  // no image quad, the glyph is drawn
    const float s = 22.0f / 8.0f;
    EXPECT_FLOAT_EQ(quads.quads[0].x, 10 + s);
    EXPECT_FLOAT_EQ(quads.quads[0].y, 10 + 0.75f * 22 - 7 * s);
}

TEST_F(LabelTest, OnlyNonEmptyStringLabelsAreDrawn) {
    NodeRef n = addNode(player.root, 0, 0);
    for (NodeValue v : {NodeValue::fromNumber(5), NodeValue::fromString(u""),
                        NodeValue::fromBoolean(true), NodeValue()}) {
        n->propertyEntry(u"label") = v;
        n->propertyEntry(u"__focused") = NodeValue::fromBoolean(true);
        draw();
        EXPECT_TRUE(quads.quads.empty());
    }
}

// The game's font provider may change the tree from inside a draw, when a
// label is laid out: the nodes the draw still has to reach are drawn as the
// tree was when the draw came to them, nothing freed is read (the address
// sanitizer build sees it), and the next draw shows the changed tree.
TEST_F(LabelTest, AFontCallbackThatChangesTheTreeDuringADrawBreaksNothing) {
    static std::function<void()> duringLayout;
    BitmapFontProvider provider = font.provider();
    provider.glyphIndexFn = [](void* context, uint32_t unit) -> int32_t {
        if (duringLayout) {
            const std::function<void()> once = std::move(duringLayout);
            duringLayout = nullptr;
            once();
        }
        return FakeFont::index(context, unit);
    };

    // root > panel > [label "A", first (wide.png) > [inner (wide.png)],
    // last (wide.png)]; only the tree holds its nodes.
    struct Tree {
        shim::YoxiObjectNode* panel = nullptr;
        shim::YoxiObjectNode* first = nullptr;
    };
    struct Case {
        const char* what;
        std::function<void(YoxiPlayer&, const Tree&)> change;
        bool innerDrawn;         // the walk had not reached it when it changed
        std::size_t quadsAfter;  // in the next draw
    };
    const Case cases[] = {
        {"the whole scene removed", [](YoxiPlayer& p, const Tree&) { p.root->removeAllChildren(); },
         true, 0},
        {"the player's tree released",
         [](YoxiPlayer& p, const Tree&) { shim::releaseTree(std::move(p.root)); }, true, 0},
        {"the drawn label's parent emptied",
         [](YoxiPlayer&, const Tree& t) { t.panel->removeAllChildren(); }, true, 0},
        {"a waiting node's children removed",
         [](YoxiPlayer&, const Tree& t) { t.first->removeAllChildren(); }, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Glyphs and label runs forgotten, so the label is laid out again.
        shim::resetSceneDrawingForTesting();
        shim::resetCapturedFontForTesting();
        shim::captureBitmapFont("Galvorine_11", provider);
        player.root = shim::makeObjectNode();
        Tree tree;
        {
            const NodeRef panel = addNode(player.root, 0, 0);
            addNode(panel, 0, 0)->propertyEntry(u"label") = NodeValue::fromString(u"A");
            const NodeRef first = addNode(panel, 100, 0, "wide.png");
            addNode(first, 0, 20, "wide.png");
            addNode(panel, 200, 0, "wide.png");
            tree.panel = panel.get();
            tree.first = first.get();
        }
        duringLayout = [&] { c.change(player, tree); };
        draw();
        EXPECT_FALSE(duringLayout) << "the font was asked during the draw";
        ASSERT_EQ(quads.quads.size(), c.innerDrawn ? 4u : 3u);
        EXPECT_NE(quads.quads[0].view, viewOf("wide.png"));  // the glyph
        expectQuad(quads.quads[1], 100, 0, 20, 10);
        if (c.innerDrawn) expectQuad(quads.quads[2], 100, 20, 20, 10);
        expectQuad(quads.quads.back(), 200, 0, 20, 10);
        EXPECT_EQ(quads.quads.back().view, viewOf("wide.png"));

        if (!player.root) player.root = shim::makeObjectNode();
        draw();
        EXPECT_EQ(quads.quads.size(), c.quadsAfter);
    }
    duringLayout = nullptr;
}

// Styled labels: the node's LabelStyle, as an S line of its bundle gives it.
class StyledLabelTest : public LabelTest {
protected:
    // A node at (100, 50) showing "AA" with that style; 'A' is 0.5 of the
    // text size wide and its glyph starts 1 bitmap pixel in, 7 above the
    // baseline (ascent 0.75).
    NodeRef styled(const shim::LabelStyle& style, const char16_t* label = u"AA") {
        NodeRef n = addNode(player.root, 100, 50);
        n->propertyEntry(u"label") = NodeValue::fromString(label);
        n->labelStyle = std::make_unique<shim::LabelStyle>(style);
        return n;
    }
    static shim::LabelStyle boxed(shim::LabelAlign align, shim::LabelVAlign valign) {
        shim::LabelStyle s;
        s.hasSize = true;
        s.size = 20;
        s.align = align;
        s.valign = valign;
        s.hasBox = true;
        s.boxX = 10;
        s.boxY = 5;
        s.boxWidth = 200;
        s.boxHeight = 40;
        return s;
    }
    // The line top a glyph quad of 'A' at size 20 was drawn for.
    static float lineTop(const RecordedQuad& q) { return q.y - 0.75f * 20 + 7 * 20 / 8.0f; }
    static float lineLeft(const RecordedQuad& q) { return q.x - 20 / 8.0f; }
};

TEST_F(StyledLabelTest, TextSitsInItsBoxOnItsSide) {
    using shim::LabelAlign;
    using shim::LabelVAlign;
    struct Case {
        const char* what;
        LabelAlign align;
        LabelVAlign valign;
        float left, top;  // of the text: box (110, 55) 200 x 40, text 20 x 20
    } cases[] = {
        {"left top", LabelAlign::Left, LabelVAlign::Top, 110, 55},
        {"centre middle", LabelAlign::Center, LabelVAlign::Middle, 110 + 90, 55 + 10},
        {"right bottom", LabelAlign::Right, LabelVAlign::Bottom, 110 + 180, 55 + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.root->removeAllChildren();
        styled(boxed(c.align, c.valign));
        draw();
        ASSERT_EQ(quads.quads.size(), 2u);
        EXPECT_FLOAT_EQ(lineLeft(quads.quads[0]), c.left);
        EXPECT_FLOAT_EQ(lineTop(quads.quads[0]), c.top);
        EXPECT_FLOAT_EQ(quads.quads[0].h, 20);
        EXPECT_FLOAT_EQ(quads.quads[1].x - quads.quads[0].x, 10);
    }
}

TEST_F(StyledLabelTest, TextWiderThanItsBoxStartsAtTheBoxsLeftEdge) {
    for (shim::LabelAlign align : {shim::LabelAlign::Center, shim::LabelAlign::Right}) {
        player.root->removeAllChildren();
        shim::LabelStyle s = boxed(align, shim::LabelVAlign::Top);
        s.boxWidth = 15;  // the text is 20 wide
        styled(s);
        draw();
        ASSERT_EQ(quads.quads.size(), 2u);
        EXPECT_FLOAT_EQ(lineLeft(quads.quads[0]), 110);
    }
}

TEST_F(StyledLabelTest, BoxAndSizeFollowTheNodesScale) {
    shim::LabelStyle s = boxed(shim::LabelAlign::Right, shim::LabelVAlign::Top);
    NodeRef n = styled(s);
    n->scaleX = 2;
    n->scaleY = 0.5;
    draw();
    ASSERT_EQ(quads.quads.size(), 2u);
    // Box (100 + 20, 50 + 2.5), 400 x 20; text 10 high, 10 wide.
    EXPECT_FLOAT_EQ(quads.quads[0].h, 10);
    EXPECT_FLOAT_EQ(quads.quads[0].x - 10 / 8.0f, 120 + 390);
    EXPECT_FLOAT_EQ(quads.quads[0].y - 0.75f * 10 + 7 * 10 / 8.0f, 52.5f);
}

TEST_F(StyledLabelTest, LinesBreakAtLineFeedsAndWhenWrappingAtSpacesToFitTheBox) {
    // "AA" is 20 wide and a space 6 at size 20: two words need 46.
    struct Case {
        const char* what;
        const char16_t* label;
        bool wrap;
        float boxWidth;
        std::vector<int> lines;  // glyphs per line
    } cases[] = {
        {"no wrap: one line", u"AA AA AA", false, 45, {6}},
        {"wrap: a line each", u"AA AA AA", true, 45, {2, 2, 2}},
        {"wrap: two fit", u"AA AA AA", true, 46, {4, 2}},
        {"a line feed breaks unwrapped text", u"AA\r\nA", false, 200, {2, 1}},
        {"a word wider than the box keeps its line", u"AAAAA A", true, 30, {5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.root->removeAllChildren();
        shim::LabelStyle s = boxed(shim::LabelAlign::Left, shim::LabelVAlign::Top);
        s.wrap = c.wrap;
        s.boxWidth = c.boxWidth;
        styled(s, c.label);
        draw();
        // Each line starts at the box's left edge, 1.2 text sizes below the last.
        std::size_t at = 0;
        for (std::size_t line = 0; line < c.lines.size(); ++line) {
            ASSERT_LT(at, quads.quads.size());
            EXPECT_FLOAT_EQ(lineLeft(quads.quads[at]), 110);
            for (int g = 0; g < c.lines[line]; ++g, ++at) {
                ASSERT_LT(at, quads.quads.size());
                EXPECT_FLOAT_EQ(lineTop(quads.quads[at]), 55 + 1.2f * 20 * line);
            }
        }
        EXPECT_EQ(at, quads.quads.size());
    }
}

TEST_F(StyledLabelTest, WrappedBlockIsPlacedAsAWhole) {
    shim::LabelStyle s = boxed(shim::LabelAlign::Right, shim::LabelVAlign::Bottom);
    s.wrap = true;
    s.boxWidth = 30;
    styled(s, u"A AA");  // two lines: "A" (10) and "AA" (20), 20 + 24 high
    draw();
    ASSERT_EQ(quads.quads.size(), 3u);
    EXPECT_FLOAT_EQ(lineLeft(quads.quads[0]), 110 + 20);
    EXPECT_FLOAT_EQ(lineTop(quads.quads[0]), 55 + 40 - 44);
    EXPECT_FLOAT_EQ(lineLeft(quads.quads[1]), 110 + 10);
    EXPECT_FLOAT_EQ(lineTop(quads.quads[1]), 55 + 40 - 20);
}

TEST_F(StyledLabelTest, ColoursFocusColoursAndHighlights) {
    const shim::LabelColour red{1, 0, 0, 1}, green{0, 1, 0, 0.5f}, box{0, 0, 1, 0.5f};
    struct Case {
        const char* what;
        bool focused;
        shim::LabelHighlight highlight;
        bool focusColour;
        float text[4];
        std::size_t quadsDrawn;  // a highlight and two glyphs, or the glyphs
    } cases[] = {
        {"unfocused: its colour", false, shim::LabelHighlight::Colour, true, {1, 0, 0, 1}, 2},
        {"focused: its focus colour over its highlight",
         true,
         shim::LabelHighlight::Colour,
         true,
         {0, 0.5f, 0, 0.5f},
         3},
        {"focused without a focus colour: the usual one",
         true,
         shim::LabelHighlight::Usual,
         false,
         {1, 1, 0.32f, 1},
         3},
        {"highlight none: no box", true, shim::LabelHighlight::None, true, {0, 0.5f, 0, 0.5f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.root->removeAllChildren();
        shim::LabelStyle s = boxed(shim::LabelAlign::Left, shim::LabelVAlign::Top);
        s.hasColour = true;
        s.colour = red;
        s.hasFocusColour = c.focusColour;
        s.focusColour = green;
        s.highlight = c.highlight;
        s.highlightColour = box;
        NodeRef n = styled(s);
        n->propertyEntry(u"__focused") = NodeValue::fromBoolean(c.focused);
        draw();
        ASSERT_EQ(quads.quads.size(), c.quadsDrawn);
        const RecordedQuad& glyph = quads.quads[c.quadsDrawn - 1];
        expectTint(glyph, c.text[0], c.text[1], c.text[2], c.text[3]);
        if (c.quadsDrawn == 3) {
            const RecordedQuad& h = quads.quads[0];
            EXPECT_EQ(h.view, nullptr);
            expectQuad(h, 110 - 14, 55 - 6, 20 + 28, 20 + 12);
            if (c.highlight == shim::LabelHighlight::Colour) {
                expectTint(h, 0, 0, 0.5f, 0.5f);  // premultiplied
            } else {
                expectTint(h, 0.28f, 0.42f, 0.75f, 0.65f);
            }
        }
    }
}

TEST_F(StyledLabelTest, ColoursFadeWithTheNode) {
    shim::LabelStyle s;
    s.hasColour = true;
    s.colour = shim::LabelColour{1, 0.5f, 0, 0.5f};
    styled(s)->alpha = 0.5;
    draw();
    ASSERT_EQ(quads.quads.size(), 2u);
    expectTint(quads.quads[0], 0.25f, 0.125f, 0, 0.25f);
}

TEST_F(StyledLabelTest, AStyleWithoutKeysDrawsAsAnUnstyledLabel) {
    for (bool focused : {false, true}) {
        player.root->removeAllChildren();
        NodeRef plain = addNode(player.root, 10, 10, "box.png");
        plain->propertyEntry(u"label") = NodeValue::fromString(u"A A");
        plain->propertyEntry(u"__focused") = NodeValue::fromBoolean(focused);
        plain->scaleY = 1.5;
        draw();
        const std::vector<RecordedQuad> unstyled = quads.quads;
        plain->labelStyle = std::make_unique<shim::LabelStyle>();
        draw();
        ASSERT_EQ(quads.quads.size(), unstyled.size());
        for (std::size_t i = 0; i < unstyled.size(); ++i) {
            expectQuad(quads.quads[i], unstyled[i].x, unstyled[i].y, unstyled[i].w, unstyled[i].h);
            expectTint(quads.quads[i], unstyled[i].tint.r, unstyled[i].tint.g, unstyled[i].tint.b,
                       unstyled[i].tint.a);
        }
    }
}

TEST_F(StyledLabelTest, ANamedSizeReplacesAListItemsFixedSize) {
    shim::LabelStyle s;
    s.hasSize = true;
    s.size = 12;
    NodeRef n = styled(s);
    n->propertyEntry(u"__listItem") = NodeValue::fromNumber(0);
    n->scaleY = 2;
    draw();
    ASSERT_EQ(quads.quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads.quads[0].h, 24);
}

TEST_F(SceneTest, LabelsNeedACapturedFont) {
    NodeRef n = addNode(player.root, 0, 0, "wide.png");
    n->propertyEntry(u"label") = NodeValue::fromString(u"A");
    n->propertyEntry(u"__focused") = NodeValue::fromBoolean(true);
    draw();
    EXPECT_EQ(quads.quads.size(), 1u);  // the image only: no text, no highlight
}

TEST_F(SceneTest, DebugQuadComesFirstEvenWithoutChildren) {
    setenv("YOXI_SHIM_DEBUGQUAD", "1yes", 1);
    draw();
    unsetenv("YOXI_SHIM_DEBUGQUAD");
    ASSERT_EQ(quads.quads.size(), 1u);
    EXPECT_EQ(quads.quads[0].view, nullptr);
    expectQuad(quads.quads[0], 100, 100, 400, 400);
    expectTint(quads.quads[0], 1, 0, 0, 1);
    draw();  // decided once per process
    EXPECT_EQ(quads.quads.size(), 1u);

    shim::resetSceneDrawingForTesting();
    setenv("YOXI_SHIM_DEBUGQUAD", "0", 1);
    draw();
    unsetenv("YOXI_SHIM_DEBUGQUAD");
    EXPECT_TRUE(quads.quads.empty());
}

TEST_F(SceneTest, DrawLinesAreRateLimitedOverAllPlayers) {
    addNode(player.root, 0, 0, "wide.png");
    addNode(player.root, 0, 0, "missing.png");
    YoxiPlayer other;
    other.root = shim::makeObjectNode();
    other.sceneName = "Other";
    LogTail log;
    for (int i = 0; i < 450; ++i) shim::drawScene(&player);
    for (int i = 0; i < 150; ++i) shim::drawScene(&other);
    const std::string text = log.text();
    std::size_t lines = 0;
    for (std::size_t at = text.find("draw#"); at != std::string::npos;
         at = text.find("draw#", at + 1))
        ++lines;
    EXPECT_EQ(lines, 39u + 2u);
    EXPECT_NE(text.find("draw#1 Menu: 1 quads (display 1280x720)"), std::string::npos);
    EXPECT_NE(text.find("draw#39 Menu:"), std::string::npos);
    EXPECT_EQ(text.find("draw#40 "), std::string::npos);
    EXPECT_NE(text.find("draw#300 Menu: 1 quads"), std::string::npos);
    EXPECT_NE(text.find("draw#600 Other: 0 quads"), std::string::npos);
}

TEST_F(SceneTest, NothingIsDrawnWithoutTableRootOrPipeline) {
    addNode(player.root, 0, 0, "wide.png");
    shim::shimState().gdraw = nullptr;
    draw();
    EXPECT_EQ(quads.initCalls, 0);
    shim::shimState().gdraw = gdraw.table();

    shim::drawScene(nullptr);
    YoxiPlayer empty;
    shim::drawScene(&empty);
    EXPECT_EQ(quads.initCalls, 0);

    // The pipeline is made on the white 1x1 texture; when it fails nothing
    // is drawn or counted.
    quads.failInit = true;
    LogTail log;
    draw();
    draw();
    EXPECT_EQ(quads.initCalls, 2);
    EXPECT_EQ(quads.beginCalls, 0);
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(gdraw.textures.size(), 1u);  // the white record is made once
    EXPECT_EQ(gdraw.textures[0].pixels, std::vector<std::uint8_t>(4, 0xFF));
    EXPECT_EQ(quads.initTexture, &gdraw.textures[0].host);
}

// Another install of the table may bring another device: one new white
// texture tells. On the same device nothing changes; on another, the
// pipeline is made again on it and images are loaded again.
TEST_F(SceneTest, AnotherInstallOfTheTableIsCheckedForANewDevice) {
    addNode(player.root, 0, 0, "wide.png");
    draw();
    ASSERT_EQ(quads.initCalls, 1);
    ASSERT_EQ(gdraw.textures.size(), 2u);  // white, wide.png
    void* const firstView = viewOf("wide.png");

    draw();  // no install: no new texture
    EXPECT_EQ(gdraw.textures.size(), 2u);

    shim::shimState().installGDraw(gdraw.table());  // same device
    draw();
    EXPECT_EQ(quads.initCalls, 1);
    EXPECT_EQ(gdraw.textures.size(), 3u);  // the one white texture that tells
    ASSERT_EQ(quads.quads.size(), 1u);
    EXPECT_EQ(quads.quads[0].view, firstView);

    quads.otherDevice = true;
    shim::shimState().installGDraw(gdraw.table());  // the game's new device
    draw();
    EXPECT_EQ(quads.initCalls, 2);
    ASSERT_EQ(gdraw.textures.size(), 5u);  // its white texture and the image again
    EXPECT_EQ(quads.initTexture, &gdraw.textures[3].host);
    ASSERT_EQ(quads.quads.size(), 1u);
    EXPECT_EQ(quads.quads[0].view, &gdraw.textures[4].viewTag);
    EXPECT_NE(quads.quads[0].view, firstView);

    // A pipeline that failed on one device is made again on the next.
    quads.failInit = true;
    quads.otherDevice = true;
    shim::shimState().installGDraw(gdraw.table());
    draw();
    EXPECT_EQ(quads.initCalls, 3);
    EXPECT_TRUE(quads.quads.empty());
    quads.failInit = false;
    quads.otherDevice = true;
    shim::shimState().installGDraw(gdraw.table());
    draw();
    EXPECT_EQ(quads.initCalls, 4);
    EXPECT_EQ(quads.quads.size(), 1u);
}

TEST_F(SceneTest, NoWhiteTextureNoPipeline) {
    gdraw.closeReturnsNull = true;
    draw();
    EXPECT_EQ(quads.initCalls, 0);
    EXPECT_EQ(quads.beginCalls, 0);
}

}  // namespace
}  // namespace rendertest

namespace rendertest {
namespace {

TEST_F(SceneTest, TreesOfAnyDepthDrawInOrder) {
    player.stageWidth = 1280;
    player.stageHeight = 720;
    shim::NodeRef parent = player.root;
    for (int i = 0; i < 200000; ++i)
        parent = addNode(parent, i == 199999 ? 3 : 0, 0, i == 199999 ? "wide.png" : "");
    addNode(player.root, 7, 0, "box.png");
    draw();
    ASSERT_EQ(quads.quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads.quads[0].x, 3);  // the deep leaf first: children in order
    EXPECT_FLOAT_EQ(quads.quads[1].x, 7);
}

// The directory's modification time, set as an author's tools would leave it.
void setModified(const char* path, std::time_t when) {
    utimbuf times{when, when};
    ASSERT_EQ(utime(path, &times), 0) << path;
}

// A frame file added or removed while the game runs shows from the next draw
// on: when the change moved the directory's time to another time long past,
// and when it left a recent time as it was (file systems keep times
// coarsely, so two changes close together may share one). Frame files of
// different sizes tell which one was drawn.
TEST_F(SceneTest, FrameFilesAddedOrRemovedWhileRunningShowFromTheNextDraw) {
    ASSERT_EQ(mkdir("growing", 0755), 0);
    writePng("growing/1.png", 10, 10, solid(10, 10));
    NodeRef n = addNode(player.root, 0, 0, "growing");
    n->currentFrame = 2;
    n->totalFrames = 3;
    const std::time_t longAgo = std::time(nullptr) - 3600;
    const std::time_t recent = std::time(nullptr) - 1;
    struct Step {
        const char* add;  // frame file written before the draw
        int addSide;
        const char* remove;  // frame file removed before the draw
        std::time_t modified;
        float drawnWidth;  // twice the frame's side: the stage is drawn at 2x
    } steps[] = {
        {nullptr, 0, nullptr, longAgo, 20},  // frame 2 missing: frame 1
        {nullptr, 0, nullptr, longAgo, 20},  // nothing changed
        {"growing/2.png", 20, nullptr, longAgo + 60, 40},
        {nullptr, 0, "growing/2.png", longAgo + 120, 20},
        {"growing/3.png", 30, "growing/1.png", longAgo + 180, 60},  // the first that exists
        {nullptr, 0, nullptr, recent, 60},
        {"growing/2.png", 20, nullptr, recent, 40},  // same recent time as before
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        if (step.add != nullptr)
            writePng(step.add, step.addSide, step.addSide, solid(step.addSide, step.addSide));
        if (step.remove != nullptr) {
            ASSERT_EQ(std::remove(step.remove), 0);
        }
        setModified("growing", step.modified);
        draw();
        ASSERT_EQ(quads.quads.size(), 1u);
        EXPECT_FLOAT_EQ(quads.quads[0].w, step.drawnWidth);
    }
}

// The texture a node draws is remembered per image text, yet a node always
// shows its image as it is now: a text changed between draws, an equal text
// in a new copy, a denser variant found once the variants are looked up
// again, and images loaded again after the records were dropped (as on a
// device change).
TEST_F(SceneTest, ImageTextsChangedBetweenDrawsShowTheirImageFromTheNextDraw) {
    NodeRef first = addNode(player.root, 0, 0, "wide.png");
    NodeRef second = addNode(player.root, 5, 5, "wide.png");
    struct Step {
        const char* firstImage;  // set before the draw (null: as it was)
        bool variantWritten;     // wide@2x.png written, variants looked up again
        bool recordsDropped;
        const char* firstShows;  // the file whose texture each node draws
        const char* secondShows;
        float firstWidth;  // the stage is drawn at 2x: a variant in the 1x place
    } steps[] = {
        {nullptr, false, false, "wide.png", "wide.png", 40},
        {"box.png", false, false, "box.png", "wide.png", 200},
        {"wide.png", false, false, "wide.png", "wide.png", 40},  // an equal text, a new copy
        {nullptr, true, false, "wide@2x.png", "wide@2x.png", 40},
        {nullptr, false, true, "wide@2x.png", "wide@2x.png", 40},
        {"box.png", false, false, "box.png", "wide@2x.png", 200},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        if (step.firstImage != nullptr) first->image = step.firstImage;
        if (step.variantWritten) {
            writePng("wide@2x.png", 40, 20, solid(40, 20));
            shim::resetSceneDrawingForTesting();
        }
        const std::size_t made = gdraw.textures.size();
        if (step.recordsDropped) shim::resetTextureCachesForTesting();
        draw();
        ASSERT_EQ(quads.quads.size(), 2u);
        EXPECT_EQ(quads.quads[0].view, viewOf(step.firstShows));
        EXPECT_EQ(quads.quads[1].view, viewOf(step.secondShows));
        EXPECT_FLOAT_EQ(quads.quads[0].w, step.firstWidth);
        // Dropped records are made again; otherwise nothing is made twice.
        if (step.recordsDropped) {
            EXPECT_GT(gdraw.textures.size(), made);
        } else if (step.firstImage != nullptr && !step.variantWritten) {
            EXPECT_LE(gdraw.textures.size(), made + 1);
        }
    }
    std::remove("wide@2x.png");
}

}  // namespace
}  // namespace rendertest
