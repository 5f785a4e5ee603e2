// Scene identification and bundles through the real DLL: the registry and
// bundles are CR LF files in the working directory (not the DLL's directory),
// read byte for byte (a 0x1A byte, the end of a file to the C runtime's text
// mode, loses nothing after it), and numbers are read the same way under a
// German process locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "win_test_support.h"

namespace {

// The game directory of this process: written before the first player exists.
class SceneFiles : public testing::Environment {
public:
    void SetUp() override {
        const std::wstring dir = wintest::scratchDir();
        CreateDirectoryW((dir + L"uiassets").c_str(), nullptr);
        CreateDirectoryW((dir + L"uiassets\\scenes").c_str(), nullptr);
        wintest::writeFileBytes(dir + L"uiassets\\scenes.tsv",
                                "# name\tsize\tcrc\twidth\theight\tfps\tdoc\r\n"
                                "Menu\t9\tcbf43926\t800\t600\t29.97\tmenu doc\r\n"
                                "Shadowed\t9\tCBF43926\t1\t1\t1\tnever reached\r\n"
                                "CrCr\t5\tcbf53a1c\t320\t200\t30\ttwo CRs\r\r\n"
                                "\r\n"
                                "Ghost\t3\t0x352441C2\t640\t480\t24\tno bundle\r\n"
                                "Nameless\t4\t0\r\n"
                                "\t0\t0\r\n"
                                "Sub\t6\t4B8E39EF\t640\t360\t25\tdoc with \x1A inside\r\n"
                                "AfterSub\t7\t312A6AA6\t320\t240\t20\tthe row after it\r\n");
        wintest::writeFileBytes(dir + L"uiassets\\scenes\\Menu.scene",
                                "N\t0\t-\t-\tPlay\tuiassets/scenes/Menu/play\t2\t10\t20\t1\t1\r\n"
                                "N\t1\t-\t-\tLabel\t-\t1\t0\t0\t1\t1\r\n"
                                "# comment\r\n"
                                "N\t0\t-\t-\tQuit\t-\t2\t10\t80\t1,5\t1.5\r\n"
                                "V\tPlay\t-\tQuit\t-\t-\r\n");
        // Lines that end in CR CR LF: only the CR right before the LF goes.
        wintest::writeFileBytes(dir + L"uiassets\\scenes\\CrCr.scene",
                                "N\t0\t-\t-\tA\t-\t1\t0\t0\t1\t1\r\r\n"
                                "N\t0\t-\t-\tB\t-\t1\t50\t0\t1\t1\r\n"
                                "V\tA\t-\t-\t-\tB\r\r\n"
                                "V\tB\t-\t-\tA\t-\r\n");
        // A 0x1A byte in a label's text: the lines after it still count.
        wintest::writeFileBytes(dir + L"uiassets\\scenes\\AfterSub.scene",
                                "N\t0\t-\t-\tA\t-\t1\t0\t0\t1\t1\r\n"
                                "T\tA\tbefore\x1A"
                                "after\r\n"
                                "N\t0\t-\t-\tB\t-\t1\t0\t50\t1\t1\r\n"
                                "V\tA\t-\tB\t-\t-\r\n");
        // A game may switch the process locale; the data files must not care.
        germanLocale = std::setlocale(LC_ALL, "German") != nullptr;
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
    static bool germanLocale;
};
bool SceneFiles::germanLocale = false;

const testing::Environment* const kSceneFiles = testing::AddGlobalTestEnvironment(new SceneFiles);

bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const auto& l : lines) {
        if (l == wanted) return true;
    }
    return false;
}

int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

YoxiPlayer* create(const void* movie, uint32_t size, const char* hint = "hint.swf") {
    unsigned char setup[64] = {};
    std::memcpy(setup + 56, &hint, sizeof hint);
    return YOXI_ENTRY(YoxiPlayerCreateFromMemory)(movie, size, setup);
}

