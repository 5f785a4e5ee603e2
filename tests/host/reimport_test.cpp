// Importing a movie again into a game directory its author has worked on:
// the row found by the movie (or by the record of the last import), the
// author's name, stage and lines kept, what the movie changed taken where
// the author did not touch it, --force and --dry-run, bundles written by
// earlier versions, and text from outside that cannot add lines.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game_dir.h"
#include "game_dir_fixture.h"
#include "import_record.h"
#include "movie_identity.h"
#include "object_node.h"
#include "reimport.h"
#include "scene_bundle.h"
#include "scene_import.h"
#include "scene_registry.h"
#include "swf_movie.h"
#include "swf_test_movies.h"
#include "swf_writer.h"

namespace {

namespace w = swfwriter;
namespace fs = std::filesystem;
using swftest::place;
using swftest::px;
using swftest::rectShape;

void append(const fs::path& p, const std::string& s) { spit(p, slurp(p) + s); }

// Replaces the one occurrence of `from` (the test fails when there is none).
void edit(const fs::path& p, const std::string& from, const std::string& to) {
    std::string text = slurp(p);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << p << ":\n" << text;
    text.replace(at, from.size(), to);
    spit(p, text);
}

std::vector<shim::SceneRecord> rows(const fs::path& game) {
    return shim::parseSceneRegistry(slurp(game / "uiassets/scenes.tsv"));
}

shim::NodeRef load(const fs::path& bundle) {
    const shim::NodeRef root = shim::makeObjectNode();
    shim::loadSceneBundleText(root, slurp(bundle));
    return root;
}

std::u16string property(const shim::NodeRef& root, const std::u16string& node,
                        const std::u16string& key) {
    const shim::NodeRef n = root->findChild(node);
    if (!n) return u"(no node)";
    const shim::NodeValue* v = n->findProperty(key);
    return v == nullptr ? u"(none)" : v->string;
}

// The game directory's files and their contents.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = slurp(e.path());
    }
    return out;
}

// The main menu of the example game, as its author reworked it: row, bundle
// and image folder renamed to TitleScreen, a 1920x1080 stage, a navigation
// and a text line added at the end.
class ReimportExample : public GameDirTest {};

