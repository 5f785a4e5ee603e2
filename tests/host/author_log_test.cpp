// The author's log (YOXI_SHIM_AUTHOR_LOG): with the switch off the log is the
// default log line for line; with it on, each explained line is followed by
// its "author: " line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "live_players.h"
#include "player.h"
#include "player_record.h"
#include "scene_bundle.h"
#include "test_files.h"

namespace {

struct Case {
    const char* what;
    std::function<void()> act;
    std::string defaultLines;
    // Held as a full text rather than as a suffix, because an author's line can fall between two
    // default lines, as in the first case.
    std::string authorLines;  // the default lines with the author's lines in place
};

TEST(AuthorLog, ExplainsUnknownMoviesAndMissingBundlesOnlyWhenSwitchedOn) {
    const Case cases[] = {
        {"an unknown movie gives its CRC and a row to paste",
         [] {
             // The CRC expected below is the CRC-32 of the three bytes "abc". The suggested row
             // takes its name from the hint without directory and extension.
             YoxiPlayer* p = shim::createPlayer("abc", 3, "movies/PauseMenu.swf");
             shim::destroyLivePlayer(p);
         },
         "player create: UNIDENTIFIED swf size=3 hint=movies/PauseMenu.swf\n"
         "player destroy: movies/PauseMenu.swf\n",
         "player create: UNIDENTIFIED swf size=3 hint=movies/PauseMenu.swf\n"
         "author: movie crc=352441C2 size=3; registry row: "
         "PauseMenu\t3\t352441C2\t1280\t720\t30\tmovies/PauseMenu.swf\n"
         "player destroy: movies/PauseMenu.swf\n"},
        {"a hint that makes no scene name",
         [] {
             // With no bytes, size and CRC are both zero. The row falls back to NewScene and
             // leaves its last column empty, while the player lines still show the hint as given,
             // tab included.
             YoxiPlayer* p = shim::createPlayer(nullptr, 0, "#x\t.swf");
             shim::destroyLivePlayer(p);
         },
         "player create: UNIDENTIFIED swf size=0 hint=#x\t.swf\nplayer destroy: #x\t.swf\n",
         "player create: UNIDENTIFIED swf size=0 hint=#x\t.swf\n"
         "author: movie crc=00000000 size=0; registry row: NewScene\t0\t00000000\t1280\t720\t30\t\n"
         "player destroy: #x\t.swf\n"},
        {"a missing bundle gives the path tried",
         [] {
             shim::NodeRef root = shim::makeObjectNode();
             shim::loadSceneBundle("Nowhere", root);
         },
         "bundle missing: Nowhere\n",
         "bundle missing: Nowhere\nauthor: bundle path tried: uiassets/scenes/Nowhere.scene\n"},
    };
    for (const Case& c : cases) {
        // Each act runs once per setting, so it must clean up after itself: a player left alive
        // would miss its destroy line. The whole text is compared, so an extra line fails as
        // surely as a missing one.
        for (const bool on : {false, true}) {
            testfiles::AuthorLogSwitch authorLog(on);
            testfiles::ProcessLogTail log;
            c.act();
            EXPECT_EQ(testfiles::withoutRegistryLine(log.text()),
                      on ? c.authorLines : c.defaultLines)
                << c.what << (on ? " (on)" : " (off)");
        }
    }
}

}  // namespace
