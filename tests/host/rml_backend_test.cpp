// The RmlUi backend around RmlUi: the YOXI_SHIM_RML switch and its log lines,
// the bring-up steps, one context per player with its document, rendering
// from YoxiPlayerDraw and release at destroy. RmlUi itself is replaced by a
// recording engine, so these run in every build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "document_sync.h"
#include "player.h"
#include "rml_backend.h"
#include "rml_document.h"
#include "rml_engine.h"
#include "test_files.h"
#include "yoxi_shim.h"

namespace {

// Stands in for RmlUi: records what the backend asks of it. Contexts and
// documents are addresses inside `contexts`.
class RecordingEngine : public shim::RmlEngine {
public:
    // Removal only sets a flag, so tests can still look at a context after the backend has let go
    // of it. The document member is never read: its address serves as the document handle.
    struct Context {
        std::string name;
        std::int32_t width = 0, height = 0;
        std::string rml;
        bool removed = false;
        int document = 0;
    };
    struct Render {
        Context* context;
        std::int32_t width, height;
        double elapsed;
    };

    // Set one of these to false to make that step fail. Calls are still recorded when they fail,
    // except for createContext, which then adds no context.
    bool initialiseResult = true, fontResult = true, makeContexts = true, loadDocuments = true;
    int initialiseCalls = 0;
    std::vector<std::string> fontPaths;
    std::vector<std::string> fontFamilies;
    // Held by pointer because the backend keeps the raw addresses: growing the vector must not
    // move a context.
    std::vector<std::unique_ptr<Context>> contexts;
    std::vector<Render> renders;
    // Edits from all calls end up in one flat list, each with its document, so tests count edits
    // and not calls.
    struct Applied {
        void* document;
        shim::RmlEdit edit;
    };
    std::vector<Applied> applied;

