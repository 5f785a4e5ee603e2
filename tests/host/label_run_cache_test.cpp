// Labels kept from one draw to the next: a kept label draws exactly what
// laying it out again draws, every change that decides its glyphs shows in
// the very next draw, and labels that come and go keep the cache bounded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "label_run_cache.h"
#include "player_record.h"
#include "render_fixture.h"

namespace rendertest {
namespace {

using shim::NodeRef;
using shim::NodeValue;
using shim::RecordedQuad;

bool sameQuads(const std::vector<RecordedQuad>& a, const std::vector<RecordedQuad>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const RecordedQuad& p = a[i];
        const RecordedQuad& q = b[i];
        if (p.view != q.view || p.x != q.x || p.y != q.y || p.w != q.w || p.h != q.h ||
            p.tint.r != q.tint.r || p.tint.g != q.tint.g || p.tint.b != q.tint.b ||
            p.tint.a != q.tint.a || p.alphaOnly != q.alphaOnly)
            return false;
    }
    return true;
}

class LabelRunTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        player.root = shim::makeObjectNode();
        player.sceneName = "Menu";
        player.stageWidth = player.displayWidth = 1280;
        player.stageHeight = player.displayHeight = 720;
        shim::captureBitmapFont("Galvorine_7", font.provider());
        plain = addLabel(20, 30, u"AB A");
        styled = addLabel(300, 40, u"AAA BB AAA B");
        shim::LabelStyle style;
        style.hasSize = true;
        style.size = 16;
        style.align = shim::LabelAlign::Right;
        style.hasBox = true;
        style.boxWidth = 60;
        style.boxHeight = 80;
        style.wrap = true;
        styled->labelStyle = std::make_unique<shim::LabelStyle>(style);
        item = addLabel(40, 200, u"BAB");
        item->propertyEntry(u"__listItem") = NodeValue::fromBoolean(true);
    }
    NodeRef addLabel(double x, double y, const char16_t* text) {
        NodeRef n = shim::makeObjectNode();
        n->x = x;
        n->y = y;
        n->propertyEntry(u"label") = NodeValue::fromString(text);
        player.root->appendChild(n);
        return n;
    }
    std::vector<RecordedQuad> draw() {
        quads.quads.clear();
        shim::drawScene(&player);
        return quads.quads;
    }
    // What the scene draws when every label is laid out again.
    std::vector<RecordedQuad> drawLaidOutAgain() {
        shim::forgetLabelRunsForTesting();
        return draw();
    }

    FakeFont font;
    YoxiPlayer player;
    NodeRef plain, styled, item;
};

TEST_F(LabelRunTest, KeptLabelsDrawWhatLayingThemOutAgainDraws) {
    draw();  // the glyphs made
    draw();  // the labels kept
    ASSERT_EQ(shim::labelRunCount(), 3u);
    const std::vector<RecordedQuad> kept = draw();
    ASSERT_GT(kept.size(), 10u);
    EXPECT_TRUE(sameQuads(kept, drawLaidOutAgain()));
}

// Each change, made after the labels were kept, against a scene in which
// every label is laid out again: the next draw must already show it.
TEST_F(LabelRunTest, EveryChangeShowsInTheNextDraw) {
    FakeFont other;
    other.ascent = 0.5f;
    const struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"text written", [this] { plain->propertyEntry(u"label") = NodeValue::fromString(u"BA"); }},
        {"text of the same length",
         [this] { plain->propertyEntry(u"label") = NodeValue::fromString(u"BA A"); }},
        {"style written",
         [this] {
             shim::LabelStyle s = *styled->labelStyle;
             s.align = shim::LabelAlign::Left;
             styled->labelStyle = std::make_unique<shim::LabelStyle>(s);
         }},
        {"style given to a plain label",
         [this] {
             shim::LabelStyle s;
             s.hasSize = true;
             s.size = 30;
             plain->labelStyle = std::make_unique<shim::LabelStyle>(s);
         }},
        {"style taken away", [this] { styled->labelStyle.reset(); }},
        {"another font", [&other] { shim::captureBitmapFont("Galvorine_11", other.provider()); }},
        {"another device",
         [this] {
             quads.otherDevice = true;
             shim::shimState().installGDraw(gdraw.table());
         }},
        {"node moved", [this] { plain->x += 3; }},
        {"node scaled", [this] { styled->scaleX = 1.5; }},
        {"display scale",
         [this] {
             player.displayWidth = 1920;
             player.displayHeight = 1080;
         }},
        {"no longer a list item", [this] { item->properties.erase(u"__listItem"); }},
        {"focus", [this] { styled->propertyEntry(u"__focused") = NodeValue::fromBoolean(true); }},
        {"faded", [this] { plain->alpha = 0.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        draw();
        draw();
        ASSERT_EQ(shim::labelRunCount(), 3u);
        const std::vector<RecordedQuad> before = draw();
        c.change();
        const std::vector<RecordedQuad> next = draw();
        EXPECT_FALSE(sameQuads(next, before)) << "the change shows at all";
        EXPECT_TRUE(sameQuads(next, drawLaidOutAgain()));
        // And it stays right once the changed labels are kept again.
        draw();
        EXPECT_TRUE(sameQuads(draw(), drawLaidOutAgain()));
    }
}

TEST_F(LabelRunTest, LabelsThatComeAndGoKeepTheCacheBounded) {
    // A label a draw, each on a node of its own, never drawn again.
    for (int i = 0; i < 3 * 4096; ++i) {
        player.root->children.clear();
        std::u16string text;
        for (int k = i; k > 0; k /= 2) text += k % 2 != 0 ? u'A' : u'B';
        addLabel(i % 100, 10, text.c_str());
        draw();
        draw();
    }
    EXPECT_LE(shim::labelRunCount(), 4096u);
    EXPECT_GE(shim::labelRunCount(), 1u);

    // One label too large to keep is laid out at every draw, and right.
    player.root->children.clear();
    shim::forgetLabelRunsForTesting();
    const std::u16string huge(100000, u'A');
    addLabel(0, 0, huge.c_str());
    draw();
    const std::vector<RecordedQuad> first = draw();
    EXPECT_EQ(first.size(), huge.size());
    EXPECT_TRUE(sameQuads(draw(), first));
    EXPECT_EQ(shim::labelRunCount(), 0u);
}

}  // namespace
}  // namespace rendertest
