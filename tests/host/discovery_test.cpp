// Discovery of unknown movies (YOXI_SHIM_DISCOVER): a game's writes and calls
// on a movie the registry does not know come back as a bundle the library
// loads to the same tree; each movie's row skeleton is added once; with the
// switch off nothing is written and the log is the default one; an
// unwritable directory gives a log line; the records stay bounded.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "behaviour_fixture.h"
#include "discovery.h"
#include "discovery_record.h"
#include "live_players.h"
#include "player.h"
#include "player_record.h"
#include "scene_bundle.h"
#include "scene_registry.h"
#include "test_files.h"
#include "utf.h"
#include "yoxi_shim.h"

namespace {

namespace fs = std::filesystem;
using behaviourtest::boolArg;
using behaviourtest::numberArg;
using behaviourtest::utf8Arg;

// The discovery switch set for one scope, with the files of earlier tests
// of this process removed.
class DiscoverySwitch {
public:
    // The environment changes before forgetDiscoverySwitch() runs, so a reading of the switch
    // after that call finds the new value. Old files go first, which gives the scope an empty
    // start: no rows file and no bundles left by an earlier test.
    explicit DiscoverySwitch(bool on) {
        clearFiles();
        if (on) {
            setenv("YOXI_SHIM_DISCOVER", "1", 1);
        } else {
            // Unset rather than left alone: a variable inherited from the shell that started the
            // tests would otherwise reach the tests that want discovery off.
            unsetenv("YOXI_SHIM_DISCOVER");
        }
        shim::forgetDiscoverySwitch();
    }
    // Files are removed last, so a test has to destroy its players and read what they wrote while
    // the switch is still in scope. A player's bundle is written during its destruction.
    ~DiscoverySwitch() {
        unsetenv("YOXI_SHIM_DISCOVER");
        shim::forgetDiscoverySwitch();
        clearFiles();
    }
    // A copy's destructor would unset the variable and delete the files while the first object's
    // scope is still running.
    DiscoverySwitch(const DiscoverySwitch&) = delete;
    DiscoverySwitch& operator=(const DiscoverySwitch&) = delete;

    // Some tests put a directory or a link where a file belongs, or a file where the directory
    // belongs. remove_all() handles each of these, removes a link without following it, and does
    // not count a missing path as an error. A uiassets directory itself stays.
    static void clearFiles() {
        std::error_code ignored;
        fs::remove_all("uiassets/discovered.tsv", ignored);
        fs::remove_all("uiassets/discovered", ignored);
        if (fs::is_regular_file("uiassets", ignored)) fs::remove("uiassets", ignored);
    }
};

// The game's side: value paths by dotted name from the root, writes, reads
// and method calls through the exported entry points.
class ScriptedGame {
public:
    // The player is borrowed: this object has to be done with it before YoxiPlayerDestroy(). The
    // tests either end its scope first or make no further call through it.
    explicit ScriptedGame(YoxiPlayer* player) : player_(player) {}