    bool initialise() override {
        ++initialiseCalls;
        return initialiseResult;
    }
    bool loadFontFace(const std::string& path, const std::string& family) override {
        fontPaths.push_back(path);
        fontFamilies.push_back(family);
        return fontResult;
    }
    void* createContext(const std::string& name, std::int32_t w, std::int32_t h) override {
        if (!makeContexts) return nullptr;
        contexts.push_back(std::make_unique<Context>());
        contexts.back()->name = name;
        contexts.back()->width = w;
        contexts.back()->height = h;
        return contexts.back().get();
    }
    void* loadDocument(void* context, const std::string& rml) override {
        auto* c = static_cast<Context*>(context);
        // Stored before the result is decided, so the text is there even for a document that does
        // not load.
        c->rml = rml;
        return loadDocuments ? &c->document : nullptr;
    }
    void applyEdits(void* document, const std::vector<shim::RmlEdit>& edits) override {
        for (const shim::RmlEdit& e : edits) applied.push_back({document, e});
    }
    void renderContext(void* context, std::int32_t w, std::int32_t h) override {
        // The clock is shared by all players and the next draw changes it, so its value is taken
        // at the moment of rendering.
        renders.push_back({static_cast<Context*>(context), w, h, shim::rmlElapsedTime()});
    }
    void removeContext(void* context) override {
        auto* c = static_cast<Context*>(context);
        // Fails the test if the backend removes the same context twice.
        EXPECT_FALSE(c->removed) << c->name;
        c->removed = true;
    }
};

// Null removes the variable, which is a different state from setting it to an empty string; both
// are tested below.
void setSwitch(const char* value) {
    if (value == nullptr) {
        unsetenv("YOXI_SHIM_RML");
    } else {
        setenv("YOXI_SHIM_RML", value, 1);
    }
}

// The tests compare the whole log with these lines, newline included, so any extra line fails them
// too.
const char kDisabledLine[] = "rml: disabled (set YOXI_SHIM_RML=1 to enable RmlUi backend)\n";
const char kInitialisedLine[] = "rml: initialised (RmlUi + FreeType, GDraw backend)\n";

class RmlBackendTest : public testing::Test {
protected:
    // The backend's state lasts for the process, so each test starts by resetting it and putting
    // the recording engine in place.
    void SetUp() override { shim::resetRmlBackendForTesting(&engine); }
    // The order matters: players go first, while the recording engine is still installed to take
    // the removal of their contexts. The last reset drops the pointer to the engine before that
    // member is destroyed.
    void TearDown() override {
        for (YoxiPlayer* p : players) YoxiPlayerDestroy(p);
        setSwitch(nullptr);
        shim::resetRmlBackendForTesting(nullptr);
    }
    // A live (listed) player of an unidentified movie, given a small tree.
    YoxiPlayer* player() {
        YoxiPlayer* p = shim::createPlayer("xyz", 3, "menu.swf");
        p->sceneName = "Menu";
        shim::NodeRef a = shim::makeObjectNode();
        a->x = 12;
        a->propertyEntry(u"label") = shim::NodeValue::fromString(u"Play");
        p->root->appendChild(a);
        // TearDown destroys whatever is listed here, so a test that destroys a player itself must
        // also take it off the list.
        players.push_back(p);
        return p;
    }
    // Call this before building documents. The switch has to be set first because the first
    // bring-up fixes the outcome until the next reset.
    void enable() {
        setSwitch("1");
        ASSERT_TRUE(shim::bringUpRml());
    }
    RecordingEngine engine;
    std::vector<YoxiPlayer*> players;
};

// Only the first character counts: "1yes" and "10" turn the backend on, while " 1" with its
// leading space does not.
TEST_F(RmlBackendTest, TheSwitchTurnsTheBackendOnOnlyForALeadingOne) {
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"1yes", true}, {"10", true},   {"0", false},
                 {"", false}, {" 1", false},  {"yes", false}, {nullptr, false}};
    for (const Case& c : cases) {
        // Without a reset the first case's outcome would hold for all the others. The engine's own
        // records are not touched by it and are cleared by hand.
        shim::resetRmlBackendForTesting(&engine);
        engine.initialiseCalls = 0;
        engine.fontPaths.clear();
        engine.fontFamilies.clear();
        setSwitch(c.value);
        testfiles::ProcessLogTail log;
        EXPECT_EQ(shim::bringUpRml(), c.on) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(shim::isRmlEnabled(), c.on);
        EXPECT_EQ(log.text(), c.on ? kInitialisedLine : kDisabledLine);
        EXPECT_EQ(engine.initialiseCalls, c.on ? 1 : 0);
        EXPECT_EQ(engine.fontPaths, c.on ? std::vector<std::string>{"uiassets/font/Galvorine.ttf"}
                                         : std::vector<std::string>{});
        EXPECT_EQ(engine.fontFamilies,
                  c.on ? std::vector<std::string>{"Galvorine"} : std::vector<std::string>{});

        // Once per process: a changed switch is not read again.
        setSwitch(c.on ? "0" : "1");
        // The switch now says the opposite, yet the answer, the call count and the log all stay as
        // they were.
        EXPECT_EQ(shim::bringUpRml(), c.on);
        EXPECT_EQ(engine.initialiseCalls, c.on ? 1 : 0);
        EXPECT_EQ(log.text(), c.on ? kInitialisedLine : kDisabledLine);
    }
}

TEST_F(RmlBackendTest, FailedInitialisationKeepsTheDirectRenderer) {
    engine.initialiseResult = false;
    setSwitch("1");
    testfiles::ProcessLogTail log;
    EXPECT_FALSE(shim::bringUpRml());
    EXPECT_FALSE(shim::isRmlEnabled());
    EXPECT_EQ(log.text(), "rml: Initialise FAILED\n");
    // A failed start ends the bring-up there, before any font is loaded.
    EXPECT_TRUE(engine.fontPaths.empty());
    // The failure is remembered as well: asking again returns false without a second attempt at
    // initialising.
    EXPECT_FALSE(shim::bringUpRml());
    EXPECT_EQ(engine.initialiseCalls, 1);
}

