// The RmlUi presentation end to end, with the real RmlUi: the example game's
// main menu is created through the exported entry points with
// YOXI_SHIM_RML=1, RmlUi loads the generated document and renders it through
// GDrawRenderInterface into a GDraw table that records every texture and
// mesh. Built only when RmlUi 6 is found.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "object_node.h"
#include "player.h"
#include "rml_backend.h"
#include "rml_document.h"
#include "rml_engine.h"
#include "scratch_directory.h"
#include "utf.h"
#include "yoxi_shim.h"

#include <RmlUi/Core.h>

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A GDraw table in memory that keeps every texture made and every mesh drawn.
class RecordingGDraw {
public:
    struct Texture {
        HostTexture host{};
        std::int32_t width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
    };
    struct Mesh {
        MeshDrawState state;
        std::vector<MeshVertex> vertices;
        std::vector<std::uint16_t> indices;
        std::int32_t format;
    };

    RecordingGDraw() {
        slots_.assign(12, nullptr);
        slots_[YOXI_GDRAW_SLOT_DRAW_MESH] = reinterpret_cast<void*>(&drawMesh);
        slots_[YOXI_GDRAW_SLOT_TEXTURE_OPEN] = reinterpret_cast<void*>(&open);
        slots_[YOXI_GDRAW_SLOT_TEXTURE_UPLOAD] = reinterpret_cast<void*>(&upload);
        slots_[YOXI_GDRAW_SLOT_TEXTURE_CLOSE] = reinterpret_cast<void*>(&close);
        self() = this;
    }
    YoxiGDraw* table() { return reinterpret_cast<YoxiGDraw*>(slots_.data()); }

    std::deque<Texture> textures;
    std::vector<Mesh> meshes;

    const Texture* textureOf(const HostTexture* host) const {
        for (const Texture& t : textures)
            if (&t.host == host) return &t;
        return nullptr;
    }

private:
    static RecordingGDraw*& self() {
        static RecordingGDraw* instance = nullptr;
        return instance;
    }
    static void drawMesh(void* state, void* buffers, void*, void*) {
        Mesh m;
        std::memcpy(&m.state, state, sizeof m.state);
        MeshBuffers b;
        std::memcpy(&b, buffers, sizeof b);
        m.vertices.assign(b.vertices, b.vertices + b.vertexCount);
        m.indices.assign(b.indices, b.indices + b.indexCount);
        m.format = b.vertexFormat;
        self()->meshes.push_back(std::move(m));
    }
    static int32_t open(HostTexture**, int32_t w, int32_t h, int32_t, int32_t,
                        TextureFillInfo* info, TextureFillExtra*) {
        RecordingGDraw& g = *self();
        g.textures.emplace_back();
        Texture& t = g.textures.back();
        t.width = w;
        t.height = h;
        t.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
        t.host.resource = &t.width;
        t.host.shaderResourceView = &t.height;
        info->pixels = t.pixels.data();
        return 1;
    }
    static void upload(TextureFillInfo*) {}
    static HostTexture* close(TextureFillInfo*, TextureFillExtra*) {
        return &self()->textures.back().host;
    }
    std::vector<void*> slots_;
};

YoxiPlayer* createFromMovie(const std::string& movie, const char* hint) {
    const std::string bytes = readFile(movie);
    EXPECT_FALSE(bytes.empty()) << movie;
    unsigned char setup[64] = {};
    std::memcpy(setup + 56, &hint, sizeof hint);
    return YoxiPlayerCreateFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                      setup);
}

struct Box {
    float left, top, right, bottom;
};
Box bounds(const RecordingGDraw::Mesh& m) {
    Box b{1e30f, 1e30f, -1e30f, -1e30f};
    for (const MeshVertex& v : m.vertices) {
        b.left = std::min(b.left, v.x);
        b.top = std::min(b.top, v.y);
        b.right = std::max(b.right, v.x);
        b.bottom = std::max(b.bottom, v.y);
    }
    return b;
}

std::string logText() { return readFile("yoxi_shim.log"); }

const std::string kMainMenu = std::string(YOXI_SOURCE_DIR) + "/examples/movies/MainMenu.swf";