    // Builds one path record per dotted step, each pointing at its parent, and returns the last.
    // For "menu.title" the first pass takes "menu" (dot at 4, start becomes 5), the second finds
    // no dot, takes "title" and stops. An empty string skips the loop and gives the root path.
    const YoxiValuePath* path(const std::string& dotted) {
        const YoxiValuePath* at = YoxiPlayerRootPath(player_);
        std::size_t start = 0;
        while (!dotted.empty() && start <= dotted.size()) {
            const std::size_t dot = dotted.find('.', start);
            // With no further dot the count is npos - start, a huge number that substr() clamps to
            // the end of the string, so the last step needs no case of its own.
            const std::string step = dotted.substr(start, dot - start);
            // The record is appended before it is filled, while `at` still points at the parent.
            // Appending to a deque leaves references to its elements valid; a vector could move
            // them and break the chain.
            records_.emplace_back();
            YoxiValuePathMakeNameRef(&records_.back(), at, step.c_str());
            at = &records_.back();
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        return at;
    }
    // Builds a fresh chain for each write, so records_ grows for as long as this object lives. The
    // write itself is checked here, which is why the tests don't check it again.
    void number(const std::string& node, const char* name, double value) {
        EXPECT_EQ(YoxiValueSetF64RS(path(node), nullptr, name, value), 1) << node << "." << name;
    }
    void text(const std::string& node, const char* name, const char* value) {
        EXPECT_EQ(YoxiValueSetStringUTF8RS(path(node), nullptr, name, value, -1), 1) << node;
    }
    void boolean(const std::string& node, const char* name, bool value) {
        EXPECT_EQ(YoxiValueSetBooleanRS(path(node), nullptr, name, value ? 1 : 0), 1) << node;
    }
    // Returns the status and drops the value, since the callers want to know how the library
    // answers a path. The number getter is used whatever the property holds, texts such as label
    // included.
    std::int32_t read(const std::string& node, const char* name) {
        double value = 0.0;
        return YoxiValueGetF64RS(path(node), nullptr, name, &value);
    }
    // Neither the status nor the result is checked, so a test can also call methods that nothing
    // answers. Without arguments the pointer is null and the count 0.
    void call(const std::string& node, const char* method, const std::vector<CallValue>& args) {
        CallValue result;
        YoxiPlayerCallMethodRS(
            player_, &result, path(node), YoxiPlayerCreateFastNameUTF8(player_, method, -1),
            static_cast<std::int32_t>(args.size()), args.empty() ? nullptr : args.data());
    }
    // The same as call() but with no target path; the discovered bundle lists such a call under
    // "root", as in root.SetSafeZone.
    void function(const char* name, const std::vector<CallValue>& args) {
        CallValue result;
        YoxiPlayerCallFunctionRS(player_, &result, YoxiPlayerCreateFastNameUTF8(player_, name, -1),
                                 static_cast<std::int32_t>(args.size()),
                                 args.empty() ? nullptr : args.data());
    }

private:
    YoxiPlayer* player_;
    std::deque<YoxiValuePath> records_;  // stable addresses for the chains
};

// A tree as one line per node: depth, name, x, y, scale and label.
void describe(const shim::YoxiObjectNode& node, int depth, std::string& out) {
    // Depth first, children in their stored order. The node passed in gets no line of its own, so
    // a loaded root's children stand at depth 0.
    for (const shim::NodeRef& child : node.children) {
        const shim::NodeValue* label = child->findProperty(u"label");
        // %g prints up to six significant digits, at most 13 characters for a double, so four
        // numbers with their spaces fit well within the 128 bytes. It also keeps the expected
        // texts short: 60.25 stays "60.25" and 1.0 becomes "1".
        char numbers[128];
        std::snprintf(numbers, sizeof numbers, " %g %g %g %g", child->x, child->y, child->scaleX,
                      child->scaleY);
        out += std::to_string(depth) + " " + shim::utf16ToUtf8(child->name) + numbers;
        if (label != nullptr) out += " [" + shim::utf16ToUtf8(label->string) + "]";
        out += "\n";
        describe(*child, depth + 1, out);
    }
}

// The comment lines of a bundle between a heading and the next "#" line.
std::string section(const std::string& bundle, const std::string& heading) {
    const std::size_t at = bundle.find("# " + heading);
    // A missing heading comes back as a readable text, so the comparison in the test fails and
    // shows which section was absent.
    if (at == std::string::npos) return "(no section " + heading + ")";
    // Skips the rest of the heading's first line. Where a heading runs on, its second line stays
    // in the result, as the "# =property" line does in the test of proposed M lines.
    const std::size_t start = bundle.find('\n', at) + 1;
    // A "#" directly followed by a line end closes the section; entry lines have text after their
    // "#" and do not. If none follows, the rest of the bundle is returned.
    const std::size_t end = bundle.find("#\n", start);
    return bundle.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// stat() follows links, so a link to nothing counts as absent, while a directory counts as present
// just like a file.
bool exists(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0;
}

// A round trip: the game's writes and calls build a tree, destroying the player writes it out, and
// the loader has to rebuild it from the text. The comment sections are then compared one by one,
// since the loader's tree cannot show them.
TEST(Discovery, WrittenBundleLoadsBackToTheTreeTheGameBuilt) {
    DiscoverySwitch discover(true);
    YoxiPlayer* player = YoxiPlayerCreateFromFileAndPlay("C:\\game\\movies\\PauseMenu.swf");
    ASSERT_NE(player, nullptr);
    {
        ScriptedGame game(player);
        // Nodes come into being as they are first touched, and siblings keep that order in the
        // bundle. The writes and calls here make six: menu, title, resume, quit, options and list.
        game.number("menu", "x", 40);
        game.number("menu", "y", 60.25);
        game.text("menu.title", "label", "Paused");
        game.number("menu.title", "scaleX", 1.5);
        game.number("menu.title", "scaleY", 0.5);
        game.call("menu.resume", "Init", {utf8Arg("Resume"), numberArg(1)});
        // TAB, backslash and line end all have a meaning in the bundle's text, so this label shows
        // that they are escaped on writing and restored on loading.
        game.call("menu.quit", "SetLabel", {utf8Arg("Quit\tto \\ desktop\nnow")});
        game.number("menu.quit", "y", 0.1);
        game.boolean("menu.quit", "enabled", false);
        // One call makes both options and list, though neither was written to before. The item
        // "Sound" is not a node and appears just in the list of calls.
        game.call("menu.options.list", "addNewItem", {utf8Arg("Sound")});
        game.function("SetSafeZone", {numberArg(0), numberArg(-2.5)});
        // Same target, method and argument types as the first Init, so it raises that entry's
        // count to 2 instead of adding a fifth call. The entry keeps the first values ("Resume"),
        // while the tree shows the latest label ("Resume again").
        game.call("menu.resume", "Init", {utf8Arg("Resume again"), numberArg(1)});
        // The node does not exist, so the answer is NOT_READ, and asking does not create it:
        // subtitle is absent from the tree below. On an existing node a missing property answers
        // OK instead. Both kinds are listed as paths that held nothing.
        EXPECT_EQ(game.read("menu.subtitle", "label"), YOXI_VALUE_NOT_READ);
        EXPECT_EQ(game.read("menu.title", "tooltip"), YOXI_VALUE_OK);  // undefined
        EXPECT_EQ(game.read("menu.title", "tooltip"), YOXI_VALUE_OK);
        EXPECT_EQ(game.read("menu", "x"), YOXI_VALUE_OK);  // held a value: not listed
    }
    // Opened just before the destruction, so that the lines logged at creation and during play
    // stay out of the comparison.
    testfiles::ProcessLogTail log;
    YoxiPlayerDestroy(player);
    EXPECT_EQ(log.text(),
              "player destroy: C:\\game\\movies\\PauseMenu.swf\n"
              "discover: wrote uiassets/discovered/PauseMenu.scene (6 nodes, 4 calls, 2 paths "
              "read that held nothing)\n");

    const std::string bundle = testfiles::read("uiassets/discovered/PauseMenu.scene");
    shim::NodeRef loaded = shim::makeObjectNode();
    // The loader returns the number of nodes it made, which has to match the 6 in the log line
    // above.
    EXPECT_EQ(shim::loadSceneBundleText(loaded, bundle), 6) << bundle;
    std::string tree;
    describe(*loaded, 0, tree);
    EXPECT_EQ(tree,
              "0 menu 40 60.25 1 1\n"
              "1 title 0 0 1.5 0.5 [Paused]\n"
              "1 resume 0 0 1 1 [Resume again]\n"
              "1 quit 0 0.1 1 1 [Quit\tto \\ desktop\nnow]\n"
              "1 options 0 0 1 1\n"
              "2 list 0 0 1 1\n")
        << bundle;
    EXPECT_EQ(section(bundle, "Method calls received"),
              "#   menu.resume.Init(string, number): \"Resume\", 1 (2)\n"
              "#   menu.quit.SetLabel(string): \"Quit\\tto \\\\ desktop\\nnow\" (1)\n"
              "#   menu.options.list.addNewItem(string): \"Sound\" (1)\n"
              "#   root.SetSafeZone(number, number): 0, -2.5 (1)\n")
        << bundle;
    EXPECT_EQ(section(bundle, "Paths read that held nothing"),
              "#   menu.subtitle.label (1)\n"
              "#   menu.title.tooltip (2)\n");
    // Positions, scales and labels are already in the loaded tree and are not repeated here. The
    // id comes from the second argument of Init.
    EXPECT_EQ(section(bundle, "Other values the game set"),
              "#   menu.resume: id=1\n"
              "#   menu.quit: enabled=false\n");
    // The file opens with explanatory lines, so the comparison starts at the movie's row and runs
    // to the end of the file, which also shows that no second row follows. A movie given by path
    // has size 0 and checksum 00000000.
    EXPECT_EQ(testfiles::read(shim::kDiscoveredRowsPath)
                  .substr(testfiles::read(shim::kDiscoveredRowsPath).find("\nPauseMenu") + 1),
              "PauseMenu\t0\t00000000\t1280\t720\t30\tC:\\game\\movies\\PauseMenu.swf\n");
}

// Texts the game gives (method names, names in read paths, node names) with
// line ends and TABs in them cannot add a line to the discovered bundle:
// they stand escaped in its comments, and such nodes are left out.
TEST(Discovery, TheGamesTextsCannotAddLinesToTheBundle) {
    DiscoverySwitch discover(true);
    YoxiPlayer* player = YoxiPlayerCreateFromFileAndPlay("movies/Inject.swf");
    ASSERT_NE(player, nullptr);
    // Written out raw, this would end the current line and stand as a complete node line of its
    // own, which the loader would count.
    const std::string injected = "\nN\t0\t-\t-\tInjected\t-\t1\t0\t0\t1\t1\r\n";
    {
        ScriptedGame game(player);
        game.number("menu", "x", 5);
        game.number("bad\x7F", "x", 1);  // a name with DEL: not a bundle name
        // The write succeeds and the node lives in the player's tree; it is the bundle that leaves
        // it out.
        game.number(std::string("menu.evil") + injected, "x", 1);
        game.call("menu", ("Go" + injected).c_str(), {});
        EXPECT_EQ(game.read("menu", ("gone" + injected).c_str()), YOXI_VALUE_OK);  // undefined
    }
    YoxiPlayerDestroy(player);
    const std::string bundle = testfiles::read("uiassets/discovered/Inject.scene");
    shim::NodeRef loaded = shim::makeObjectNode();
    // Just menu loads: the two nodes with unusable names are missing, and no node called Injected
    // came out of the method name or the read path.
    EXPECT_EQ(shim::loadSceneBundleText(loaded, bundle), 1) << bundle;
    // Control characters in names are written as \x and two hex digits, so TAB is \x09 and a line
    // end \x0A. Texts given as arguments use the short forms \t and \n, as the round trip test
    // shows.
    const std::string escaped =
        "\\x0AN\\x090\\x09-\\x09-\\x09Injected\\x09-\\x091\\x090\\x090"
        "\\x091\\x091\\x0D\\x0A";
    EXPECT_EQ(section(bundle, "Method calls received"), "#   menu.Go" + escaped + "() (1)\n")
        << bundle;
    EXPECT_EQ(section(bundle, "Paths read that held nothing"), "#   menu.gone" + escaped + " (1)\n")
        << bundle;
}

// For each method name that nothing answers (no built-in name, no alias),
// a commented M line the author completes, after the number of calls and
// the argument types seen.
TEST(Discovery, ProposesAnMLineForEachMethodNameNothingAnswers) {
    DiscoverySwitch discover(true);
    YoxiPlayer* player = YoxiPlayerCreateFromFileAndPlay("movies/Hud.swf");
    ASSERT_NE(player, nullptr);
    {
        ScriptedGame game(player);
        // Three calls of one name on two targets become one proposal: the count adds up across
        // targets, and each different list of argument types is named once, in the order first
        // seen.
        game.call("hud.score", "setLabelText", {utf8Arg("0")});
        game.call("hud.lives", "setLabelText", {utf8Arg("3")});
        game.call("hud.lives", "setLabelText", {numberArg(2)});
        game.call("hud.pause", "setEnabled", {boolArg(0)});
        game.call("hud.pause", "Init", {utf8Arg("Pause"), numberArg(1)});  // built in
        game.call("hud", "ShowPanel", {boolArg(1), boolArg(0)});           // built in too
        // A TAB inside a method name would split the proposed line into the wrong fields, so that
        // whole line is written with its TABs escaped.
        game.function("Go\tNow", {});
    }
    YoxiPlayerDestroy(player);
    const std::string bundle = testfiles::read("uiassets/discovered/Hud.scene");
    EXPECT_EQ(section(bundle, "Method names nothing answers"),
              "# =property and remove the \"# \" to make the game's name run it\n"
              "#   setLabelText: 3 calls, arguments (string), (number)\n"
              "# M\tsetLabelText\t?\n"
              "#   setEnabled: 1 call, arguments (boolean)\n"
              "# M\tsetEnabled\t?\n"
              "#   Go\\x09Now: 1 call, arguments ()\n"
              "# M\\x09Go\\x09Now\\x09?\n")
        << bundle;
    // Completed by the author, a proposal is an alias the loader reads.
    std::string completed = "M\tsetLabelText\tSetLabel\n";
    // For an ordinary name the proposal holds real TABs, so removing "# " and filling in the "?"
    // gives a line in the loader's own format.
    EXPECT_NE(bundle.find("# M\tsetLabelText\t?\n"), std::string::npos);
    shim::SceneBundleLoader loader(shim::makeObjectNode());
    // addLine() is given the line without its line end, hence the last character is cut off.
    loader.addLine(completed.substr(0, completed.size() - 1));
    ASSERT_EQ(loader.behaviour().methodAliases.size(), 1u);
    EXPECT_EQ(loader.behaviour().methodAliases[0].target, "SetLabel");
}

TEST(Discovery, EachMovieGetsOneRowAcrossPlayersAndRuns) {
    DiscoverySwitch discover(true);
    fs::create_directories("uiassets");
    // Rows of an earlier run: one renamed by the author (the movie "xyz"),
    // the last one without a line end.
    testfiles::write(shim::kDiscoveredRowsPath,
                     "# earlier\nRenamedByHand\t3\tEB8EBA67\t640\t480\t60\t\n"
                     "Other\t1\t00000001\t1280\t720\t30\t");

    // One player creation; rowAdded says whether it should log a new row. The steps build on each
    // other, so their order matters: a repeat counts as known because an earlier step, or the rows
    // written above, already named the movie.
    struct Step {
        const char* what;
        const char* memory;  // the movie's bytes, or null for a path
        const char* path;
        bool rowAdded;
    };
    // Movies in memory are recognised by size and checksum, which is why "xyz" matches the row
    // RenamedByHand whatever its name. Movies by path have neither, so the name taken from the
    // path decides: both paths ending in Pause.Menu.swf share one row.
    const Step steps[] = {
        {"a movie in memory", "abc", nullptr, true},
        {"the same movie again while the first player lives", "abc", nullptr, false},
        {"a movie by path", nullptr, "movies/Pause.Menu.swf", true},
        {"another path to a file of that name", nullptr, "other\\Pause.Menu.swf", false},
        {"a movie an earlier run added under another name", "xyz", nullptr, false},
        {"a movie by a path with no usable name", nullptr, "movies/.swf", true},
    };
    // The players stay alive through all the steps, so the second "abc" meets a movie whose first
    // player is still running.
    std::vector<YoxiPlayer*> players;
    for (const Step& step : steps) {
        testfiles::ProcessLogTail log;
        // The fixed size of 3 holds because each movie in memory here is a text of three
        // characters.
        players.push_back(step.memory != nullptr
                              ? YoxiPlayerCreateFromMemory(step.memory, 3, nullptr)
                              : YoxiPlayerCreateFromFileAndPlay(step.path));
        EXPECT_EQ(log.text().find("discover: row of") != std::string::npos, step.rowAdded)
            << step.what << ": " << log.text();
    }
    for (YoxiPlayer* p : players) YoxiPlayerDestroy(p);
    // The row without a line end was given one before the first new row was added; otherwise the
    // two would have run together. The earlier rows are otherwise unchanged.
    EXPECT_EQ(testfiles::read(shim::kDiscoveredRowsPath),
              "# earlier\nRenamedByHand\t3\tEB8EBA67\t640\t480\t60\t\n"
              "Other\t1\t00000001\t1280\t720\t30\t\n"
              "movie_3_352441C2\t3\t352441C2\t1280\t720\t30\t\n"
              "Pause_Menu\t0\t00000000\t1280\t720\t30\tmovies/Pause.Menu.swf\n"
              "movie_0_00000000\t0\t00000000\t1280\t720\t30\tmovies/.swf\n");
    EXPECT_TRUE(exists("uiassets/discovered/movie_3_352441C2.scene"));
    EXPECT_TRUE(exists("uiassets/discovered/Pause_Menu.scene"));
}

TEST(Discovery, RowsFileIsStartedWithItsExplanation) {
    DiscoverySwitch discover(true);
    // No play is needed: the row is added when the player is created.
    YoxiPlayerDestroy(YoxiPlayerCreateFromMemory("abc", 3, nullptr));
    const std::string rows = testfiles::read(shim::kDiscoveredRowsPath);
    EXPECT_EQ(rows.compare(0, 2, "# "), 0) << rows;
    // A count of one shows that the registry's own parser skips the explanation and reads the row.
    EXPECT_EQ(shim::parseSceneRegistry(rows).size(), 1u) << rows;
    EXPECT_NE(rows.find("\nmovie_3_352441C2\t3\t352441C2\t1280\t720\t30\t\n"), std::string::npos);
}

TEST(Discovery, SwitchedOffNothingIsRecordedOrWritten) {
    // Plays a short game; whether the player kept a discovery record.
    const auto play = [] {
        YoxiPlayer* player = YoxiPlayerCreateFromFileAndPlay("movies/Pause.swf");
        // Taken before the player is destroyed, as the pointer lives in the player.
        const bool recorded = player->discovery != nullptr;
        ScriptedGame game(player);
        game.text("menu.title", "label", "Paused");
        game.call("menu", "Unknown", {numberArg(1)});
        game.read("menu.nothing", "x");
        YoxiPlayerDestroy(player);
        return recorded;
    };
    {
        // Each half has its own scope, because a switch's destructor unsets the variable: were the
        // two to overlap, the end of one would switch off the other.
        DiscoverySwitch discover(false);
        testfiles::ProcessLogTail log;
        EXPECT_FALSE(play());
        // The whole log is compared, not searched, so an extra discovery line would fail the test.
        EXPECT_EQ(testfiles::withoutRegistryLine(log.text()),
                  "player create: UNIDENTIFIED swf size=0 hint=movies/Pause.swf\n"
                  "call movies/Pause.swf.Unknown(1 args) [unhandled]\n"
                  "player destroy: movies/Pause.swf\n");
        EXPECT_FALSE(exists("uiassets/discovered.tsv"));
        EXPECT_FALSE(exists("uiassets/discovered"));
    }
    {
        // The same game with the switch on: the check above can tell.
        DiscoverySwitch discover(true);
        EXPECT_TRUE(play());
        EXPECT_TRUE(exists("uiassets/discovered.tsv"));
        EXPECT_TRUE(exists("uiassets/discovered/Pause.scene"));
    }
}

TEST(Discovery, UnwritablePlacesGiveALogLineAndThePlayerWorks) {
    // prepare puts the obstacle in place, and lines is the log expected after the creation line.
    // The rows file is written at creation and the bundle at destruction, so their messages stand
    // on either side of "player destroy".
    struct Case {
        const char* what;
        void (*prepare)();
        std::string lines;
    };
    const Case cases[] = {
        {"a directory where the rows file goes and a file where the bundles go",
         [] {
             fs::create_directories("uiassets/discovered.tsv");
             testfiles::write("uiassets/discovered", "in the way");
         },
         "discover: cannot write uiassets/discovered.tsv (row of Pause not added)\n"
         "player destroy: movies/Pause.swf\n"
         "discover: cannot create directory uiassets/discovered "
         "(uiassets/discovered/Pause.scene not written)\n"},
        {"a directory where the bundle goes",
         [] { fs::create_directories("uiassets/discovered/Pause.scene"); },
         "discover: row of Pause added to uiassets/discovered.tsv\n"
         "player destroy: movies/Pause.swf\n"
         "discover: cannot write uiassets/discovered/Pause.scene\n"},
    };
    for (const Case& c : cases) {
        // Made anew for each case: it clears away the previous obstacle before prepare() sets up
        // the next, and the player comes after both because creating it already tries to add the
        // row.
        DiscoverySwitch discover(true);
        c.prepare();
        testfiles::ProcessLogTail log;
        YoxiPlayer* player = YoxiPlayerCreateFromFileAndPlay("movies/Pause.swf");
        ASSERT_NE(player, nullptr) << c.what;
        ScriptedGame game(player);
        game.number("menu", "x", 3);
        double x = 0;
        // The value is read back through the library to show that a failed write to disk leaves
        // the player's own tree working.
        EXPECT_EQ(YoxiValueGetF64RS(game.path("menu"), nullptr, "x", &x), YOXI_VALUE_OK);
        EXPECT_EQ(x, 3.0) << c.what;
        YoxiPlayerDestroy(player);
        EXPECT_EQ(testfiles::withoutRegistryLine(log.text()),
                  "player create: UNIDENTIFIED swf size=0 hint=movies/Pause.swf\n" + c.lines)
            << c.what;
    }
}

// A stranger's game directory may hold links: discovery writes nothing
// through one that leads out of the game directory or to nothing, and says
// why once per process. A link that stays inside is written through.
TEST(Discovery, LinksOutOfTheGameDirectoryAreNotWrittenThrough) {
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    const fs::path outside =
        fs::temp_directory_path() / ("yoxi-discovery-outside-" + std::to_string(::getpid()));
    fs::remove_all(outside);
    // The directory exists but rows.tsv is deliberately not created, so the two links below cover
    // both cases: one leads outside, the other to nothing.
    fs::create_directories(outside / "bundles");
    // One short life of a player, with its log returned: creation tries the rows file, destruction
    // tries the bundle, and the single write makes sure there is a node to save.
    auto run = [](const char* hint) {
        testfiles::ProcessLogTail log;
        YoxiPlayer* player = YoxiPlayerCreateFromFileAndPlay(hint);
        EXPECT_NE(player, nullptr);
        ScriptedGame(player).number("menu", "x", 3);
        YoxiPlayerDestroy(player);
        return testfiles::withoutRegistryLine(log.text());
    };
    {
        DiscoverySwitch discover(true);
        fs::create_directories("uiassets");
        fs::create_directory_symlink(outside / "bundles", "uiassets/discovered");
        fs::create_symlink(outside / "rows.tsv", "uiassets/discovered.tsv");  // to nothing
        // These lines are expected because no test before this one in the process makes such
        // links; a message already given would be missing here.
        EXPECT_EQ(run("movies/Pause.swf"),
                  "player create: UNIDENTIFIED swf size=0 hint=movies/Pause.swf\n"
                  "discover: nothing written to uiassets/discovered.tsv: "
                  "uiassets/discovered.tsv is a link to nothing\n"
                  "player destroy: movies/Pause.swf\n"
                  "discover: nothing written to uiassets/discovered/Pause.scene: "
                  "uiassets/discovered leads outside the game directory\n");
        // Said once: a second movie meets the same links in silence.
        EXPECT_EQ(run("movies/Options.swf"),
                  "player create: UNIDENTIFIED swf size=0 hint=movies/Options.swf\n"
                  "player destroy: movies/Options.swf\n");
        // Opening the dangling link for writing would have created its target, so the target's
        // absence shows that it was not opened that way.
        EXPECT_FALSE(fs::exists(outside / "rows.tsv"));
        EXPECT_TRUE(fs::is_empty(outside / "bundles"));
    }
    {
        DiscoverySwitch discover(true);
        fs::remove_all("inside-bundles");
        fs::create_directories("inside-bundles");
        fs::create_directories("uiassets");
        // The link is absolute but its target lies under the current directory: where the link
        // leads decides, not how it is written.
        fs::create_directory_symlink(fs::current_path() / "inside-bundles", "uiassets/discovered");
        EXPECT_EQ(run("movies/Pause.swf"),
                  "player create: UNIDENTIFIED swf size=0 hint=movies/Pause.swf\n"
                  "discover: row of Pause added to uiassets/discovered.tsv\n"
                  "player destroy: movies/Pause.swf\n"
                  "discover: wrote uiassets/discovered/Pause.scene (1 nodes, 0 calls, 0 paths "
                  "read that held nothing)\n");
        EXPECT_TRUE(fs::exists("inside-bundles/Pause.scene"));
        // clearFiles() removes the link and leaves its target, so the directory is deleted here.
        fs::remove_all("inside-bundles");
    }
    fs::remove_all(outside);
}

// Goes past each limit in turn (calls, argument and label length, read paths, nodes, depth), then
// checks both the record in memory and the text made from it.
TEST(Discovery, RecordsStayBoundedWhateverTheGameDoes) {
    DiscoverySwitch discover(true);
    YoxiPlayer* player = YoxiPlayerCreateFromMemory("loop", 4, nullptr);
    ScriptedGame game(player);
    // Methods the library handles without a log line, so that this test
    // leaves the process's log budgets to the others.
    // A call in a loop is one entry with a count.
    for (int i = 0; i < 10000; ++i) game.call("menu", "SetSafeZone", {numberArg(i)});
    // A long text is cut in the record and in the label line.
    const std::string longText(100000, 'x');
    game.call("menu", "SetLabel", {utf8Arg(longText.c_str())});
    // More different calls (here: on different targets) and paths than are kept.
    const std::size_t calls = shim::DiscoveryRecord::kMaxCalls + 50;
    for (std::size_t i = 0; i < calls; ++i) {
        game.call("menu.b" + std::to_string(i), "SetSafeZone", {});
    }
    for (std::size_t i = 0; i < shim::DiscoveryRecord::kMaxPaths + 30; ++i) {
        game.read("menu", ("missing" + std::to_string(i)).c_str());
    }
    // More nodes than a bundle takes, and a chain deeper than it nests.
    for (int i = 0; i < 2100; ++i) {
        player->root->findOrCreateChild(u"n" + shim::utf8ToUtf16(std::to_string(i)));
    }
    // menu was touched first, so it is the first child. The chain hangs below it and passes the
    // depth limit of 63.
    shim::NodeRef deep = player->root->children.front();
    for (int i = 0; i < 100; ++i) deep = deep->findOrCreateChild(u"d");

    // The record belongs to the player, so this reference is good until the YoxiPlayerDestroy() at
    // the end.
    const shim::DiscoveryRecord& record = *player->discovery;
    ASSERT_EQ(record.calls().size(), shim::DiscoveryRecord::kMaxCalls);
    EXPECT_EQ(record.calls().front().method, "SetSafeZone");
    EXPECT_EQ(record.calls().front().times, 10000u);
    // The 10000 calls had different numbers but the same types, so they share one entry, which
    // holds the value of the first.
    EXPECT_EQ(record.calls().front().arguments, "0");
    EXPECT_EQ(record.calls()[1].arguments, "\"" + std::string(79, 'x') + "...\"");
    // The loop's call, SetLabel and the first kMaxCalls - 2 others; the rest only counted.
    EXPECT_EQ(record.callsNotKept(), 52u);
    EXPECT_EQ(record.missingReads().size(), shim::DiscoveryRecord::kMaxPaths);
    EXPECT_EQ(record.readsNotKept(), 30u);

    // The text is made straight from the living player, so the test can look at it without going
    // through a file.
    const std::string text = shim::discoveredSceneText(*player);
    EXPECT_NE(
        text.find("#   ... 52 more calls not listed (at most 200 different calls are kept)\n"),
        std::string::npos);
    EXPECT_NE(
        text.find("#   ... 30 more reads not listed (at most 200 different paths are kept)\n"),
        std::string::npos);
    EXPECT_NE(text.find("# Only the first 2000 nodes are written.\n"), std::string::npos);
    EXPECT_NE(text.find("# Nodes deeper than depth 63 are not written.\n"), std::string::npos);
    shim::NodeRef loaded = shim::makeObjectNode();
    // The loader takes exactly the 2000 nodes that the note in the text promises, so the cut
    // leaves a bundle that still loads.
    EXPECT_EQ(shim::loadSceneBundleText(loaded, text), 2000);
    // A label has its own, larger limit: 4096 characters stay in the T line, against 79 in the
    // list of calls.
    EXPECT_NE(text.find("\nT\tmenu\t" + std::string(4096, 'x') + "...\n"), std::string::npos);
    EXPECT_LT(text.size(), 200000u);
    YoxiPlayerDestroy(player);
}

TEST(Discovery, CutTextKeepsWholeCharacters) {
    struct Case {
        std::string text;
        std::size_t bytes;
        std::string cut;
    };
    // The limit counts bytes of the text that is kept, and the dots come on top: 12 letters cut at
    // 10 give 13 characters. A text of exactly 10 bytes is left as it is, without dots.
    const Case cases[] = {
        {"short", 10, "short"},
        {"exactly10!", 10, "exactly10!"},
        {"abcdefghijkl", 10, "abcdefghij..."},
        // "ü" is two bytes: cutting inside it drops it whole.
        {"abcdefghi\xC3\xBCz", 10, "abcdefghi..."},
    };
    for (const Case& c : cases) EXPECT_EQ(shim::cutText(c.text, c.bytes), c.cut) << c.text;
}

TEST(Discovery, HintsAreSafeFileNames) {
    struct Case {
        const char* gameHint;
        shim::MovieSource source;
        const char* hint;
    };
    using shim::MovieSource;
    // For a file, the part after the last slash or backslash counts, without its .swf ending, and
    // characters that don't fit become "_". Windows device names such as NUL get a "_" in front,
    // but CONSOLE merely begins like one and stays. An empty result falls back to size and
    // checksum, which a movie in memory uses whatever its path.
    const Case cases[] = {
        {"movies/MainMenu.swf", MovieSource::File, "MainMenu"},
        {"C:\\Games\\UI\\Pause.Menu.swf", MovieSource::File, "Pause_Menu"},
        {"../../../etc/passwd", MovieSource::File, "passwd"},
        {"..\\..", MovieSource::File, "_"},
        {"movies/..swf", MovieSource::File, "_"},
        {"NUL.swf", MovieSource::File, "_NUL"},
        {"movies/com1.swf", MovieSource::File, "_com1"},
        {"CONSOLE.swf", MovieSource::File, "CONSOLE"},
        {"C:evil.swf", MovieSource::File, "C_evil"},
        {"tab\there\x01.swf", MovieSource::File, "tab_here_"},
        {"Men\xC3\xBC.swf", MovieSource::File, "Men_"},
        {"", MovieSource::File, "movie_0_00000000"},
        {"movies/.swf", MovieSource::File, "movie_0_00000000"},
        {"movies/MainMenu.swf", MovieSource::Memory, "movie_6000_2390A350"},
        {"", MovieSource::Memory, "movie_6000_2390A350"},
    };
    for (const Case& c : cases) {
        // A movie given by path has no bytes to measure, so both numbers are 0 and its fallback
        // name is movie_0_00000000.
        const std::uint32_t size = c.source == MovieSource::File ? 0 : 6000;
        const std::uint32_t crc = c.source == MovieSource::File ? 0 : 0x2390A350u;
        EXPECT_EQ(shim::discoveryHint(c.gameHint, c.source, size, crc), c.hint) << c.gameHint;
    }
    // Long names are cut at 64 characters, here from 200.
    EXPECT_EQ(shim::discoveryFileName(std::string(200, 'a')), std::string(64, 'a'));
}

}  // namespace