TEST_F(ReimportExample, RenamedByItsAuthorItKeepsNameStageAndLines) {
    const fs::path game = game_;
    fs::copy(std::string(YOXI_SOURCE_DIR) + "/examples", game, fs::copy_options::recursive);
    const fs::path scenes = game / "uiassets/scenes";
    {
        std::string registry = slurp(game / "uiassets/scenes.tsv");
        const std::size_t at = registry.find("\nMainMenu\t");
        ASSERT_NE(at, std::string::npos);
        registry.replace(at + 1, 8, "TitleScreen");
        const std::size_t stage = registry.find("\t1280\t720\t", at);
        ASSERT_NE(stage, std::string::npos);
        registry.replace(stage, 10, "\t1920\t1080\t");
        spit(game / "uiassets/scenes.tsv", registry);
    }
    fs::rename(scenes / "MainMenu.scene", scenes / "TitleScreen.scene");
    fs::rename(scenes / "MainMenu", scenes / "TitleScreen");
    std::string bundle = slurp(scenes / "TitleScreen.scene");
    for (std::size_t at; (at = bundle.find("uiassets/scenes/MainMenu/")) != std::string::npos;)
        bundle.replace(at, 25, "uiassets/scenes/TitleScreen/");
    spit(scenes / "TitleScreen.scene",
         bundle + "V\tNewsButton\tPlayButton\t-\t-\t-\nT\tLogo\tour game\n");

    // A dry run says what the import would do and leaves every file alone.
    const auto before = snapshot(game);
    yoxi_import::ImportOptions dry;
    dry.dryRun = true;
    const std::string movie = (game / "movies/MainMenu.swf").string();
    const yoxi_import::MovieResult preview = yoxi_import::importMovieFile(game, movie, dry);
    ASSERT_TRUE(preview.ok) << preview.line;
    EXPECT_EQ(snapshot(game), before);

    const yoxi_import::MovieResult r = yoxi_import::importMovieFile(game, movie, {});
    ASSERT_TRUE(r.ok) << r.line;
    EXPECT_EQ(preview.line, r.line + " (dry run)");
    EXPECT_EQ(r.line.substr(0, 13), "TitleScreen: ");
    EXPECT_NE(r.line.find("uiassets/scenes/TitleScreen.scene: kept 10 of your lines (0 changed), "
                          "0 updated, 0 added, 0 dropped; kept your stage 1920x1080"),
              std::string::npos)
        << r.line;

    int titleRows = 0;
    for (const shim::SceneRecord& row : rows(game)) {
        EXPECT_NE(row.name, "MainMenu");
        if (row.name != "TitleScreen") continue;
        ++titleRows;
        EXPECT_EQ(row.width, 1920);
        EXPECT_EQ(row.height, 1080);
        EXPECT_EQ(row.doc, "title screen with buttons and navigation links");
    }
    EXPECT_EQ(titleRows, 1);
    EXPECT_FALSE(fs::exists(scenes / "MainMenu.scene"));
    EXPECT_FALSE(fs::exists(scenes / "MainMenu"));
    EXPECT_TRUE(fs::exists(scenes / "TitleScreen/PlayButton/2.png"));
    const std::string now = slurp(scenes / "TitleScreen.scene");
    EXPECT_NE(now.find("\nV\tNewsButton\tPlayButton\t-\t-\t-\n"), std::string::npos) << now;
    EXPECT_NE(now.find("\nT\tLogo\tour game\n"), std::string::npos) << now;
    EXPECT_EQ(now.find("uiassets/scenes/MainMenu/"), std::string::npos) << now;
    const shim::NodeRef root = load(scenes / "TitleScreen.scene");
    EXPECT_EQ(property(root, u"NewsButton", u"navUp"), u"PlayButton");
    EXPECT_EQ(property(root, u"PlayButton", u"navDown"), u"OptionsButton");
    EXPECT_EQ(property(root, u"Logo", u"label"), u"our game");

    // Imported once more, nothing moves: the record now follows the renamed scene.
    const yoxi_import::MovieResult again = yoxi_import::importMovieFile(game, movie, {});
    ASSERT_TRUE(again.ok) << again.line;
    EXPECT_EQ(again.line, r.line);
    EXPECT_EQ(slurp(scenes / "TitleScreen.scene"), now);
}

// A menu of named buttons; `version` 2 is the same menu after a change:
// Play and Quit moved, Old, Gone and Box removed, New added, a larger stage.
w::Bytes menu(int version) {
    w::TagList t;
    t.add(32, rectShape(1, {200, 0, 0, 255}, 0, 0, 30, 10));
    t.add(32, rectShape(2, {0, 200, 0, 255}, 0, 0, 30, 10));
    const bool two = version == 2;
    place(t, 1, 1, w::Matrix::translate(px(two ? 20 : 10), px(10)), "Play");
    place(t, 1, 2, w::Matrix::translate(px(two ? 30 : 10), px(40)), "Quit");
    if (!two) {
        place(t, 2, 3, w::Matrix::translate(px(10), px(70)), "Old");
        place(t, 2, 4, w::Matrix::translate(px(10), px(100)), "Gone");
        place(t, 2, 5, w::Matrix::translate(px(10), px(130)), "Box");
    } else {
        place(t, 2, 6, w::Matrix::translate(px(10), px(160)), "New");
    }
    t.showFrame();
    return w::movie(10, two ? 400 : 200, two ? 300 : 150, 30, 1, t, w::Compression::Zlib);
}

class ReimportFiles : public GameDirTest {
protected:
    void SetUp() override {
        GameDirTest::SetUp();
        movie_ = (root_ / "Menu.swf").string();
        useMovie(1);
    }

