// The document that follows the tree: after the first build, every change
// that reaches the tree (labels, visibility, alpha, focus, ids, positions,
// scales, children added, removed and replaced) becomes element edits which,
// applied to the loaded document, give the document a fresh build would
// write; with nothing changed no edit is made. The loaded document is the
// element model of tests/support, which reads the library's RML.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "document_sync.h"
#include "object_node.h"
#include "render_fixture.h"
#include "rml_document.h"
#include "rml_element_model.h"

namespace {

using shim::NodeRef;
using shim::NodeValue;
using shim::RmlEdit;

NodeRef child(const NodeRef& parent, const char16_t* name, double x = 0, double y = 0) {
    NodeRef n = shim::makeObjectNode();
    n->name = name;
    n->x = x;
    n->y = y;
    parent->appendChild(n);
    return n;
}

void setLabel(const NodeRef& node, const char16_t* text) {
    node->propertyEntry(u"label") = NodeValue::fromString(text);
}

// A small menu: a title, a scaled panel with an image and two buttons (one
// with a frame-directory image), a list with one item, and a chain deeper
// than the document goes.
struct Menu {
    NodeRef root = shim::makeObjectNode();
    NodeRef title, panel, play, quit, list, item, deepest, styled;

    Menu() {
        static const bool images = [] {
            mkdir("sync", 0755);
            mkdir("sync/button", 0755);
            rendertest::writePng("sync/panel.png", 10, 4, std::vector<std::uint8_t>(10 * 4 * 4));
            rendertest::writePng("sync/button/1.png", 20, 8, std::vector<std::uint8_t>(20 * 8 * 4));
            rendertest::writePng("sync/button/2.png", 20, 8,
                                 std::vector<std::uint8_t>(20 * 8 * 4, 255));
            return true;
        }();
        (void)images;
        title = child(root, u"Title", 5, 5);
        setLabel(title, u"Menu");
        title->propertyEntry(u"id") = NodeValue::fromNumber(1);
        panel = child(root, u"Panel", 100, 50);
        panel->scaleX = 2;
        panel->scaleY = 3;
        panel->image = "sync/panel.png";
        play = child(panel, u"Play", 0, 10);
        setLabel(play, u"Play");
        play->image = "sync/button";
        quit = child(panel, u"Quit", 0, 40);
        setLabel(quit, u"Quit");
        list = child(root, u"List", 10, 300);
        item = child(list, u"Item0", 0, 0);
        item->propertyEntry(u"__listItem") = NodeValue::fromBoolean(true);
        setLabel(item, u"A");
        NodeRef parent = root;
        for (int level = 0; level < 9; ++level) parent = child(parent, u"Deep");
        deepest = parent;
        styled = child(root, u"Styled", 600, 20);
        setLabel(styled, u"Hi");
        styled->labelStyle = boxedStyle();
    }
    static std::unique_ptr<shim::LabelStyle> boxedStyle() {
        auto s = std::make_unique<shim::LabelStyle>();
        s->hasColour = true;
        s->colour = shim::LabelColour{1, 0, 0, 1};
        s->hasFocusColour = true;
        s->focusColour = shim::LabelColour{0, 1, 0, 1};
        s->hasBox = true;
        s->boxWidth = 50;
        s->boxHeight = 20;
        return s;
    }
    std::string fresh() const { return shim::documentRml(root.get(), 1280, 720); }
};

std::string describe(const std::vector<RmlEdit>& edits) {
    std::string out;
    for (const RmlEdit& e : edits) {
        out += e.kind == RmlEdit::Kind::SetAttribute      ? "set "
               : e.kind == RmlEdit::Kind::RemoveAttribute ? "remove "
                                                          : "inner ";
        for (std::size_t i = 0; i < e.path.size(); ++i)
            out += (i ? "." : "") + std::to_string(e.path[i]);
        if (!e.name.empty()) out += " " + e.name;
        out += "; ";
    }
    return out;
}

TEST(RmlDocumentSync, TheFirstBuildIsTheWrittenDocument) {
    Menu menu;
    shim::DocumentSync sync;
    EXPECT_EQ(sync.build(menu.root, 1280, 720), menu.fresh());
    std::vector<RmlEdit> edits;
    sync.sync(menu.root, edits);
    EXPECT_TRUE(edits.empty()) << describe(edits);
}

TEST(RmlDocumentSync, EveryChangeReachesTheDocumentWithTheEditsItNeeds) {
    struct Case {
        const char* what;
        std::function<void(Menu&)> change;
        // The edits expected, or null where only the result is checked.
        const char* edits;
    } cases[] = {
        {"nothing", [](Menu&) {}, ""},
        // Play's label sits in its image's box: the box is the element's
        // first child, the label's span the box's.
        {"a label's text", [](Menu& m) { setLabel(m.play, u"Start"); }, "inner 1.0.0.0; "},
        {"a label with markup characters", [](Menu& m) { setLabel(m.quit, u"a<b&c"); },
         "inner 1.1.0; "},
        {"the same label set again", [](Menu& m) { setLabel(m.play, u"Play"); }, ""},
        {"a label given to a node without one", [](Menu& m) { setLabel(m.panel, u"Options"); },
         "inner 1; "},
        {"a label emptied", [](Menu& m) { setLabel(m.title, u""); }, "inner 0; "},
        {"a label replaced by a number",
         [](Menu& m) { m.quit->propertyEntry(u"label") = NodeValue::fromNumber(3); },
         "inner 1.1; "},
        {"hidden", [](Menu& m) { m.quit->visible = false; }, "set 1.1 style; "},
        {"alpha", [](Menu& m) { m.panel->alpha = 0.5; }, "set 1 style; "},
        // NaN is no opacity below 1, and matches itself on the next draw.
        {"alpha NaN", [](Menu& m) { m.panel->alpha = std::nan(""); }, ""},
        {"moved", [](Menu& m) { m.title->x = 40; }, "set 0 style; "},
        {"focused",
         [](Menu& m) { m.play->propertyEntry(u"__focused") = NodeValue::fromBoolean(true); },
         "set 1.0 class; "},
        {"focus moved",
         [](Menu& m) {
             m.play->propertyEntry(u"__focused") = NodeValue::fromBoolean(false);
             m.quit->propertyEntry(u"__focused") = NodeValue::fromNumber(1);
         },
         "set 1.1 class; "},
        {"an id given", [](Menu& m) { m.quit->propertyEntry(u"id") = NodeValue::fromNumber(7); },
         "set 1.1 id; "},
        {"an id taken away", [](Menu& m) { m.title->properties.erase(u"id"); }, "remove 0 id; "},
        {"an id that is no number",
         [](Menu& m) { m.title->propertyEntry(u"id") = NodeValue::fromString(u"1"); },
         "remove 0 id; "},
        // A focused button turns to its second frame; a frame without a file
        // shows the first.
        {"a frame turned", [](Menu& m) { m.play->currentFrame = 2; }, "set 1.0 style; "},
        {"a frame without a file", [](Menu& m) { m.play->currentFrame = 3; }, ""},
        // ... which gives its label a box to be centred in.
        {"an image given", [](Menu& m) { m.quit->image = "sync/panel.png"; },
         "set 1.1 style; inner 1.1; "},
        // The parent's scale sizes the button's image: its box follows.
        {"a parent's scale", [](Menu& m) { m.panel->scaleX = 1; },
         "set 1 style; set 1.0 style; set 1.0.0 style; "},
        // A styled label sits in its own box: its span is the box's child,
        // and carries its focus colour itself.
        {"a styled label's text", [](Menu& m) { setLabel(m.styled, u"Hello"); }, "inner 4.0.0; "},
        {"a styled label focused",
         [](Menu& m) { m.styled->propertyEntry(u"__focused") = NodeValue::fromBoolean(true); },
         "set 4 class; set 4.0.0 style; "},
        {"a style with a box given", [](Menu& m) { m.title->labelStyle = Menu::boxedStyle(); },
         "inner 0; "},
        {"a list's scale (its item keeps its own)", [](Menu& m) { m.list->scaleX = 4; }, ""},
        {"a list item added", [](Menu& m) { setLabel(child(m.list, u"Item1", 0, 30), u"B"); },
         "inner 2; "},
        {"a list item removed", [](Menu& m) { m.list->removeAllChildren(); }, "inner 2; "},
        {"a child replaced by another at its place",
         [](Menu& m) {
             NodeRef other = shim::makeObjectNode();
             setLabel(other, u"Other");
             m.panel->children[1] = other;
         },
         "inner 1; "},
        {"a node added by a write at the top",
         [](Menu& m) { setLabel(m.root->findOrCreateChild(u"Footer"), u"v1"); }, "inner ; "},
        {"an empty child entry added", [](Menu& m) { m.panel->children.push_back(nullptr); }, ""},
        {"a node below the document's depth", [](Menu& m) { setLabel(m.deepest, u"deep"); }, ""},
        {"several at once",
         [](Menu& m) {
             setLabel(m.title, u"Main");
             m.quit->visible = false;
             setLabel(child(m.play, u"Badge", 1, 1), u"new");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        Menu menu;
        shim::DocumentSync sync;
        rmlmodel::Document loaded;
        ASSERT_TRUE(loaded.load(sync.build(menu.root, 1280, 720))) << c.what;
        c.change(menu);
        std::vector<RmlEdit> edits;
        sync.sync(menu.root, edits);
        if (c.edits != nullptr) {
            EXPECT_EQ(describe(edits), c.edits) << c.what;
        }
        loaded.apply(edits);
        EXPECT_EQ(loaded.missed, 0) << c.what;
        EXPECT_EQ(loaded.malformed, 0) << c.what;
        EXPECT_EQ(loaded.body(), rmlmodel::bodyOf(menu.fresh())) << c.what;
        // Settled: the next draw changes nothing.
        edits.clear();
        sync.sync(menu.root, edits);
        EXPECT_EQ(describe(edits), "") << c.what;
    }
}

TEST(RmlDocumentSync, ChangesAcrossManyDrawsKeepTheDocumentInStep) {
    Menu menu;
    shim::DocumentSync sync;
    rmlmodel::Document loaded;
    ASSERT_TRUE(loaded.load(sync.build(menu.root, 1280, 720)));
    std::vector<RmlEdit> edits;
    // A label appears on the panel (its children move one place down in the
    // element), then the buttons under it change.
    const std::function<void()> steps[] = {
        [&] { setLabel(menu.panel, u"Options"); },
        [&] { setLabel(menu.quit, u"Leave"); },
        [&] { menu.play->propertyEntry(u"__focused") = NodeValue::fromBoolean(true); },
        [&] { menu.panel->removeChildAt(0); },
        [&] { setLabel(menu.quit, u"Exit"); },
        [&] { setLabel(menu.panel, u""); },
        [&] { menu.quit->alpha = 0.25; },
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i]();
        edits.clear();
        sync.sync(menu.root, edits);
        loaded.apply(edits);
        EXPECT_EQ(loaded.missed, 0) << "step " << i;
        EXPECT_EQ(loaded.body(), rmlmodel::bodyOf(menu.fresh())) << "step " << i;
    }
}

TEST(RmlDocumentSync, AnotherTreeRewritesTheBody) {
    Menu menu, other;
    setLabel(other.title, u"Other");
    shim::DocumentSync sync;
    rmlmodel::Document loaded;
    ASSERT_TRUE(loaded.load(sync.build(menu.root, 1280, 720)));
    std::vector<RmlEdit> edits;
    sync.sync(other.root, edits);
    EXPECT_EQ(describe(edits), "inner ; ");
    loaded.apply(edits);
    EXPECT_EQ(loaded.body(), rmlmodel::bodyOf(other.fresh()));
    edits.clear();
    sync.sync(other.root, edits);
    EXPECT_TRUE(edits.empty());
}

}  // namespace
