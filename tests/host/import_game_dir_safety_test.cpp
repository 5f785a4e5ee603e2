// The importer and a game directory from a stranger: it never writes through
// a link that leaves the game directory or leads to nothing (a link from
// inside to inside stays usable), never writes a name Windows cannot hold
// (device names, names alike but for case, names beyond the file system's
// limit), and an import that fails leaves the game directory as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game_dir.h"
#include "game_dir_fixture.h"
#include "game_dir_writer.h"
#include "game_path.h"
#include "swf_test_movies.h"
#include "swf_writer.h"

namespace {

namespace w = swfwriter;
namespace fs = std::filesystem;

// Every entry below `dir`: files with their bytes, folders and links marked.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = fs::relative(it->path(), dir).string();
        const fs::file_status status = fs::symlink_status(it->path());
        if (fs::is_symlink(status)) {
            out[name] = "<link to " + fs::read_symlink(it->path()).string() + ">";
        } else if (fs::is_directory(status)) {
            out[name] = "<folder>";
        } else {
            out[name] = slurp(it->path());
        }
    }
    return out;
}

// A movie of one red square placed under each of `names`, and linked as
// symbols under `symbols`.
std::string namedSquares(const std::vector<std::string>& names,
                         const std::vector<std::string>& symbols = {}) {
    w::TagList t;
    t.add(32, swftest::rectShape(1, {255, 0, 0, 255}, 0, 0, 4, 4));
    std::vector<std::pair<std::uint16_t, std::string>> linked;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const auto id = static_cast<std::uint16_t>(10 + i);
        t.add(32, swftest::rectShape(id, {0, 0, 255, 255}, 0, 0, 2, 2));
        linked.push_back({id, symbols[i]});
    }
    if (!linked.empty()) t.add(76, w::linkage(linked));
    for (std::size_t i = 0; i < names.size(); ++i) {
        swftest::place(t, 1, static_cast<std::uint16_t>(i + 1),
                       w::Matrix::translate(swftest::px(static_cast<int>(5 * i)), 0), names[i]);
    }
    t.showFrame();
    const w::Bytes bytes = w::movie(10, 200, 100, 30, 1, t, w::Compression::None);
    return std::string(bytes.begin(), bytes.end());
}

class ImportSafety : public GameDirTest {
protected:
    yoxi_import::MovieResult import(const std::string& movieName, const std::string& bytes,
                                    bool allSymbols = false) {
        const fs::path movie = root_ / movieName;
        spit(movie, bytes);
        yoxi_import::ImportOptions options;
        options.allSymbols = allSymbols;
        return yoxi_import::importMovieFile(game_.string(), movie.string(), options);
    }
};

TEST_F(ImportSafety, NeverWritesThroughALinkOutOrToNothing) {
    struct Case {
        const char* link;    // in the game directory
        const char* target;  // relative to the folder beside it, "outside"
        const char* message;
    } cases[] = {
        {"uiassets/scenes.tsv", "rows.tsv",
         "uiassets/scenes.tsv is not written: uiassets/scenes.tsv is a link to nothing"},
        {"uiassets/scenes/M.scene", "M.scene",
         "uiassets/scenes/M.scene is not written: uiassets/scenes/M.scene is a link to nothing"},
        {"uiassets/scenes", "scenes",
         "would be written outside the game directory: uiassets/scenes is a link that leads out "
         "of it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        fs::remove_all(game_);
        fs::remove_all(root_ / "outside");
        fs::create_directories(root_ / "outside");
        fs::create_directories((game_ / c.link).parent_path());
        if (std::string(c.target) == "scenes") fs::create_directories(root_ / "outside/scenes");
        fs::create_symlink(root_ / "outside" / c.target, game_ / c.link);
        const auto before = snapshot(game_);
        const yoxi_import::MovieResult r = import("M.swf", namedSquares({"Play"}));
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.line.find(c.message), std::string::npos) << r.line;
        EXPECT_EQ(snapshot(game_), before);
        EXPECT_EQ(snapshot(root_ / "outside").count("rows.tsv") +
                      snapshot(root_ / "outside").count("M.scene") +
                      snapshot(root_ / "outside").count("scenes/M.scene"),
                  0u);
    }
}