    void useMovie(int version) {
        const w::Bytes bytes = menu(version);
        spit(movie_, std::string(bytes.begin(), bytes.end()));
    }
    yoxi_import::MovieResult import(bool force = false) {
        yoxi_import::ImportOptions o;
        o.force = force;
        return yoxi_import::importMovieFile(game_.string(), movie_, o);
    }
    fs::path bundle() const { return game_ / "uiassets/scenes/Menu.scene"; }
    // The node line of a node named so, or "" when there is none.
    std::string nodeLine(const std::string& name) const {
        const std::string text = slurp(bundle());
        const std::size_t at = text.find("\t" + name + "\t");
        if (at == std::string::npos) return "";
        const std::size_t start = text.rfind('\n', at) + 1;
        return text.substr(start, text.find('\n', at) - start);
    }

    std::string movie_;
};

// The movie changed after the author worked on its scene: the author's
// moved node stays moved, a node the movie moved and the author did not
// follows the movie (with the image the author gave it), and nodes the movie
// lost go only when untouched.
TEST_F(ReimportFiles, AChangedMovieKeepsTheAuthorsChanges) {
    ASSERT_TRUE(import().ok);
    edit(bundle(), "Quit.png\t1\t10\t40\t", "Quit.png\t1\t100\t40\t");  // moved by the author
    edit(bundle(), "Old.png\t1\t10\t70\t", "Old.png\t1\t15\t70\t");     // changed, then lost
    edit(bundle(), "Box.png\t1\t10\t130\t1\t1\n",                       // a child of the author's
         "Box.png\t1\t10\t130\t1\t1\nN\t1\t-\t-\tInBox\t-\t1\t0\t0\t1\t1\n");
    edit(bundle(), "uiassets/scenes/Menu/Play.png", "uiassets/mine/play.png");  // replaced image
    append(bundle(), "# the author's note\nV\tPlay\t-\tQuit\t-\t-\n");
    useMovie(2);
    const yoxi_import::MovieResult r = import();
    ASSERT_TRUE(r.ok) << r.line;
    EXPECT_NE(
        r.line.find("uiassets/scenes/Menu.scene: kept 6 of your lines (3 changed), 1 updated, "
                    "1 added, 1 dropped; kept, no longer in the movie: Old (you changed "
                    "it); kept, no longer in the movie: Box (it holds lines that stay)"),
        std::string::npos)
        << r.line;
    EXPECT_EQ(nodeLine("Quit"),
              "N\t0\t1\t-\tQuit\tuiassets/scenes/Menu/Quit.png\t1\t100\t40\t1\t1");
    // The author's image, the movie's new position.
    EXPECT_EQ(nodeLine("Play"), "N\t0\t1\t-\tPlay\tuiassets/mine/play.png\t1\t20\t10\t1\t1");
    EXPECT_EQ(nodeLine("Old"), "N\t0\t2\t-\tOld\tuiassets/scenes/Menu/Old.png\t1\t15\t70\t1\t1");
    EXPECT_EQ(nodeLine("Gone"), "");
    EXPECT_EQ(nodeLine("New"), "N\t0\t2\t-\tNew\tuiassets/scenes/Menu/New.png\t1\t10\t160\t1\t1");
    const shim::NodeRef root = load(bundle());
    ASSERT_TRUE(root->findChild(u"Box"));
    EXPECT_TRUE(root->findChild(u"Box")->findChild(u"InBox"));
    EXPECT_EQ(property(root, u"Play", u"navDown"), u"Quit");
    EXPECT_NE(slurp(bundle()).find("\n# the author's note\n"), std::string::npos);
    // One row, found through the record although the movie's identity
    // changed; the stage the author left alone follows the movie.
    const std::vector<shim::SceneRecord> registry = rows(game_);
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry[0].width, 400);
    const std::string bytes = slurp(movie_);
    EXPECT_EQ(registry[0].movieSize, bytes.size());

    // --force takes the movie's version of what the importer wrote, the
    // author's changes included; the author's own lines and stage stay.
    edit(game_ / "uiassets/scenes.tsv", "\t400\t300\t", "\t1920\t1080\t");
    const yoxi_import::MovieResult forced = import(true);
    ASSERT_TRUE(forced.ok) << forced.line;
    EXPECT_NE(forced.line.find("--force replaced 3 of your changes"), std::string::npos)
        << forced.line;
    EXPECT_EQ(nodeLine("Quit"), "N\t0\t1\t-\tQuit\tuiassets/scenes/Menu/Quit.png\t1\t30\t40\t1\t1");
    EXPECT_EQ(nodeLine("Old"), "");
    EXPECT_EQ(nodeLine("Play"), "N\t0\t1\t-\tPlay\tuiassets/scenes/Menu/Play.png\t1\t20\t10\t1\t1");
    EXPECT_TRUE(load(bundle())->findChild(u"Box"));  // it still holds the author's InBox
    EXPECT_EQ(property(load(bundle()), u"Play", u"navDown"), u"Quit");
    EXPECT_EQ(rows(game_).at(0).width, 1920);
}