// One process, one bring-up: the tests share it and run in file order (the
// first sees the scene images loaded for the first time).
RecordingGDraw gdraw;

class RmlWithRmlUi : public testing::Test {
protected:
    void SetUp() override { YoxiSetGDraw(gdraw.table()); }
    void TearDown() override { YoxiSetGDraw(nullptr); }
};

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(RmlWithRmlUi, TheMainMenuDocumentLoadsAndItsImagesBecomeTextures) {
    const std::size_t logStart = logText().size();
    YoxiPlayer* p = createFromMovie(kMainMenu, "ui/MainMenu.swf");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(shim::isRmlEnabled());
    YoxiPlayerDraw(p);
    const std::string log = logText().substr(logStart);
    EXPECT_EQ(countOf(log, "rml: initialised (RmlUi + FreeType, GDraw backend)\n"), 1u) << log;
    EXPECT_EQ(countOf(log, "rml: built document for MainMenu ("), 1u) << log;
    // RmlUi found nothing to complain about: the document parsed, the font loaded.
    EXPECT_EQ(countOf(log, "rml: "), 2u) << log;

    // Every image of the scene was loaded once through the texture records:
    // files as they are, directories by their first frame.
    const char* images[] = {"Background.png: 320x180",     "Logo.png: 480x72",
                            "PlayButton/1.png: 320x64",    "OptionsButton/1.png: 320x64",
                            "CreditsButton/1.png: 320x64", "QuitButton/1.png: 320x64",
                            "NewsButton/1.png: 200x140",   "layer10.png: 172x14"};
    for (const char* image : images)
        EXPECT_EQ(countOf(log, std::string("texture upload uiassets/scenes/MainMenu/") + image), 1u)
            << image << "\n"
            << log;
    // ... and one more: the glyphs RmlUi generates for the labels the
    // bundle's text lines give (title and footer).
    EXPECT_EQ(gdraw.textures.size(), 9u);
    YoxiPlayerDestroy(p);
}