TEST_F(ImportSafety, ALinkFromInsideToInsideStaysUsable) {
    spit(game_ / "data/scenes.tsv", "# rows\n");
    fs::create_directories(game_ / "uiassets");
    fs::create_symlink(game_ / "data/scenes.tsv", game_ / "uiassets/scenes.tsv");
    const yoxi_import::MovieResult r = import("M.swf", namedSquares({"Play"}));
    ASSERT_TRUE(r.ok) << r.line;
    EXPECT_TRUE(fs::is_symlink(game_ / "uiassets/scenes.tsv"));
    EXPECT_EQ(slurp(game_ / "data/scenes.tsv").rfind("# rows\nM\t", 0), 0u);
}

// Names from the movie that Windows cannot hold as files: device names,
// names alike but for case, and long names used twice, from a movie named
// CON.swf with every symbol linked. The game directory copies to Windows
// intact, and each node keeps its own name in the bundle.
TEST_F(ImportSafety, WritesOnlyNamesWindowsCanHold) {
    const std::string longName(251, 'n');
    const std::vector<std::string> names = {"COM1", "NUL", "aux.png", "aux",    "lpt1.txt", "Foo",
                                            "foo",  "FOO", "CON",     longName, longName};
    const yoxi_import::MovieResult r = import(
        "CON.swf", namedSquares(names, {"CON", "Nul", "aux.png", "Foo", "foo", "FOO"}), true);
    ASSERT_TRUE(r.ok) << r.line;
    EXPECT_NE(r.line.find("; scene named _CON (a Windows device name)"), std::string::npos)
        << r.line;
    EXPECT_NE(r.line.find("; file named COM1 -> _COM1 (a Windows device name)"), std::string::npos)
        << r.line;
    EXPECT_NE(r.line.find("; file named foo -> foo_2 (another file name differs only by case)"),
              std::string::npos)
        << r.line;

    std::map<std::string, std::set<std::string>> folders;  // folder -> names in lower case
    for (auto it = fs::recursive_directory_iterator(game_);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        SCOPED_TRACE(fs::relative(it->path(), game_).string());
        EXPECT_FALSE(shim::isWindowsDeviceName(name));
        EXPECT_LE(name.size(), 255u);
        EXPECT_NE(name.back(), '.');
        std::string lower = name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(folders[it->path().parent_path().string()].insert(lower).second)
            << "two names alike but for case";
    }
    const std::string bundle = slurp(game_ / "uiassets/scenes/_CON.scene");
    for (const std::string& n : {std::string("COM1"), std::string("aux.png"), longName}) {
        EXPECT_NE(bundle.find("\t" + n + "\tuiassets/scenes/_CON/"), std::string::npos) << n;
    }
    EXPECT_EQ(slurp(game_ / "uiassets/scenes.tsv").rfind("_CON\t", 0), 0u);
}

// A step that fails at the end (here the import record cannot take the place
// of the folder in its way) leaves every file as it was: the images and the
// bundle written before it are taken back with the folders made for them,
// and the row is not added.
TEST_F(ImportSafety, AFailedImportLeavesTheGameDirectoryAsItWas) {
    spit(game_ / "uiassets/scenes.tsv", "# the author's rows\nOld\t1\t0\t1\t1\t1\tkept\n");
    spit(game_ / "uiassets/scenes/M/Play.png", "the author's old image");
    fs::create_directories(game_ / "uiassets/yoxi_import.tsv/in the way");
    const auto before = snapshot(game_);
    const yoxi_import::MovieResult r = import("M.swf", namedSquares({"Play", "Quit", "Menu/Deep"}));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.line.find("uiassets/yoxi_import.tsv is not written: a folder is in its place"),
              std::string::npos)
        << r.line;
    EXPECT_EQ(snapshot(game_), before);
}