// The record finds a movie's row and scene after the author renamed them,
// and a movie of another name is a scene of its own.
TEST_F(ReimportFiles, TheRecordFollowsTheMovieNotTheName) {
    ASSERT_TRUE(import().ok);
    edit(game_ / "uiassets/scenes.tsv", "Menu\t", "Title\t");
    fs::rename(bundle(), game_ / "uiassets/scenes/Title.scene");
    useMovie(2);
    const yoxi_import::MovieResult r = import();
    ASSERT_TRUE(r.ok) << r.line;
    EXPECT_EQ(r.line.substr(0, 7), "Title: ");
    EXPECT_FALSE(fs::exists(bundle()));
    ASSERT_EQ(rows(game_).size(), 1u);
    EXPECT_EQ(rows(game_)[0].name, "Title");
    EXPECT_TRUE(load(game_ / "uiassets/scenes/Title.scene")->findChild(u"New"));

    // The row renamed again, its bundle not: the lines follow the row.
    append(game_ / "uiassets/scenes/Title.scene", "V\tPlay\t-\tNew\t-\t-\n");
    edit(game_ / "uiassets/scenes.tsv", "Title\t", "Start\t");
    const yoxi_import::MovieResult carried = import();
    ASSERT_TRUE(carried.ok) << carried.line;
    EXPECT_NE(
        carried.line.find("; uiassets/scenes/Title.scene is named by no row now: its lines go "
                          "to uiassets/scenes/Start.scene"),
        std::string::npos)
        << carried.line;
    EXPECT_EQ(property(load(game_ / "uiassets/scenes/Start.scene"), u"Play", u"navDown"), u"New");
    EXPECT_TRUE(fs::exists(game_ / "uiassets/scenes/Title.scene"));
    ASSERT_EQ(rows(game_).size(), 1u);

    const std::string other = (root_ / "Other.swf").string();
    const w::Bytes bytes = menu(1);
    spit(other, std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(yoxi_import::importMovieFile(game_.string(), other, {}).ok);
    ASSERT_EQ(rows(game_).size(), 2u);
    EXPECT_EQ(rows(game_)[1].name, "Other");
    const yoxi_import::ImportRecord record =
        yoxi_import::parseImportRecord(slurp(game_ / yoxi_import::kImportRecordPath));
    ASSERT_EQ(record.entries.size(), 2u);
    EXPECT_EQ(record.entries[0].row.name, "Start");
    EXPECT_EQ(record.entries[0].movieFile, fs::weakly_canonical(movie_).string());
}

// A bundle written by an earlier version of the importer: a checksum of its
// lines, then a marker and the author's lines. They stay; lines above the
// marker changed by hand are refused unless forced; a bundle the importer
// never wrote is refused unless forced, and forced keeps its lines.
TEST_F(ReimportFiles, BundlesOfEarlierVersionsAndByHand) {
    const std::string marker =
        "# Author's lines (navigation, comments) below: kept when the movie is imported again\n";
    const swf::SwfMovie movie = [&] {
        const w::Bytes b = menu(1);
        return swf::readSwfMovie(b.data(), b.size());
    }();
    std::string body;
    for (const std::string& l : yoxi_import::importScene(movie, "Menu").bundleLines)
        body += l + "\n";
    char head[160];
    std::snprintf(
        head, sizeof head,
        "# yoxi_import checksum %08lX (Menu.swf; edits are kept: re-import with --force "
        "to replace)\n",
        crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    const std::string authors = "V\tPlay\t-\tQuit\t-\t-\n# mine\n";
    spit(bundle(), head + body + marker + authors);
    useMovie(2);
    yoxi_import::MovieResult r = import();
    ASSERT_TRUE(r.ok) << r.line;
    EXPECT_NE(r.line.find("kept 2 of your lines (0 changed), 2 updated, 1 added, 3 dropped"),
              std::string::npos)
        << r.line;
    std::string text = slurp(bundle());
    EXPECT_EQ(text.substr(text.size() - authors.size()), authors);
    EXPECT_EQ(text.find(marker), std::string::npos);
    EXPECT_EQ(nodeLine("Play"), "N\t0\t1\t-\tPlay\tuiassets/scenes/Menu/Play.png\t1\t20\t10\t1\t1");

    // Imported by the earlier version, then the row and its bundle renamed
    // and the movie changed: without a record, the bundle's first line names
    // the movie file; one row, the author's lines kept.
    fs::remove(game_ / yoxi_import::kImportRecordPath);
    fs::remove(bundle());
    spit(game_ / "uiassets/scenes/Title.scene", head + body + marker + authors);
    useMovie(1);
    {
        const std::string v1 = slurp(movie_);
        const std::uint32_t crc =
            shim::movieCrc32(v1.data(), static_cast<std::uint32_t>(v1.size()));
        char row[96];
        std::snprintf(row, sizeof row, "Title\t%zu\t%08X\t1920\t1080\t30\tmine\n", v1.size(),
                      static_cast<unsigned>(crc));
        spit(game_ / "uiassets/scenes.tsv", row);
    }
    useMovie(2);
    r = import();
    ASSERT_TRUE(r.ok) << r.line;
    EXPECT_EQ(r.line.substr(0, 7), "Title: ");
    ASSERT_EQ(rows(game_).size(), 1u);
    EXPECT_EQ(rows(game_)[0].width, 1920);
    text = slurp(game_ / "uiassets/scenes/Title.scene");
    EXPECT_EQ(text.substr(text.size() - authors.size()), authors);
    EXPECT_FALSE(fs::exists(bundle()));
    fs::rename(game_ / "uiassets/scenes/Title.scene", bundle());
    edit(game_ / "uiassets/scenes.tsv", "Title\t", "Menu\t");

    // Changed above the marker by hand.
    std::string edited = head + body + marker + authors;
    edited.replace(edited.find("\tQuit\t"), 6, "\tQuat\t");
    spit(bundle(), edited);
    r = import();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, "error: " + movie_ +
                          ": uiassets/scenes/Menu.scene was edited by hand; --force replaces it");
    EXPECT_EQ(slurp(bundle()), edited);
    ASSERT_TRUE(import(true).ok);
    text = slurp(bundle());
    EXPECT_EQ(text.substr(text.size() - authors.size()), authors);
    EXPECT_EQ(nodeLine("Quat"), "");
    EXPECT_EQ(nodeLine("Quit"), "N\t0\t1\t-\tQuit\tuiassets/scenes/Menu/Quit.png\t1\t30\t40\t1\t1");

    // Written by this version, its record lost.
    fs::remove(game_ / yoxi_import::kImportRecordPath);
    r = import();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.line.find("uiassets/scenes/Menu.scene has no entry in uiassets/yoxi_import.tsv, "
                          "which tells your changes from the importer's lines; --force"),
              std::string::npos)
        << r.line;

    // Written by hand.
    const std::string hand = "N\t0\t-\t-\tPlay\t-\t1\t5\t5\t2\t2\nV\tPlay\t-\t-\t-\t-\n";
    spit(bundle(), hand);
    r = import();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.line.find("uiassets/scenes/Menu.scene was not written by yoxi_import; --force"),
              std::string::npos)
        << r.line;
    EXPECT_EQ(slurp(bundle()), hand);
    ASSERT_TRUE(import(true).ok);
    EXPECT_EQ(nodeLine("Play"), "N\t0\t1\t-\tPlay\tuiassets/scenes/Menu/Play.png\t1\t20\t10\t1\t1");
    EXPECT_NE(slurp(bundle()).find("\nV\tPlay\t-\t-\t-\t-\n"), std::string::npos);
    EXPECT_NE(nodeLine("New"), "");
}