TEST_F(RmlWithRmlUi, LabelsAndTheirImagesArriveAsMeshes) {
    YoxiPlayer* p = createFromMovie(kMainMenu, "ui/MainMenu.swf");
    ASSERT_NE(p, nullptr);
    // Labels as a game sets them, then the document made again from the tree.
    p->root->findChild(u"PlayButton")->propertyEntry(u"label") =
        shim::NodeValue::fromString(u"Play");
    shim::NodeRef quit = p->root->findChild(u"QuitButton");
    quit->propertyEntry(u"label") = shim::NodeValue::fromString(u"Quit");
    quit->alpha = 0.5;
    shim::NodeRef footer = p->root->findChild(u"Footer");
    footer->visible = false;
    footer->findChild(u"VersionLabel")->propertyEntry(u"label") =
        shim::NodeValue::fromString(u"v1.0 <hidden>");
    shim::buildPlayerDocument(p);

    const std::size_t texturesBefore = gdraw.textures.size();
    gdraw.meshes.clear();
    YoxiPlayerDraw(p);
    ASSERT_FALSE(gdraw.meshes.empty());

    const RecordingGDraw::Texture* play = nullptr;
    for (const auto& t : gdraw.textures)
        if (t.width == 320 && t.height == 64 && play == nullptr)
            play = &t;  // PlayButton/1.png comes first
    // RmlUi's glyphs arrive as textures it generates, after the scene's
    // eight images (the bundle's own labels may have made one already).
    ASSERT_GT(gdraw.textures.size(), 8u);
    (void)texturesBefore;
    // RmlUi's glyph textures are the ones no image of the scene has the size of
    // (they may come before or after the images).
    const auto isGlyphs = [](const RecordingGDraw::Texture* t) {
        if (t == nullptr) return false;
        const int sizes[][2] = {{320, 180}, {480, 72}, {320, 64}, {200, 140}, {172, 14}};
        for (const auto& s : sizes)
            if (t->width == s[0] && t->height == s[1]) return false;
        return true;
    };

    int playImage = 0, playText = 0, quitImage = 0, quitText = 0;
    for (const auto& m : gdraw.meshes) {
        EXPECT_EQ(m.format, 2);
        EXPECT_EQ(m.state.flags, 4);  // nothing in the document clips
        EXPECT_EQ(m.state.one, 1);
        ASSERT_FALSE(m.vertices.empty());
        for (std::uint16_t i : m.indices) ASSERT_LT(i, m.vertices.size());
        const Box b = bounds(m);
        // The hidden footer (its labels at y 650, under the notice at y 694)
        // shows nothing.
        EXPECT_FALSE(b.top >= 640.0f && b.top < 690.0f) << b.left << "," << b.top;
        const bool inPlay = b.left >= 479.5f && b.top >= 249.5f && b.top < 330.0f;
        const bool inQuit = b.left >= 479.5f && b.top >= 489.5f && b.top < 570.0f;
        const RecordingGDraw::Texture* t = gdraw.textureOf(m.state.texture);
        ASSERT_EQ(m.state.textured != 0, t != nullptr);
        if (t == play && inPlay) {
            ++playImage;
            EXPECT_FLOAT_EQ(b.left, 480.0f);
            EXPECT_FLOAT_EQ(b.top, 250.0f);
            EXPECT_EQ(m.vertices.size(), 4u);
            EXPECT_EQ(m.indices.size(), 6u);
        } else if (isGlyphs(t) && inPlay) {
            ++playText;
            EXPECT_FLOAT_EQ(m.state.colour[0], 1.0f);  // white text
            EXPECT_FLOAT_EQ(m.state.colour[3], 1.0f);
            // Centred in the button's 320-pixel image.
            EXPECT_NEAR((b.left + b.right) / 2, 480.0f + 160.0f, 3.0f);
            EXPECT_EQ(m.vertices.size(), 4u * 4u);  // four glyphs, one quad each
        } else if (inQuit) {
            (isGlyphs(t) ? quitText : quitImage) += 1;
            // Half opacity, premultiplied.
            EXPECT_NEAR(m.state.colour[3], 0.5f, 1.0f / 255);
            EXPECT_NEAR(m.state.colour[0], 0.5f, 1.0f / 255);
        }
    }
    EXPECT_EQ(playImage, 1);
    EXPECT_EQ(playText, 1);
    EXPECT_EQ(quitImage, 1);
    EXPECT_EQ(quitText, 1);
    YoxiPlayerDestroy(p);
}