TEST_F(RmlBackendTest, AMissingFontIsLoggedAndTheBackendStillRuns) {
    engine.fontResult = false;
    setSwitch("1");
    testfiles::ProcessLogTail log;
    EXPECT_TRUE(shim::bringUpRml());
    // The font is loaded before the closing line is written, so its failure comes first in the
    // log.
    EXPECT_EQ(log.text(), std::string("rml: font load FAILED (uiassets/font/Galvorine.ttf)\n") +
                              kInitialisedLine);
}

// The face is registered under a family of the library's choosing, not the
// one inside the font file: the documents' style must ask for that family, or
// every label is drawn without a face.
TEST_F(RmlBackendTest, TheDocumentAsksForTheFamilyTheFaceIsLoadedUnder) {
    enable();
    ASSERT_EQ(engine.fontFamilies, std::vector<std::string>{shim::kRmlFontFamily});
    YoxiPlayer* p = player();
    shim::buildPlayerDocument(p);
    ASSERT_EQ(engine.contexts.size(), 1u);
    const std::string& rml = engine.contexts[0]->rml;
    // The semicolon is part of the search text, so a longer family name that merely begins the
    // same way does not match.
    EXPECT_NE(rml.find(std::string("font-family:") + shim::kRmlFontFamily + ";"), std::string::npos)
        << rml;
}

TEST_F(RmlBackendTest, WithoutRmlUiInTheBuildTheSwitchOnlyLogs) {
    if (shim::rmluiEngine() != nullptr) GTEST_SKIP() << "this build has RmlUi";
    // SetUp installed the recording engine; a reset with null goes back to what the build itself
    // provides, which is nothing here.
    shim::resetRmlBackendForTesting(nullptr);
    setSwitch("1");
    testfiles::ProcessLogTail log;
    EXPECT_FALSE(shim::bringUpRml());
    EXPECT_FALSE(shim::isRmlEnabled());
    EXPECT_EQ(log.text(),
              "rml: RmlUi backend not in this build (YOXI_SHIM_RML=1 ignored, drawing "
              "with the direct renderer)\n");
    // Switched off, a build without RmlUi says what any build says.
    shim::resetRmlBackendForTesting(nullptr);
    // The first bring-up has already settled the outcome, so the reset above is needed before the
    // changed switch is read.
    setSwitch(nullptr);
    testfiles::ProcessLogTail off;
    EXPECT_FALSE(shim::bringUpRml());
    EXPECT_EQ(off.text(), kDisabledLine);
}

TEST_F(RmlBackendTest, RmlUiMessagesOfWarningAndWorseAreLogged) {
    // In RmlUi's numbering 3 is a warning and lower values are at least as pressing; 4 is
    // information and 5 is debug output.
    struct Case {
        int type;
        bool logged;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, false}};
    for (const Case& c : cases) {
        testfiles::ProcessLogTail log;
        // The percent sign shows that the message is logged as plain text: used as a format
        // string, it would be read as a conversion.
        shim::logRmlMessage(c.type, "odd 100% <rml>");
        EXPECT_EQ(log.text(), c.logged ? "rml: odd 100% <rml>\n" : "") << c.type;
    }
}

TEST_F(RmlBackendTest, EachPlayerGetsAContextOfItsOwnWithItsDocument) {
    enable();
    YoxiPlayer* first = player();
    YoxiPlayer* second = player();
    // Each display side falls back by itself: the width stays 640 while the height of 0 becomes
    // 600. The second player keeps its defaults and gets 1280 x 720.
    first->displayWidth = 640;
    first->displayHeight = 0;  // falls back to the stage height
    first->stageHeight = 600;
    testfiles::ProcessLogTail log;
    shim::buildPlayerDocument(first);
    shim::buildPlayerDocument(second);

    ASSERT_EQ(engine.contexts.size(), 2u);
    const RecordingEngine::Context& a = *engine.contexts[0];
    const RecordingEngine::Context& b = *engine.contexts[1];
    // The name holds the player's address in decimal, which makes it unique among live players
    // even though both have the same scene name.
    EXPECT_EQ(a.name, "scene_" + std::to_string(reinterpret_cast<std::uintptr_t>(first)));
    EXPECT_EQ(b.name, "scene_" + std::to_string(reinterpret_cast<std::uintptr_t>(second)));
    EXPECT_NE(a.name, b.name);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 600);
    EXPECT_EQ(b.width, 1280);
    EXPECT_EQ(b.height, 720);
    // The body takes the stage size.
    EXPECT_EQ(a.rml, shim::documentRml(first->root.get(), 1280, 600));
    EXPECT_NE(a.rml.find("<span class=\"label\">Play</span>"), std::string::npos);
    EXPECT_EQ(shim::rmlContextCountForTesting(), 2u);
    const std::string bytes = std::to_string(a.rml.size());
    EXPECT_EQ(log.text(), "rml: built document for Menu (" + bytes +
                              " bytes rml)\nrml: built document for Menu (" +
                              std::to_string(b.rml.size()) + " bytes rml)\n");
}