// A movie file whose name holds a line feed and a whole node line, and a
// TAB: through the tool, the name can neither start a line nor add a field
// in the bundle, the registry or the record.
TEST_F(ReimportFiles, AMovieFileNameCannotAddLines) {
    const std::string evil =
        (root_ / "Menu\nN\t0\t-\t-\tEvil\t-\t1\t0\t0\t1\t1\nV\tPlay\tEvil\t-\t-\t-\n.swf").string();
    fs::rename(movie_, evil);
    const std::string out = (root_ / "out.txt").string();
    const std::string command = std::string(YOXI_IMPORT_TOOL) + " '" + game_.string() + "' '" +
                                evil + "' > '" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(out);
    ASSERT_EQ(rows(game_).size(), 1u);
    const std::string scene = rows(game_)[0].name;
    EXPECT_EQ(scene.find_first_of("\t\n"), std::string::npos);
    const fs::path file = game_ / "uiassets/scenes" / (scene + ".scene");
    const std::vector<std::string> lines = yoxi_import::splitLines(slurp(file));
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].compare(0, 2, "N\t") == 0) << i << ": " << lines[i];
    }
    EXPECT_EQ(lines[0].find('\t'), std::string::npos) << lines[0];
    const shim::NodeRef root = load(file);
    EXPECT_EQ(root->children.size(), 5u);
    EXPECT_FALSE(root->findChild(u"Evil"));
    EXPECT_EQ(property(root, u"Play", u"navUp"), u"(none)");
    const yoxi_import::ImportRecord record =
        yoxi_import::parseImportRecord(slurp(game_ / yoxi_import::kImportRecordPath));
    ASSERT_EQ(record.entries.size(), 1u);
    EXPECT_EQ(record.entries[0].movieFile, evil);
    EXPECT_EQ(record.entries[0].bundleLines.size(), 5u);
}