// Labels in RmlUi's layout sit where the quad presentation puts them: an
// unstyled label centred in its node's image box, a styled one in its box on
// its side, in its colour, wrapped when it wraps.
TEST_F(RmlWithRmlUi, StyledLabelsSitInTheirBoxesInTheirColours) {
    YoxiPlayer* p = createFromMovie(kMainMenu, "ui/MainMenu.swf");
    ASSERT_NE(p, nullptr);
    const auto style = [](shim::LabelAlign align, shim::LabelColour colour, bool wrap) {
        auto s = std::make_unique<shim::LabelStyle>();
        s->hasSize = true;
        s->size = 24;
        s->hasColour = true;
        s->colour = colour;
        s->align = align;
        s->hasBox = true;
        s->boxWidth = 320;
        s->boxHeight = 64;
        s->wrap = wrap;
        return s;
    };
    struct Case {
        const char16_t* node;
        const char16_t* label;
        float colour[3];  // 0 for an unstyled label (white)
        shim::LabelAlign align;
        bool wrap;
        float boxLeft, boxTop;  // each box is 320 x 64
    } cases[] = {
        {u"PlayButton", u"Left", {1, 0, 0}, shim::LabelAlign::Left, false, 480, 250},
        {u"OptionsButton", u"Centre", {0, 1, 0}, shim::LabelAlign::Center, false, 480, 330},
        {u"CreditsButton", u"Right", {0, 0, 1}, shim::LabelAlign::Right, false, 480, 410},
        {u"NewsButton",
         u"wrapped words in a narrow box",
         {1, 1, 0},
         shim::LabelAlign::Left,
         true,
         920,
         290},
        {u"QuitButton", u"Quit", {0, 0, 0}, shim::LabelAlign::Center, false, 480, 490},
    };
    for (const Case& c : cases) {
        shim::NodeRef n = p->root->findChild(c.node);
        ASSERT_NE(n, nullptr);
        n->propertyEntry(u"label") = shim::NodeValue::fromString(c.label);
        if (c.colour[0] + c.colour[1] + c.colour[2] > 0) {
            n->labelStyle =
                style(c.align, shim::LabelColour{c.colour[0], c.colour[1], c.colour[2], 1}, c.wrap);
        }
    }
    // The news panel's box is narrower than its words.
    auto narrow =
        std::make_unique<shim::LabelStyle>(*p->root->findChild(u"NewsButton")->labelStyle);
    narrow->boxWidth = 150;
    narrow->boxHeight = 140;
    p->root->findChild(u"NewsButton")->labelStyle = std::move(narrow);
    shim::buildPlayerDocument(p);
    gdraw.meshes.clear();
    YoxiPlayerDraw(p);

    for (const Case& c : cases) {
        SCOPED_TRACE(shim::utf16ToUtf8(c.label));
        const bool wrapped = c.wrap;
        const float width = wrapped ? 150.0f : 320.0f, height = wrapped ? 140.0f : 64.0f;
        // The text meshes inside the node's box, in the label's colour.
        Box text{1e30f, 1e30f, -1e30f, -1e30f};
        int meshes = 0;
        for (const auto& m : gdraw.meshes) {
            const RecordingGDraw::Texture* t = gdraw.textureOf(m.state.texture);
            if (t == nullptr || m.vertices.size() < 8) continue;  // images are one quad
            const Box b = bounds(m);
            if (b.left < c.boxLeft - 1 || b.top < c.boxTop - 1 || b.top > c.boxTop + height)
                continue;
            if (b.left > c.boxLeft + width) continue;
            const float white = c.colour[0] + c.colour[1] + c.colour[2] == 0 ? 1.0f : 0.0f;
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(m.state.colour[ch], std::max(c.colour[ch], white), 0.01f) << ch;
            text.left = std::min(text.left, b.left);
            text.top = std::min(text.top, b.top);
            text.right = std::max(text.right, b.right);
            text.bottom = std::max(text.bottom, b.bottom);
            ++meshes;
        }
        ASSERT_GT(meshes, 0);
        EXPECT_LE(text.right, c.boxLeft + width + 1);
        EXPECT_LE(text.bottom, c.boxTop + height + 1);
        // Vertically in the middle of the box.
        EXPECT_NEAR((text.top + text.bottom) / 2, c.boxTop + height / 2, 6.0f);
        const float centre = (text.left + text.right) / 2;
        switch (c.align) {
            case shim::LabelAlign::Left: EXPECT_NEAR(text.left, c.boxLeft, 4.0f); break;
            case shim::LabelAlign::Center: EXPECT_NEAR(centre, c.boxLeft + width / 2, 4.0f); break;
            case shim::LabelAlign::Right: EXPECT_NEAR(text.right, c.boxLeft + width, 4.0f); break;
        }
        // The wrapped label takes more than two lines of 24 pixels.
        if (wrapped) {
            EXPECT_GT(text.bottom - text.top, 2 * 24.0f);
        }
    }
    YoxiPlayerDestroy(p);
}

TEST_F(RmlWithRmlUi, EveryPlayerHasAContextUntilItIsDestroyed) {
    const int before = Rml::GetNumContexts();
    YoxiPlayer* a = createFromMovie(kMainMenu, "a.swf");
    YoxiPlayer* b = createFromMovie(kMainMenu, "b.swf");
    ASSERT_EQ(Rml::GetNumContexts(), before + 2);
    EXPECT_NE(Rml::GetContext(shim::playerContextName(a)), nullptr);
    EXPECT_NE(Rml::GetContext(shim::playerContextName(b)), nullptr);
    YoxiPlayerDestroy(a);
    EXPECT_EQ(Rml::GetNumContexts(), before + 1);
    EXPECT_EQ(Rml::GetContext(shim::playerContextName(b))->GetDimensions(),
              Rml::Vector2i(1280, 720));
    YoxiPlayerDestroy(b);
    EXPECT_EQ(Rml::GetNumContexts(), before);

    // An unidentified movie has no document and draws nothing.
    YoxiPlayer* unknown = createFromMovie(std::string(YOXI_SOURCE_DIR) + "/README.md", "x.swf");
    gdraw.meshes.clear();
    YoxiPlayerDraw(unknown);
    EXPECT_TRUE(gdraw.meshes.empty());
    EXPECT_EQ(Rml::GetNumContexts(), before);
    YoxiPlayerDestroy(unknown);
}

