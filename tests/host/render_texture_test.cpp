// Textures through the game's GDraw table: the creation protocol, the image
// cache with its decoding and premultiplication, and frame-file naming.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

#include "game_path.h"
#include "object_node.h"
#include "render_fixture.h"
#include "scene_images.h"
#include "test_files.h"

namespace rendertest {

// Opens with "wb", so an existing file is replaced. The ASSERT_NE returns from this helper only: a
// failed open marks the test as failed, but the caller carries on.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A file that cannot be opened yields an empty string, not an error, so callers that index into
// the result check its size first or depend on the file having just been written.
std::string readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream out;
    out << f.rdbuf();
    return out.str();
}

namespace {

using shim::TextureRecord;

TEST_F(RenderTest, PixelBlockFollowsTheProtocolAndUploadsUnchanged) {
    // 3 x 2 pixels of 4 bytes make 24 bytes, all different, so a swapped row, pixel or channel
    // would show in the comparison below. Alpha is low throughout (4 for the first pixel), so
    // premultiplying here would change the colours too: only the image file path does that.
    const std::vector<std::uint8_t> px = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                          13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    TextureRecord* r = shim::textureFromPixels(px.data(), 3, 2);
    ASSERT_NE(r->texture, nullptr);
    EXPECT_FALSE(r->failed);
    EXPECT_EQ(r->width, 3);
    EXPECT_EQ(r->height, 2);
    EXPECT_EQ(gdraw.calls, (std::vector<std::string>{"open 3x2", "upload", "close"}));
    EXPECT_TRUE(gdraw.infoWasZeroed);
    EXPECT_TRUE(gdraw.extraWasZeroed);
    EXPECT_EQ(gdraw.uploadFieldAtUpload, 0);
    EXPECT_EQ(gdraw.textures.back().pixels, px);
    // Not cached: the same pixels make a second record.
    EXPECT_NE(shim::textureFromPixels(px.data(), 3, 2), r);
}

// Each case breaks one step and lists the table calls that must still happen. A null buffer from
// open is closed without an upload. Without a close slot nothing is uploaded after open, while a
// missing upload slot only skips that step and still gives a texture.
TEST_F(RenderTest, PixelBlockFailuresMakeFailedRecords) {
    const std::uint8_t px[4] = {255, 255, 255, 255};
    // A clearedSlot of -1 leaves the table whole; 0 or more names the one slot to empty.
    struct Case {
        const char* what;
        FakeGDraw::OpenMode mode;
        bool closeNull;
        int clearedSlot;
        bool expectTexture;
        std::vector<std::string> calls;
    } cases[] = {
        {"open makes the texture itself",
         FakeGDraw::OpenMode::ReturnZeroWithTexture,
         false,
         -1,
         true,
         {"open 1x1"}},
        {"open fails", FakeGDraw::OpenMode::ReturnZeroNull, false, -1, false, {"open 1x1"}},
        {"close returns null",
         FakeGDraw::OpenMode::Buffer,
         true,
         -1,
         false,
         {"open 1x1", "upload", "close"}},
        {"open hands out no buffer",
         FakeGDraw::OpenMode::NullBuffer,
         false,
         -1,
         false,
         {"open 1x1", "close"}},
        {"no open slot",
         FakeGDraw::OpenMode::Buffer,
         false,
         YOXI_GDRAW_SLOT_TEXTURE_OPEN,
         false,
         {}},
        {"no close slot",
         FakeGDraw::OpenMode::Buffer,
         false,
         YOXI_GDRAW_SLOT_TEXTURE_CLOSE,
         false,
         {"open 1x1"}},
        {"no upload slot",
         FakeGDraw::OpenMode::Buffer,
         false,
         YOXI_GDRAW_SLOT_TEXTURE_UPLOAD,
         true,
         {"open 1x1", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table per case keeps the call list from carrying over. It replaces the fixture's
        // table in the shared state, and the slot is cleared before the table is handed over.
        FakeGDraw table;
        table.mode = c.mode;
        table.closeReturnsNull = c.closeNull;
        if (c.clearedSlot >= 0) table.clearSlot(c.clearedSlot);
        shim::shimState().gdraw = table.table();
        TextureRecord* r = shim::textureFromPixels(px, 1, 1);
        EXPECT_EQ(r->texture != nullptr, c.expectTexture);
        // The two fields must agree: a record is failed exactly when it has no texture, even if
        // open returned zero but made the texture itself.
        EXPECT_EQ(r->failed, !c.expectTexture);
        EXPECT_EQ(table.calls, c.calls);
    }
}

TEST_F(RenderTest, PixelBlockWithoutTableOrPixelsOrSizeMakesNoTexture) {
    // Only one pixel is behind this pointer, so the 20000 x 1 request has to be refused before any
    // pixel is read.
    const std::uint8_t px[4] = {};
    EXPECT_TRUE(shim::textureFromPixels(nullptr, 1, 1)->failed);
    EXPECT_TRUE(shim::textureFromPixels(px, 0, 1)->failed);
    EXPECT_TRUE(shim::textureFromPixels(px, 1, -3)->failed);
    EXPECT_TRUE(shim::textureFromPixels(px, 20000, 1)->failed);
    shim::shimState().gdraw = nullptr;
    EXPECT_TRUE(shim::textureFromPixels(px, 1, 1)->failed);
    // The calls before the table was taken away had a working one, so an empty list shows that bad
    // arguments are turned down before open.
    EXPECT_TRUE(gdraw.calls.empty());
}

TEST_F(RenderTest, ImageFileIsPremultipliedUploadedOnceAndCached) {
    writePng("semi.png", 2, 1, {200, 100, 50, 128, 10, 20, 30, 255});
    LogTail log;
    TextureRecord& r = shim::textureForPath("semi.png");
    ASSERT_NE(r.texture, nullptr);
    EXPECT_EQ(r.width, 2);
    EXPECT_EQ(r.height, 1);
    // Colour is scaled by alpha / 255 and alpha is kept: 200 * 128 / 255 is about 100.4 and gives
    // 100, 100 gives 50 and 50 gives 25. The second pixel has alpha 255 and stays as it was.
    EXPECT_EQ(gdraw.textures.back().pixels,
              (std::vector<std::uint8_t>{100, 50, 25, 128, 10, 20, 30, 255}));
    EXPECT_TRUE(log.contains("texture upload semi.png: 2x1 handle="));
    // Compares addresses: a hit returns the very same record, and the texture count staying at 1
    // shows that nothing was uploaded again.
    EXPECT_EQ(&shim::textureForPath("semi.png"), &r);
    EXPECT_EQ(gdraw.textures.size(), 1u);
    // Exact bytes: another spelling of the same file is another entry.
    EXPECT_NE(&shim::textureForPath("./semi.png"), &r);
}

// With the author's log on, each failed image says why; the default log
// keeps its one line.
TEST_F(RenderTest, AuthorLogGivesTheReasonAnImageFailed) {
    writePng("author-tiny.png", 1, 1, {1, 2, 3, 4});
    const std::string tiny = readBytes("author-tiny.png");
    std::string huge = tiny;
    const unsigned char side[4] = {0x00, 0x01, 0x86, 0xA0};  // 100000
    huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    struct Case {
        const char* path;
        std::string bytes;  // none written when empty
        const char* reason;
        bool refused;  // by a bound: the default line names it too
    };
    const Case cases[] = {
        {"author-missing.png", "", "not found", false},
        {"author-gif.png", "GIF89a" + std::string(40, '\0'), "not a PNG", false},
        {"author-huge.png", huge, "too large (100000x1, limit 8192 a side)", true},
        {"author-cut.png", tiny.substr(0, 40), "corrupt (", false},
    };
    for (const bool on : {false, true}) {
        testfiles::AuthorLogSwitch authorLog(on);
        for (const Case& c : cases) {
            // Each file is read once per process: a fresh name per round.
            const std::string path = std::string(on ? "on-" : "off-") + c.path;
            if (!c.bytes.empty()) writeBytes(path, c.bytes);
            testfiles::ProcessLogTail log;
            EXPECT_TRUE(shim::textureForPath(path).failed);
            const std::string expected = "texture load FAILED: " + path +
                                         (c.refused ? ": " + std::string(c.reason) : "") + "\n" +
                                         (on ? "author: texture " + path + ": " + c.reason : "");
            EXPECT_EQ(log.text().substr(0, expected.size()), expected) << path;
            EXPECT_EQ(log.text().find("author:") != std::string::npos, on) << path;
        }
    }
}

TEST_F(RenderTest, BadImageFilesFailOnceWithALogLineAndNeverReachTheTable) {
    // A valid PNG header whose IHDR claims 100000 x 100000 pixels.
    writePng("tiny.png", 1, 1, {1, 2, 3, 4});
    std::string huge = readBytes("tiny.png");
    // The height ends at byte 24. A shorter string would make the replacements below miss the
    // header or throw.
    ASSERT_GT(huge.size(), 24u);
    const unsigned char side[4] = {0x00, 0x01, 0x86, 0xA0};
    huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    huge.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    writeBytes("huge.png", huge);
    // 30 bytes end one byte into the IHDR checksum, so even the first chunk is incomplete.
    writeBytes("truncated.png", readBytes("tiny.png").substr(0, 30));
    writeBytes("garbage.png", std::string(64, '\x5a'));
    writeBytes("empty.png", "");

    for (const char* path :
         {"huge.png", "truncated.png", "garbage.png", "empty.png", "missing.png"}) {
        SCOPED_TRACE(path);
        LogTail log;
        TextureRecord& r = shim::textureForPath(path);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.texture, nullptr);
        EXPECT_TRUE(log.contains(std::string("texture load FAILED: ") + path));
        LogTail again;
        // The failed record is cached like a good one: the second call finds it by path and does
        // not try the file again, which is why the second log stays empty.
        EXPECT_EQ(&shim::textureForPath(path), &r);
        EXPECT_EQ(again.text(), "");  // logged once per path
    }
    EXPECT_TRUE(gdraw.calls.empty());
}

// Image paths from a bundle are opened only inside the game directory:
// others are refused with one log line, even when the file is there to read.
TEST_F(RenderTest, ImagePathsOutsideTheGameDirectoryAreRefusedOnce) {
    writePng("red.png", 1, 1, {255, 0, 0, 255});
    char cwd[4096] = {};
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here(cwd);
    const std::string up = "../" + here.substr(here.rfind('/') + 1) + "/red.png";
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {here + "/red.png", "an absolute path"},
        {up, "a \"..\" that leaves"},
        {"Z:" + here + "/red.png", "a drive"},
        {"\\\\?\\Z:" + here + "/red.png", "a UNC or device path"},
        {"uiassets/scenes/M/COM1.png", "a Windows device name"},
        {"uiassets/aux.png", "a Windows device name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogTail log;
        TextureRecord& r = shim::textureForPath(c.path);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.texture, nullptr);
        EXPECT_EQ(log.text().rfind("image refused: " + c.path + " (" + c.reason, 0), 0u)
            << log.text();
        EXPECT_EQ(log.text().find('\n'), log.text().size() - 1);  // one line
        LogTail again;
        EXPECT_EQ(&shim::textureForPath(c.path), &r);
        EXPECT_EQ(again.text(), "");
    }
    EXPECT_TRUE(gdraw.calls.empty());
    EXPECT_FALSE(shim::textureForPath("red.png").failed);  // the same file, named inside
}

TEST_F(RenderTest, ImageFailuresStayForTheProcess) {
    writePng("late.png", 1, 1, {1, 2, 3, 255});
    shim::shimState().gdraw = nullptr;
    LogTail log;
    TextureRecord& r = shim::textureForPath("late.png");
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(log.text(), "");  // no table: no log line
    // The file is good and the table is back, yet the record made without a table is returned as
    // it was. A load attempted too early is therefore not repaired by asking again.
    shim::shimState().gdraw = gdraw.table();
    EXPECT_TRUE(shim::textureForPath("late.png").failed);
    EXPECT_TRUE(gdraw.calls.empty());
}

TEST_F(RenderTest, TableFailureShowsAsNullHandleInTheUploadLine) {
    writePng("ok.png", 1, 1, {1, 2, 3, 255});
    gdraw.closeReturnsNull = true;
    LogTail log;
    EXPECT_TRUE(shim::textureForPath("ok.png").failed);
    // The upload line is written even when the table gives no texture; the zero handle is the only
    // sign of it in the log, as decoding itself succeeded.
    EXPECT_TRUE(log.contains("texture upload ok.png: 1x1 handle=0000000000000000"));
}

class NodeImagePath : public testing::Test {
protected:
    // Runs before each test, and the mkdir results are ignored because the directories may exist
    // already. Two directories carry image-like names to test the suffix rule, and "late" has
    // frame 7 only, to test where the search ends.
    void SetUp() override {
        mkdir("frames", 0755);
        mkdir(".png", 0755);
        mkdir("UPPER.PNG", 0755);
        writeBytes("frames/1.png", "x");
        writeBytes("frames/2.png", "x");
        writeBytes(".png/1.png", "x");
        writeBytes("UPPER.PNG/1.png", "x");
        mkdir("empty", 0755);
        mkdir("late", 0755);
        writeBytes("late/7.png", "x");
        writeBytes("plain", "x");
    }
};

// A name that ends in .png with something before it is returned untouched. Otherwise the current
// frame is tried, then frames from 1 up to the frame count: "frames" with frame 3 of 5 finds no
// 3.png and settles on 1.png, and "late" needs a count of at least 7.
TEST_F(NodeImagePath, NamesTheFileOrAFrameFile) {
    struct Case {
        const char* image;
        int currentFrame;
        int totalFrames;
        const char* expected;
    } cases[] = {
        {"", 1, 1, ""},
        {"pic.png", 1, 1, "pic.png"},  // a file, whether it exists or not
        {"frames", 2, 2, "frames/2.png"},
        {"frames", 3, 5, "frames/1.png"},        // frame 3 missing: first frame that exists
        {".png", 1, 1, ".png/1.png"},            // the bare suffix is a directory
        {"UPPER.PNG", 1, 1, "UPPER.PNG/1.png"},  // the suffix is case-sensitive
        {"frames", 9, -1, ""},                   // negative frame count: no search
        {"frames", 9, 0, "frames/1.png"},        // frame 1 is always tried
        {"empty", 1, 3, ""},
        {"late", 1, 6, ""},  // the search stops at the frame count
        {"late", 1, 7, "late/7.png"},
        {"late", 1, 2000000000, "late/7.png"},
        {"nowhere", 1, 3, ""},            // a missing directory holds no frames
        {"plain", 1, 3, ""},              // nor does a file
        {"nowhere/../frames", 3, 5, ""},  // the path goes through a missing directory
        {"empty/../frames", 3, 5, "empty/../frames/1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " frame " + std::to_string(c.currentFrame));
        shim::NodeRef node = shim::makeObjectNode();
        node->image = c.image;
        node->currentFrame = c.currentFrame;
        node->totalFrames = c.totalFrames;
        EXPECT_EQ(shim::resolveNodeImagePath(*node), c.expected);
    }
}

TEST_F(NodeImagePath, EnormousFrameCountOfAMissingDirectoryEndsTheSearch) {
    shim::NodeRef node = shim::makeObjectNode();
    node->image = "nowhere";
    node->currentFrame = 5;
    // The largest int, so a counter that had to step past it to end the loop would overflow.
    node->totalFrames = 2147483647;
    EXPECT_EQ(shim::resolveNodeImagePath(*node), "");  // returns at all: the probe is bounded
}

// A frame directory outside the game directory is not probed: the node
// shows no image, and the refusal is logged once however often it is drawn.
TEST_F(NodeImagePath, FrameDirectoriesOutsideTheGameDirectoryAreNotProbed) {
    char cwd[4096] = {};
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here(cwd);
    const std::string up = "../" + here.substr(here.rfind('/') + 1) + "/frames";
    for (const std::string& image : {here + "/frames", up, std::string("frames/../../x/frames"),
                                     std::string("uiassets/CON")}) {
        SCOPED_TRACE(image);
        shim::NodeRef node = shim::makeObjectNode();
        node->image = image;
        node->currentFrame = 1;
        node->totalFrames = 2;
        rendertest::LogTail log;
        for (int draw = 0; draw < 3; ++draw) {
            shim::beginImageDraw();
            EXPECT_EQ(shim::resolveNodeImagePath(*node), "");
        }
        EXPECT_EQ(log.text().rfind("image refused: " + image + " (", 0), 0u) << log.text();
        EXPECT_EQ(log.text().find('\n'), log.text().size() - 1);  // once
    }
}

// A frame path cut to 511 bytes never ends in a part of a name that reads
// as ".." above the game directory or as a device, though such a place is
// there to open (the game directory's parent; files named CON and aux on the
// host).
TEST_F(NodeImagePath, CutFramePathsNeverLeaveTheGameDirectory) {
    writeBytes("CON", "x");
    writeBytes("aux", "x");
    std::string dots;
    for (int i = 0; i < 254; ++i) dots += "./";  // 508 bytes, still at the top
    for (const std::string& image : {dots + "/..x", dots + "CONx", dots + "aux1"}) {
        SCOPED_TRACE(image.substr(508));
        ASSERT_EQ(shim::gamePathRefusal(image), nullptr);                 // the whole text is fine
        ASSERT_NE(shim::gamePathRefusal(image.substr(0, 511)), nullptr);  // its cut is not
        shim::NodeRef node = shim::makeObjectNode();
        node->image = image;
        node->currentFrame = 1;
        node->totalFrames = 1;
        EXPECT_EQ(shim::resolveNodeImagePath(*node), "");
    }
}

// Frame paths are cut to 511 bytes, so a directory text longer than that
// names the same file for every frame: its first 511 bytes. That file is
// found even though the named directory does not exist.
TEST_F(NodeImagePath, CutFramePathsAreTriedEvenWhenTheDirectoryIsMissing) {
    std::string cut;
    // Each level is 100 letters and a slash, 404 bytes after four. mkdir makes one level at a
    // time, so the outer directory has to come first.
    for (int level = 0; level < 4; ++level) {
        cut += std::string(100, static_cast<char>('a' + level));
        mkdir(cut.c_str(), 0755);
        cut += "/";
    }
    // Fills up with 107 letters to exactly 511 bytes, the longest path that survives the cut.
    cut += std::string(511 - cut.size(), 'z');
    writeBytes(cut, "x");
    shim::NodeRef node = shim::makeObjectNode();
    // Everything from "/missing" on lies past byte 511, so the paths for frames 1, 2 and 3 are all
    // cut back to the file written above.
    node->image = cut + "/missing";
    node->currentFrame = 2;
    node->totalFrames = 3;
    EXPECT_EQ(shim::resolveNodeImagePath(*node), cut);
}

// A directory text that leaves less room than a frame's name: each frame's
// path is cut, and the cut names found in the directory's one listing are
// the frames they stand for (frame 12's "12.png" cut to "12.pn"), as trying
// the cut paths one by one would find them.
TEST_F(NodeImagePath, CutFrameNamesInsideTheDirectoryAreFound) {
    std::string dir;
    for (int level = 0; level < 4; ++level) {
        dir += std::string(100, static_cast<char>('p' + level));
        mkdir(dir.c_str(), 0755);
        dir += "/";
    }
    dir += std::string(505 - dir.size(), 'd');  // room for 5 bytes after "/"
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    writeBytes(dir + "/12.pn", "x");
    writeBytes(dir + "/0.png", "x");  // frame 0: never found by the search from 1
    writeBytes(dir + "/012.p", "x");  // no frame's name starts with 0
    struct Case {
        int currentFrame;
        int totalFrames;
        const char* expectedName;  // after the directory and "/"; empty: none
    } cases[] = {
        {12, 12, "12.pn"}, {4, 20, "12.pn"}, {4, 11, ""}, {0, 5, "0.png"}, {7, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.currentFrame) + " of " +
                     std::to_string(c.totalFrames));
        shim::NodeRef node = shim::makeObjectNode();
        node->image = dir;
        node->currentFrame = c.currentFrame;
        node->totalFrames = c.totalFrames;
        const std::string expected = *c.expectedName ? dir + "/" + c.expectedName : "";
        EXPECT_EQ(shim::resolveNodeImagePath(*node), expected);
    }
}

// A directory changed less than the settling time ago, or with a time in the
// future, is listed again at each draw: files added and removed within the
// same second are seen by the next draw.
TEST_F(NodeImagePath, RecentlyChangedDirectoryIsListedAgainEachDraw) {
    ASSERT_EQ(mkdir("fresh", 0755), 0);
    shim::NodeRef node = shim::makeObjectNode();
    node->image = "fresh";
    node->currentFrame = 2;
    node->totalFrames = 3;
    struct Step {
        const char* add;
        const char* remove;
        const char* expected;
    } steps[] = {
        {nullptr, nullptr, ""},
        {"fresh/3.png", nullptr, "fresh/3.png"},
        {"fresh/2.png", nullptr, "fresh/2.png"},
        {nullptr, "fresh/2.png", "fresh/3.png"},
        {"fresh/1.png", "fresh/3.png", "fresh/1.png"},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        if (step.add != nullptr) writeBytes(step.add, "x");
        if (step.remove != nullptr) {
            ASSERT_EQ(unlink(step.remove), 0);
        }
        shim::beginImageDraw();
        EXPECT_EQ(shim::resolveNodeImagePath(*node), step.expected);
    }
}

}  // namespace
}  // namespace rendertest