// Real movies imported twice: the second import finds every line as the
// first wrote it (keys that are the same from one import to the next, for
// repeated names and unnamed runs too) and changes no byte of the bundle.
TEST_F(ReimportFiles, RealMoviesImportedAgainChangeNothing) {
    const char* env = std::getenv("YOXI_TEST_MOVIES_DIR");
    const fs::path dir = env != nullptr && env[0] != '\0' ? fs::path(env) : YOXI_TEST_MOVIES_DIR;
    std::vector<std::string> movies;
    // movieFilesOf takes a name that is no folder for a movie file itself.
    if (fs::is_directory(dir)) {
        for (const std::string& m : yoxi_import::movieFilesOf(dir.string())) movies.push_back(m);
    }
    if (movies.empty()) GTEST_SKIP() << "no real test movies in " << dir;
    for (const std::string& movie : movies) {
        SCOPED_TRACE(movie);
        const yoxi_import::MovieResult first = yoxi_import::importMovieFile(game_, movie, {});
        ASSERT_TRUE(first.ok) << first.line;
        const auto before = snapshot(game_);
        const yoxi_import::MovieResult again = yoxi_import::importMovieFile(game_, movie, {});
        ASSERT_TRUE(again.ok) << again.line;
        EXPECT_NE(again.line.find(": kept 0 of your lines (0 changed), 0 updated, 0 added, 0 "
                                  "dropped"),
                  std::string::npos)
            << again.line;
        EXPECT_EQ(snapshot(game_), before);
    }
}