// The face is registered under the family it is loaded as, whatever family
// the file declares (the test font calls itself "DejaVu Sans"); a file that
// cannot be read or holds no face registers nothing.
TEST_F(RmlWithRmlUi, AFaceIsRegisteredUnderTheFamilyItIsLoadedAs) {
    ASSERT_TRUE(shim::bringUpRml());
    std::ofstream("empty.ttf", std::ios::binary).flush();
    struct Case {
        std::string path;
        std::string family;
        bool loaded;
    } cases[] = {
        {YOXI_TEST_FONT, "Scene Face One", true},
        {"uiassets/font/none-here.ttf", "Scene Face Two", false},
        {"uiassets/scenes.tsv", "Scene Face Three", false},
        {"empty.ttf", "Scene Face Four", false},
    };
    Rml::FontEngineInterface* fonts = Rml::GetFontEngineInterface();
    ASSERT_NE(fonts, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(shim::rmluiEngine()->loadFontFace(c.path, c.family), c.loaded) << c.path;
        // RmlUi looks families up as its style sheets give them, in lower case.
        const Rml::FontFaceHandle face = fonts->GetFontFaceHandle(
            Rml::StringUtilities::ToLower(c.family), Rml::Style::FontStyle::Normal,
            Rml::Style::FontWeight::Normal, 18);
        EXPECT_EQ(face != 0, c.loaded) << c.path;
    }
}

// Edits find their elements in RmlUi's own tree: after changes to the tree
// the elements read back as a document written afresh describes them.
TEST_F(RmlWithRmlUi, TreeChangesReachRmlUisElements) {
    YoxiPlayer* p = createFromMovie(kMainMenu, "ui/MainMenu.swf");
    ASSERT_NE(p, nullptr);
    YoxiPlayerDraw(p);
    Rml::Context* context = Rml::GetContext(shim::playerContextName(p));
    ASSERT_NE(context, nullptr);
    Rml::ElementDocument* document = context->GetDocument(0);
    ASSERT_NE(document, nullptr);

    shim::NodeRef play = p->root->findChild(u"PlayButton");
    shim::NodeRef quit = p->root->findChild(u"QuitButton");
    shim::NodeRef footer = p->root->findChild(u"Footer");
    play->propertyEntry(u"label") = shim::NodeValue::fromString(u"Play");
    play->propertyEntry(u"__focused") = shim::NodeValue::fromBoolean(true);
    quit->visible = false;
    footer->findChild(u"VersionLabel")->propertyEntry(u"label") =
        shim::NodeValue::fromString(u"v1 <beta>");
    shim::NodeRef added = footer->findOrCreateChild(u"Added");
    added->propertyEntry(u"label") = shim::NodeValue::fromString(u"new");
    YoxiPlayerDraw(p);
    // Then the label on the play button changes again: its span is found
    // below the element.
    play->propertyEntry(u"label") = shim::NodeValue::fromString(u"Start");
    YoxiPlayerDraw(p);

    const auto indexOf = [&](const char16_t* name) {
        for (std::size_t i = 0; i < p->root->children.size(); ++i)
            if (p->root->children[i]->name == name) return static_cast<int>(i);
        return -1;
    };
    Rml::Element* playElement = document->GetChild(indexOf(u"PlayButton"));
    ASSERT_NE(playElement, nullptr);
    EXPECT_TRUE(playElement->IsClassSet("focused"));
    ASSERT_GT(playElement->GetNumChildren(), 0);
    // Its label's span sits in the box of its image.
    ASSERT_GT(playElement->GetChild(0)->GetNumChildren(), 0);
    EXPECT_EQ(playElement->GetChild(0)->GetChild(0)->GetInnerRML(), "Start");
    Rml::Element* quitElement = document->GetChild(indexOf(u"QuitButton"));
    ASSERT_NE(quitElement, nullptr);
    EXPECT_FALSE(quitElement->IsVisible());
    Rml::Element* footerElement = document->GetChild(indexOf(u"Footer"));
    ASSERT_NE(footerElement, nullptr);
    ASSERT_EQ(footerElement->GetNumChildren(), 3);
    // The version label is styled by its S line: its span sits in its box.
    EXPECT_EQ(footerElement->GetChild(0)->GetChild(0)->GetChild(0)->GetInnerRML(),
              "v1 &lt;beta&gt;");
    EXPECT_EQ(footerElement->GetChild(2)->GetChild(0)->GetInnerRML(), "new");
    YoxiPlayerDestroy(p);
}