// Sprites nested far deeper than any menu, each holding the one before it
// under a name: once a stack overflow (finding: 10,000 and 65,000 deep). The
// import goes down to the nesting limit and says where it stopped.
TEST_F(ImportSafety, DeepNestingIsImportedDownToTheLimit) {
    for (const int deep : {300, 10000, 65000}) {
        SCOPED_TRACE(deep);
        fs::remove_all(game_);
        fs::create_directories(game_);
        w::TagList t;
        t.add(32, swftest::rectShape(1, {255, 0, 0, 255}, 0, 0, 4, 4));
        for (int i = 0; i < deep; ++i) {
            w::TagList inner;
            swftest::place(inner, static_cast<std::uint16_t>(i + 1), 1,
                           w::Matrix::translate(swftest::px(1), 0), "s");
            inner.showFrame();
            t.add(39, w::defineSprite(static_cast<std::uint16_t>(i + 2), 1, inner));
        }
        swftest::place(t, static_cast<std::uint16_t>(deep + 1), 1, {}, "top");
        t.showFrame();
        const w::Bytes bytes = w::movie(10, 200, 100, 30, 1, t, w::Compression::Zlib);
        const yoxi_import::MovieResult r =
            import("Deep.swf", std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(r.ok) << r.line;
        EXPECT_NE(r.line.find("nested deeper than"), std::string::npos) << r.line;
        const std::string bundle = slurp(game_ / "uiassets/scenes/Deep.scene");
        EXPECT_NE(bundle.find("\nN\t255\t"), std::string::npos);
        EXPECT_EQ(bundle.find("\nN\t256\t"), std::string::npos);
    }
}

// What one run of the import tool took: its exit status, seconds and peak
// resident memory.
struct ToolRun {
    int status = -1;
    double seconds = 0;
    long peakKiB = 0;
};

ToolRun runImportTool(const std::vector<std::string>& arguments) {
    std::string command = std::string(YOXI_PEAK_MEMORY_RUN) + " " + YOXI_IMPORT_TOOL;
    for (const std::string& a : arguments) command += " '" + a + "'";
    ToolRun run;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return run;
    char line[256] = {};
    if (std::fgets(line, sizeof line, out) != nullptr) {
        std::sscanf(line, "status=%d seconds=%lf peak_kib=%ld", &run.status, &run.seconds,
                    &run.peakKiB);
    }
    pclose(out);
    return run;
}

// Replaces the character id at the start of a tag body.
w::Bytes withId(w::Bytes body, std::uint16_t id) {
    body[0] = static_cast<std::uint8_t>(id & 0xFF);
    body[1] = static_cast<std::uint8_t>(id >> 8);
    return body;
}

// The findings' movies, each a few kilobytes that once took gigabytes or
// minutes: the import finishes or refuses, within 20 s and 1.5 GB (generous:
// the measured figures are printed, a fraction of that).
TEST_F(ImportSafety, SmallMoviesCannotTakeTheImportersMemory) {
    struct Case {
        const char* name;
        std::string (*make)();
        const char* message;  // empty: imported
    } cases[] = {
        {"Bitmaps",
         [] {
             // 30 bitmaps of 4096 x 4096, each placed.
             const w::Bytes one = w::defineBitsLossless32(
                 1, 4096, 4096, w::Bytes(std::size_t{4096} * 4096 * 4, 0), true);
             w::TagList t;
             for (std::uint16_t i = 0; i < 30; ++i) {
                 t.add(36, withId(one, static_cast<std::uint16_t>(i + 1)));
             }
             t.showFrame();
             const w::Bytes b = w::movie(10, 200, 100, 30, 1, t, w::Compression::Zlib);
             return std::string(b.begin(), b.end());
         },
         "the movie's bitmaps decode to more than 384 MiB together"},
        {"Fonts",
         [] {
             // 830 fonts of 16,000 empty glyphs.
             const w::ShapeBuilder g(1);
             const w::Bytes font =
                 w::defineFont1(1, std::vector<w::GlyphDef>(16000, w::GlyphDef{g.glyph(), 0, 0}));
             w::TagList t;
             for (std::uint16_t i = 0; i < 830; ++i) {
                 t.add(10, withId(font, static_cast<std::uint16_t>(i + 1)));
             }
             t.showFrame();
             const w::Bytes b = w::movie(10, 200, 100, 30, 1, t, w::Compression::Zlib);
             return std::string(b.begin(), b.end());
         },
         "the movie's fonts hold more than 250000 glyphs together"},
        {"Wide",
         [] {
             // A named bar skewed a little (so drawn with its transform)
             // and stretched to 9000 pixels: more than the library draws.
             w::TagList t;
             t.add(32, swftest::rectShape(1, {255, 0, 0, 255}, 0, 0, 100, 2));
             swftest::place(t, 1, 1, {90, 0.0001, 0, 1, 0, 0}, "Wide");
             t.showFrame();
             const w::Bytes b = w::movie(10, 200, 100, 30, 1, t, w::Compression::Zlib);
             return std::string(b.begin(), b.end());
         },
         "pixels (uiassets/scenes/Wide/Wide.png) exceeds the 8192 pixels a side the library "
         "draws"},
        {"FarApart",
         [] {
             // An 18-frame sprite moving a 10 x 10 square 13,000 px.
             w::TagList t;
             t.add(32, swftest::rectShape(1, {255, 0, 0, 255}, 0, 0, 10, 10));
             w::TagList spin;
             for (int f = 0; f < 18; ++f) {
                 w::Place p;
                 p.character = f == 0 ? 1 : -1;
                 p.move = f != 0;
                 p.depth = 1;
                 p.matrix =
                     w::Matrix::translate(swftest::px(f * 13000 / 17), swftest::px(f * 13000 / 17));
                 spin.add(26, w::placeObject2or3(p));
                 spin.showFrame();
             }
             t.add(39, w::defineSprite(2, 18, spin));
             swftest::place(t, 2, 1, {}, "Far");
             t.showFrame();
             const w::Bytes b = w::movie(10, 200, 100, 30, 1, t, w::Compression::Zlib);
             return std::string(b.begin(), b.end());
         },
         "the 18 frames of Far lie so far apart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path movie = root_ / (std::string(c.name) + ".swf");
        spit(movie, c.make());
        const yoxi_import::MovieResult r =
            yoxi_import::importMovieFile(game_.string(), movie.string(), {});
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.line.find(c.message), std::string::npos) << r.line;
        const ToolRun run = runImportTool({game_.string(), movie.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_GE(run.seconds, 0.0);
        EXPECT_LT(run.seconds, 20.0);
        EXPECT_LT(run.peakKiB, 1536L * 1024);
        std::printf("%s: %.2f s, peak %ld MiB\n", c.name, run.seconds, run.peakKiB / 1024);
    }
    // A 1 GiB file (sparse) is refused before it is read.
    const fs::path sparse = root_ / "Sparse.swf";
    spit(sparse, "FWS");
    fs::resize_file(sparse, std::uintmax_t{1} << 30);
    const yoxi_import::MovieResult r =
        yoxi_import::importMovieFile(game_.string(), sparse.string(), {});
    EXPECT_NE(r.line.find("the file is 1024 MiB; movies larger than 64 MiB are not read"),
              std::string::npos)
        << r.line;
    const ToolRun run = runImportTool({game_.string(), sparse.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_LT(run.peakKiB, 1536L * 1024);
    std::printf("Sparse: %.2f s, peak %ld MiB\n", run.seconds, run.peakKiB / 1024);
}

}  // namespace

namespace {

// A rename failing while the files are put in place (after some replaced
// their old versions and some were new) puts everything back: the old files
// with their bytes, no new file, no folder made, no temporary left.
TEST_F(ImportSafety, AFailureWhilePuttingFilesInPlaceIsUndone) {
    spit(game_ / "uiassets/scenes.tsv", "# rows\n");
    spit(game_ / "uiassets/old.png", "old image");
    const auto before = snapshot(game_);
    for (std::size_t after = 0; after < 4; ++after) {
        SCOPED_TRACE(after);
        yoxi_import::GameDirWriter writer(game_, false);
        writer.writeText("uiassets/old.png", "new image");
        writer.writeText("uiassets/scenes.tsv", "# rows\nM\t1\t0\t1\t1\t1\t\n");
        writer.writeText("uiassets/scenes/M/deep/new.txt", "new");
        writer.writeText("uiassets/scenes/M.scene", "N\t0\t-\t-\tA\t-\t1\t0\t0\t1\t1\n");
        writer.failCommitAfterForTesting(after);
        try {
            writer.commit();
            ADD_FAILURE() << "the commit did not fail";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("the game directory is as it was"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(snapshot(game_), before);
    }
    yoxi_import::GameDirWriter writer(game_, false);
    writer.writeText("uiassets/old.png", "new image");
    writer.commit();
    EXPECT_EQ(slurp(game_ / "uiassets/old.png"), "new image");
    EXPECT_EQ(snapshot(game_).size(), before.size());  // no temporary or old copy left
}

}  // namespace