// Which entry of the record is a movie's: by its identity, else by its file,
// else by its file name when the recorded file is gone (the movie moved), but
// never one of two of that name, nor one whose file is still there.
TEST(Reimport, TheRecordFindsAMovieByIdentityOrFile) {
    yoxi_import::ImportRecord record;
    auto entry = [](const std::string& file, std::uint32_t size, std::uint32_t crc) {
        yoxi_import::ImportEntry e;
        e.movieFile = file;
        e.movieSize = size;
        e.movieCrc = crc;
        e.row.name = file;
        return e;
    };
    record.entries = {entry("movies/Menu.swf", 10, 0xA), entry("movies/Intro.swf", 20, 0xB),
                      entry("a/Twice.swf", 30, 0xC), entry("b/Twice.swf", 40, 0xD)};
    // Through the text of the file, as the importer reads it.
    record = yoxi_import::parseImportRecord(yoxi_import::formatImportRecord(record));
    ASSERT_EQ(record.entries.size(), 4u);
    const auto gone = [](const std::string&) { return false; };
    const auto there = [](const std::string&) { return true; };
    struct Case {
        std::uint32_t size, crc;
        const char* file;
        bool movedAway;
        const char* want;  // the entry's movie file, or "" for none
    };
    const Case cases[] = {
        {20, 0xB, "elsewhere/Other.swf", false, "movies/Intro.swf"},
        {99, 0x1, "movies/Menu.swf", false, "movies/Menu.swf"},
        {99, 0x1, "/moved/Menu.swf", true, "movies/Menu.swf"},
        {99, 0x1, "/moved/Menu.swf", false, ""},
        {99, 0x1, "c/Twice.swf", true, ""},
        {99, 0x1, "movies/New.swf", true, ""},
    };
    for (const Case& c : cases) {
        const yoxi_import::ImportEntry* e = record.find(
            c.size, c.crc, c.file, c.movedAway ? std::function(gone) : std::function(there));
        EXPECT_EQ(e == nullptr ? "" : e->movieFile, c.want) << c.file;
    }
}

// The merge alone, on small bundles: where the movie's new lines go, and
// what the author removed or claimed.
TEST(Reimport, MergePlacesNewLinesAndHonoursRemovals) {
    struct Case {
        const char* what;
        std::vector<std::string> base, current, fresh, want;
    };
    const std::string a = "N\t0\t-\t-\tA\t-\t1\t0\t0\t1\t1", b = "N\t0\t-\t-\tB\t-\t1\t0\t0\t1\t1",
                      c = "N\t0\t-\t-\tC\t-\t1\t0\t0\t1\t1",
                      a1 = "N\t1\t-\t-\tA1\t-\t1\t0\t0\t1\t1",
                      mine = "N\t1\t-\t-\tMine\t-\t1\t0\t0\t1\t1", v = "V\tA\tB\t-\t-\t-";
    const std::string bMoved = "N\t0\t-\t-\tB\t-\t1\t9\t9\t1\t1";
    const std::vector<Case> cases = {
        {"a new node after its predecessor, not inside the author's child",
         {a, c},
         {a, mine, c},
         {a, b, c},
         {a, mine, b, c}},
        {"a new child right after its parent", {a}, {a, mine}, {a, a1}, {a, a1, mine}},
        {"a new first node before everything", {b}, {v, b}, {a, b}, {a, v, b}},
        {"the author removed B: it stays removed", {a, b}, {a}, {a, bMoved}, {a}},
        {"the author's own line for a node the movie now has stands for it",
         {a},
         {a, bMoved},
         {a, b},
         {a, bMoved}},
        {"lines of equal key keep their order", {a, a}, {a, a, v}, {a, a, a}, {a, a, a, v}},
    };
    for (const Case& k : cases) {
        const yoxi_import::MergedBundle m =
            yoxi_import::mergeBundle(k.base, k.current, k.fresh, false);
        EXPECT_EQ(m.lines, k.want) << k.what;
    }
}