// Runs first (file order): sees the registry being read.
TEST(SceneThroughDll, IdentifiesAMovieAndLoadsItsBundle) {
    wintest::LogTail log;
    YoxiPlayer* p = create("123456789", 9);
    ASSERT_NE(p, nullptr);
    const auto lines = log.lines();
    EXPECT_TRUE(hasLine(lines, "scene_registry: 8 scenes registered"));
    EXPECT_TRUE(hasLine(lines, "player create: scene=Menu (800x600 @30) doc=menu doc"));
    EXPECT_TRUE(hasLine(lines, "bundle loaded: Menu (3 nodes)"));
    EXPECT_TRUE(SceneFiles::germanLocale) << "the German locale was not available";

    const PlayerProperties* props = YOXI_ENTRY(YoxiPlayerProperties)(p);
    EXPECT_EQ(props->stageWidth, 800);
    EXPECT_EQ(props->stageHeight, 600);
    EXPECT_EQ(props->frameRate, 29.97f);  // read with a full stop under a German locale
    EXPECT_EQ(props->movieFrameRate, 29.97f);
    YOXI_ENTRY(YoxiPlayerDestroy)(p);
}

TEST(SceneThroughDll, RegistryIsReadOncePerProcess) {
    // Rows added now are not seen: the file was read at the first creation.
    wintest::writeFileBytes(wintest::scratchDir() + L"uiassets\\scenes.tsv",
                            "Late\t3\t352441C2\r\n");
    wintest::LogTail log;
    YoxiPlayer* a = create("abc", 3);
    YoxiPlayer* b = create("123456789", 9);
    const auto lines = log.lines();
    EXPECT_EQ(countPrefix(lines, "scene_registry:"), 0);
    EXPECT_TRUE(hasLine(lines, "player create: scene=Ghost (640x480 @24) doc=no bundle"));
    EXPECT_TRUE(hasLine(lines, "bundle missing: Ghost"));
    EXPECT_TRUE(hasLine(lines, "bundle loaded: Menu (3 nodes)"));  // each player reads its bundle
    YOXI_ENTRY(YoxiPlayerDestroy)(a);
    YOXI_ENTRY(YoxiPlayerDestroy)(b);
}

TEST(SceneThroughDll, UnknownMoviesAndEmptyNames) {
    wintest::LogTail log;
    YoxiPlayer* unknown = create("12345678X", 9, "other.swf");
    YoxiPlayer* wrongSize = create("123456789", 8, "short.swf");
    // No movie bytes: CRC 0, so the size decides (the row with an empty name).
    YoxiPlayer* fromFile = YOXI_ENTRY(YoxiPlayerCreateFromFileAndPlay)("movies/x.swf");
    YoxiPlayer* sizeFour = YOXI_ENTRY(YoxiPlayerCreateFromMemory)(nullptr, 4, nullptr);
    const auto lines = log.lines();
    EXPECT_TRUE(hasLine(lines, "player create: UNIDENTIFIED swf size=9 hint=other.swf"));
    EXPECT_TRUE(hasLine(lines, "player create: UNIDENTIFIED swf size=8 hint=short.swf"));
    EXPECT_TRUE(hasLine(lines, "player create: scene= (0x0 @0) doc="));
    EXPECT_TRUE(hasLine(lines, "player create: scene=Nameless (0x0 @0) doc="));
    EXPECT_TRUE(hasLine(lines, "bundle missing: Nameless"));
    EXPECT_EQ(countPrefix(lines, "bundle "), 1);  // nothing tried for the empty name
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerProperties)(unknown)->stageWidth, 1280);
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerProperties)(fromFile)->stageWidth, 0);
    for (YoxiPlayer* p : {unknown, wrongSize, fromFile, sizeFour}) YOXI_ENTRY(YoxiPlayerDestroy)(p);
}