// The style attribute is written between double quotes, so the image
// decorator's path is written between single quotes. With double quotes
// around the path RmlUi reports an XML parse error and the node is lost from
// the document; a path that itself contains a single quote keeps its node but
// not its image.
TEST_F(RmlWithRmlUi, ImagePathsAreWrittenBetweenSingleQuotes) {
    ASSERT_TRUE(shim::bringUpRml());
    Rml::Context* context = Rml::CreateContext("image_quoting", Rml::Vector2i(64, 64));
    ASSERT_NE(context, nullptr);
    struct Loaded {
        bool document = false;
        int nodes = 0;
        int decorated = 0;
    };
    const auto load = [&](const std::string& rml) {
        Loaded loaded;
        Rml::ElementDocument* document = context->LoadDocumentFromMemory(rml);
        if (document == nullptr) return loaded;
        loaded.document = true;
        Rml::ElementList nodes;
        document->GetElementsByClassName(nodes, "node");
        loaded.nodes = static_cast<int>(nodes.size());
        for (Rml::Element* node : nodes)
            loaded.decorated += node->GetLocalProperty("decorator") != nullptr;
        document->Close();
        return loaded;
    };
    const auto documentWithImage = [](const std::string& image) {
        shim::NodeRef root = shim::makeObjectNode();
        root->findOrCreateChild(u"Logo")->image = image;
        return shim::documentRml(root.get(), 64, 64);
    };

    const std::string written = documentWithImage("uiassets/scenes/MainMenu/logo.png");
    ASSERT_NE(written.find("decorator:image('uiassets/scenes/MainMenu/logo.png');"),
              std::string::npos)
        << written;
    std::string doubleQuoted = written;
    const std::size_t open = doubleQuoted.find("image('");
    doubleQuoted.replace(open, 7, "image(\"");
    doubleQuoted.replace(doubleQuoted.find("');", open), 3, "\");");

    const std::size_t logStart = logText().size();
    const Loaded single = load(written);
    EXPECT_TRUE(single.document);
    EXPECT_EQ(single.nodes, 1);
    EXPECT_EQ(single.decorated, 1);
    EXPECT_EQ(logText().size(), logStart) << logText().substr(logStart);

    const Loaded doubled = load(doubleQuoted);
    EXPECT_EQ(doubled.nodes, 0) << doubleQuoted;
    EXPECT_NE(logText().find("rml: XML parse error", logStart), std::string::npos);

    const Loaded quoteInside = load(documentWithImage("uiassets/it's.png"));
    EXPECT_EQ(quoteInside.nodes, 1);
    EXPECT_EQ(quoteInside.decorated, 0);

    Rml::RemoveContext("image_quoting");
}

}  // namespace

int main(int argc, char** argv) {
    // A game directory of its own: the example game's assets and a real
    // TrueType face copied to the scene font's path as it is, declaring a
    // family of its own (DejaVu Sans), as a deployer would copy any font.
    const testsupport::ScratchDirectory scratch("yoxi-rml");
    if (!scratch.ok()) return 1;
    std::error_code error;
    fs::copy(std::string(YOXI_SOURCE_DIR) + "/examples/uiassets", "uiassets",
             fs::copy_options::recursive, error);
    if (!error) fs::create_directories("uiassets/font", error);
    if (!error) fs::copy_file(YOXI_TEST_FONT, "uiassets/font/Galvorine.ttf", error);
    if (error) {
        std::fprintf(stderr, "game directory: %s\n", error.message().c_str());
        return 1;
    }
    setenv("YOXI_SHIM_RML", "1", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