// Random small bundles from a few names, depths and kinds: a merge keeps
// every line that is the author's alone, and merging its result again with
// the record it leaves changes nothing (so a second import never undoes or
// repeats the first).
TEST(Reimport, MergingTwiceChangesNothingAndKeepsTheAuthorsLines) {
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    auto line = [&]() -> std::string {
        const std::string name = std::string(1, static_cast<char>('A' + next(4)));
        switch (next(5)) {
            case 0: return "V\t" + name + "\tB\t-\t-\t-";
            case 1: return "T\t" + name + "\ttext " + std::to_string(next(3));
            case 2: return "# note " + std::to_string(next(3));
            default:
                return "N\t" + std::to_string(next(3)) + "\t-\t-\t" + (next(4) == 0 ? "-" : name) +
                       "\tuiassets/scenes/M/" + name + ".png\t1\t" + std::to_string(next(3)) +
                       "\t0\t1\t1";
        }
    };
    auto bundle = [&] {
        std::vector<std::string> lines(next(7));
        for (std::string& l : lines) l = line();
        return lines;
    };
    // Nesting as the importer writes it: each node at most one level below
    // the node before it.
    auto wellNested = [](const std::vector<std::string>& lines) {
        int last = -1;
        for (const std::string& l : lines) {
            if (l.compare(0, 2, "N\t") != 0) continue;
            const int depth = l[2] - '0';
            if (depth > last + 1) return false;
            last = depth;
        }
        return true;
    };
    int round = 0;
    for (int tried = 0; round < 3000 && tried < 100000; ++tried) {
        const std::vector<std::string> base = bundle(), fresh = bundle();
        std::vector<std::string> current = base;
        for (int edits = static_cast<int>(next(4)); edits-- > 0;) {
            if (next(2) == 0 || current.empty()) {
                current.insert(
                    current.begin() + next(static_cast<std::uint32_t>(current.size()) + 1), line());
            } else {
                current[next(static_cast<std::uint32_t>(current.size()))] = line();
            }
        }
        if (!wellNested(base) || !wellNested(fresh) || !wellNested(current)) continue;
        ++round;
        const yoxi_import::MergedBundle once =
            yoxi_import::mergeBundle(base, current, fresh, false);
        for (const std::string& l : current) {
            if (std::count(base.begin(), base.end(), l) == 0 &&
                std::count(fresh.begin(), fresh.end(), l) == 0 && l.compare(0, 2, "N\t") != 0) {
                EXPECT_NE(std::count(once.lines.begin(), once.lines.end(), l), 0) << l;
            }
        }
        const yoxi_import::MergedBundle twice =
            yoxi_import::mergeBundle(once.record, once.lines, fresh, false);
        auto dump = [](const std::vector<std::string>& v) {
            std::string o;
            for (const std::string& l : v) o += "  " + l + "\n";
            return o;
        };
        EXPECT_EQ(twice.lines, once.lines) << "round " << round << "\nbase\n"
                                           << dump(base) << "current\n"
                                           << dump(current) << "fresh\n"
                                           << dump(fresh) << "record\n"
                                           << dump(once.record);
        EXPECT_EQ(twice.updated + twice.added + twice.dropped, 0) << "round " << round;
        if (HasFailure()) break;
    }
    EXPECT_EQ(round, 3000);  // the generator gives enough well-nested bundles
}

// The folder of the images: moved by the author as most node images show,
// not by one image replaced with one of the same file name elsewhere.
TEST(Reimport, TheImageFolderFollowsTheAuthor) {
    const std::string old = "uiassets/scenes/M/";
    auto node = [](const std::string& name, const std::string& image) {
        return "N\t0\t-\t-\t" + name + "\t" + image + "\t1\t0\t0\t1\t1";
    };
    const std::vector<std::string> base = {node("A", old + "a.png"), node("B", old + "b"),
                                           node("-", old + "layer1.png")};
    EXPECT_EQ(yoxi_import::currentImageFolder(base, base, old), old);
    EXPECT_EQ(yoxi_import::currentImageFolder(
                  base,
                  {node("A", "uiassets/scenes/T/a.png"), node("B", "uiassets/scenes/T/b"),
                   node("-", "uiassets/scenes/T/layer1.png")},
                  old),
              "uiassets/scenes/T/");
    EXPECT_EQ(yoxi_import::currentImageFolder(
                  base, {node("A", "mine/a.png"), node("B", old + "b"), base[2]}, old),
              old);
    EXPECT_EQ(yoxi_import::withImageFolder(base, old, "x/")[1], node("B", "x/b"));
}

}  // namespace