TEST_F(RmlBackendTest, RebuildingReplacesThePlayersContext) {
    enable();
    YoxiPlayer* p = player();
    shim::buildPlayerDocument(p);
    shim::buildPlayerDocument(p);
    // The engine's list keeps removed contexts, so it shows two while the backend holds one.
    ASSERT_EQ(engine.contexts.size(), 2u);
    EXPECT_TRUE(engine.contexts[0]->removed);
    EXPECT_FALSE(engine.contexts[1]->removed);
    EXPECT_EQ(shim::rmlContextCountForTesting(), 1u);
}

TEST_F(RmlBackendTest, FailuresOfRmlUiLeaveTheirMarks) {
    enable();
    YoxiPlayer* p = player();
    engine.makeContexts = false;
    testfiles::ProcessLogTail noContext;
    shim::buildPlayerDocument(p);
    // Without a context there is nothing to load a document into, so the build stops silently and
    // stores nothing for the player.
    EXPECT_EQ(noContext.text(), "");
    EXPECT_EQ(shim::rmlContextCountForTesting(), 0u);

    // A document that does not load: the context is kept and rendered, and
    // the line is still written.
    engine.makeContexts = true;
    engine.loadDocuments = false;
    testfiles::ProcessLogTail noDocument;
    shim::buildPlayerDocument(p);
    EXPECT_EQ(shim::rmlContextCountForTesting(), 1u);
    // Searching backwards from position 0 tests for a prefix only; the byte count that follows
    // does not matter here.
    EXPECT_EQ(noDocument.text().rfind("rml: built document for Menu (", 0), 0u);
    YoxiPlayerDraw(p);
    EXPECT_EQ(engine.renders.size(), 1u);
}

TEST_F(RmlBackendTest, NothingIsBuiltWhileTheBackendIsOff) {
    setSwitch("0");
    YoxiPlayer* p = player();
    shim::buildPlayerDocument(p);
    EXPECT_TRUE(engine.contexts.empty());
    EXPECT_FALSE(shim::isRmlEnabled());

    // Missing player or tree: nothing either.
    shim::resetRmlBackendForTesting(&engine);
    // With the backend on, the empty context list below can only come from the missing player or
    // tree and not from the switch.
    enable();
    shim::buildPlayerDocument(nullptr);
    p->root.reset();
    shim::buildPlayerDocument(p);
    EXPECT_TRUE(engine.contexts.empty());
}

TEST_F(RmlBackendTest, AnUnidentifiedPlayerDoesNotBringRmlUiUp) {
    setSwitch("1");
    // Creating the player is the whole test: the switch is on, but a movie that is not identified
    // must not start the engine.
    player();
    EXPECT_EQ(engine.initialiseCalls, 0);
    EXPECT_FALSE(shim::isRmlEnabled());
}