// Exactly one carriage return before a line feed is dropped, in the registry
// and in a bundle: a line that ends in CR CR LF keeps one CR.
TEST(SceneThroughDll, OneCarriageReturnIsDroppedBeforeEachLineFeed) {
    wintest::LogTail log;
    YoxiPlayer* p = create("12345", 5);
    ASSERT_NE(p, nullptr);
    const auto lines = log.lines();
    EXPECT_TRUE(hasLine(lines, "player create: scene=CrCr (320x200 @30) doc=two CRs\r"))
        << log.bytes();
    EXPECT_TRUE(hasLine(lines, "bundle loaded: CrCr (2 nodes)")) << log.bytes();
    const auto link = [&](const char* node, const char* property) {
        YoxiValuePath path;
        YOXI_ENTRY(YoxiValuePathMakeNameRef)(&path, YOXI_ENTRY(YoxiPlayerRootPath)(p), node);
        char buffer[16] = {};
        int32_t length = -1;
        if (YOXI_ENTRY(YoxiValueGetStringUTF8RS)(&path, nullptr, property, sizeof buffer, buffer,
                                                 &length) != 0)
            return std::string("<none>");
        return std::string(buffer, static_cast<std::size_t>(length));
    };
    EXPECT_EQ(link("A", "navRight"), "B\r");
    EXPECT_EQ(link("B", "navLeft"), "A");
    YOXI_ENTRY(YoxiPlayerDestroy)(p);
}

std::string stringValue(YoxiPlayer* p, const char* node, const char* property) {
    YoxiValuePath path;
    YOXI_ENTRY(YoxiValuePathMakeNameRef)(&path, YOXI_ENTRY(YoxiPlayerRootPath)(p), node);
    char buffer[64] = {};
    int32_t length = -1;
    if (YOXI_ENTRY(YoxiValueGetStringUTF8RS)(&path, nullptr, property, sizeof buffer, buffer,
                                             &length) != 0)
        return "<none>";
    return std::string(buffer, static_cast<std::size_t>(length));
}

// The byte 0x1A in a registry row's doc and in a label's text: the row after
// it is registered, and the bundle's lines after it are loaded.
TEST(SceneThroughDll, NothingIsLostAfterA1AByte) {
    wintest::LogTail log;
    YoxiPlayer* sub = create("abcdef", 6);
    YoxiPlayer* after = create("abcdefg", 7);
    const auto lines = log.lines();
    EXPECT_TRUE(hasLine(lines, "player create: scene=Sub (640x360 @25) doc=doc with \x1A inside"))
        << log.bytes();
    EXPECT_TRUE(hasLine(lines, "player create: scene=AfterSub (320x240 @20) doc=the row after it"))
        << log.bytes();
    EXPECT_TRUE(hasLine(lines, "bundle loaded: AfterSub (2 nodes)")) << log.bytes();
    EXPECT_EQ(stringValue(after, "A", "label"),
              "before\x1A"
              "after");
    EXPECT_EQ(stringValue(after, "A", "navDown"), "B");
    YOXI_ENTRY(YoxiPlayerDestroy)(sub);
    YOXI_ENTRY(YoxiPlayerDestroy)(after);
}

TEST(LibraryThroughDll, HandsOutIdsAndLogsTheUrl) {
    auto create8 = YOXI_ENTRY(YoxiLibraryCreateFromMemory);
    auto create16 = YOXI_ENTRY(YoxiLibraryCreateFromMemoryUTF16);
    auto destroy = YOXI_ENTRY(YoxiLibraryDestroy);
    wintest::LogTail log;
    EXPECT_EQ(create8("fonts.swf", nullptr, 0), 1);
    EXPECT_EQ(create8(nullptr), 2);
    EXPECT_EQ(create16(u"gl\u00E4ser.swf", 1, 2), 3);
    destroy(2);
    destroy(2);    // already gone
    destroy(999);  // never made
    EXPECT_EQ(create16(nullptr), 4);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "YoxiLibraryCreateFromMemory url=fonts.swf -> 1");
    EXPECT_EQ(lines[1], "YoxiLibraryCreateFromMemory url=(null) -> 2");
    EXPECT_EQ(lines[2], "YoxiLibraryCreateFromMemory url=gl\xC3\xA4ser.swf -> 3");
    EXPECT_EQ(lines[3], "YoxiLibraryCreateFromMemory url= -> 4");
}

}  // namespace