TEST_F(RmlBackendTest, DrawRendersThePlayersContextAtItsDisplaySizeAndClock) {
    enable();
    YoxiPlayer* p = player();
    YoxiPlayer* without = player();
    shim::buildPlayerDocument(p);
    // The player's own elapsed time becomes the RmlUi clock for its draw, so 2.5 must appear in
    // the recorded render.
    p->elapsedSeconds = 2.5;
    YoxiPlayerSetDisplaySize(p, 800, 450);
    YoxiPlayerDraw(p);
    YoxiPlayerDraw(without);  // no context: nothing drawn
    YoxiPlayerDraw(nullptr);
    ASSERT_EQ(engine.renders.size(), 1u);
    EXPECT_EQ(engine.renders[0].context, engine.contexts[0].get());
    EXPECT_EQ(engine.renders[0].width, 800);
    EXPECT_EQ(engine.renders[0].height, 450);
    EXPECT_EQ(engine.renders[0].elapsed, 2.5);
    // A null player sets the clock to 0.
    EXPECT_EQ(shim::rmlElapsedTime(), 0.0);

    // A display side of 0 takes the stage's, as the context was made.
    YoxiPlayerSetDisplaySize(p, 0, 300);
    YoxiPlayerDraw(p);
    ASSERT_EQ(engine.renders.size(), 2u);
    EXPECT_EQ(engine.renders[1].width, 1280);
    EXPECT_EQ(engine.renders[1].height, 300);
}

TEST_F(RmlBackendTest, DestroyingAPlayerRemovesItsContext) {
    enable();
    YoxiPlayer* p = player();
    YoxiPlayer* without = player();
    shim::buildPlayerDocument(p);
    ASSERT_EQ(shim::rmlContextCountForTesting(), 1u);

    // Destroying a player that never had a document must leave the other player's context alone.
    YoxiPlayerDestroy(without);
    // Takes the destroyed player, the second one made, off the list so that TearDown does not
    // destroy it again.
    players.erase(players.begin() + 1);
    EXPECT_EQ(shim::rmlContextCountForTesting(), 1u);
    EXPECT_FALSE(engine.contexts[0]->removed);

    YoxiPlayerDestroy(p);
    players.clear();
    EXPECT_EQ(shim::rmlContextCountForTesting(), 0u);
    EXPECT_TRUE(engine.contexts[0]->removed);
}

}  // namespace

namespace {

// Each draw first brings the player's document up to its tree: the engine
// gets the edits of what changed, and none while
// nothing changes or when the document did not load.
TEST_F(RmlBackendTest, DrawsBringTheDocumentUpToTheTreeBeforeRendering) {
    enable();
    YoxiPlayer* p = player();
    shim::buildPlayerDocument(p);
    ASSERT_EQ(engine.contexts.size(), 1u);
    // The address the engine returned from loadDocument, used to check that the edits go to this
    // player's document.
    void* document = &engine.contexts[0]->document;

    // The tree has not changed since the build, so the first draw renders without a single edit.
    YoxiPlayerDraw(p);
    EXPECT_TRUE(engine.applied.empty());
    EXPECT_EQ(engine.renders.size(), 1u);

    p->root->children[0]->propertyEntry(u"label") = shim::NodeValue::fromString(u"Start");
    YoxiPlayerDraw(p);
    // One changed label gives one edit that replaces only the text inside its element; the
    // document is not built again.
    ASSERT_EQ(engine.applied.size(), 1u);
    EXPECT_EQ(engine.applied[0].document, document);
    EXPECT_EQ(engine.applied[0].edit.kind, shim::RmlEdit::Kind::SetInnerRml);
    EXPECT_EQ(engine.applied[0].edit.path, (std::vector<int>{0, 0}));
    EXPECT_EQ(engine.applied[0].edit.value, "Start");
    EXPECT_EQ(engine.renders.size(), 2u);

    YoxiPlayerDraw(p);
    // The list adds up over all draws, so a count still at 1 means no new edit: the tree as last
    // drawn is what the next draw compares with.
    EXPECT_EQ(engine.applied.size(), 1u);
    EXPECT_EQ(engine.renders.size(), 3u);

    // A document that did not load gets no edits.
    engine.loadDocuments = false;
    shim::buildPlayerDocument(p);
    // A change that would call for an edit in a loaded document. Here the count stays at 1, while
    // the context is still rendered.
    p->root->children[0]->visible = false;
    YoxiPlayerDraw(p);
    EXPECT_EQ(engine.applied.size(), 1u);
    EXPECT_EQ(engine.renders.size(), 4u);
}

}  // namespace
