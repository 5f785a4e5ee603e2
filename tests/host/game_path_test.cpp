// The one rule for paths from outside: relative to the game directory, never
// above it, never a drive, UNC or device path, never a Windows device name.
#include <gtest/gtest.h>

#include <string>

#include "game_path.h"

namespace {

// Tables of paths and names are run through two functions: gamePathRefusal, which gives null for a
// path it accepts and otherwise a reason text, and isWindowsDeviceName, which judges one name. The
// first two tests cover both outcomes for whole paths, and the last checks the name rule without a
// path around it. The tests share no state, so they can run in any order.
TEST(GamePath, AcceptsRelativePathsInsideTheGameDirectory) {
    for (const char* path : {
             "uiassets/scenes/M/play.png",
             "uiassets\\scenes\\M\\play.png",
             "uiassets/scenes/M/frames",
             "./uiassets//scenes/./M/",
             "uiassets/../uiassets/x.png",  // climbs back inside
             "a/b/../../c.png",
             "console.png",  // a device name only up to the first dot
             "com10.png",
             "com0.png",
             "lpt.png",
             "auxiliary/x.png",
             "my nul.png",
             "conin.png",
             "..x/y.png",  // not "..": an ordinary name
             "caf\xC3\xA9/\xE2\x82\xAC.png",
         }) {
        SCOPED_TRACE(path);
        // Null means accepted. "a/b/../../c.png" goes two folders down and two up, so it gets back
        // to the game directory but never above it.
        EXPECT_EQ(shim::gamePathRefusal(path), nullptr);
    }
}

// The path is a std::string so that the row with an embedded NUL keeps its 12 bytes; as a C string
// it would end at "nul" and be refused as a device name instead. Where several rules could apply,
// the row fixes which reason is reported: "Z:red.png" is a drive, not a stray ':'.
TEST(GamePath, RefusesWhatLeavesTheGameDirectoryOrIsNoFile) {
    struct Case {
        std::string path;
        const char* reasonStart;
    } cases[] = {
        {"", "an empty path"},
        {"..\\outside\\red.png", "a \"..\" that leaves"},
        {"../outside/red.png", "a \"..\" that leaves"},
        {"uiassets/../../red.png", "a \"..\" that leaves"},
        {"a/./../../red.png", "a \"..\" that leaves"},
        {"Z:\\tmp\\outside\\red.png", "a drive"},
        {"z:/tmp/red.png", "a drive"},
        {"Z:red.png", "a drive"},
        {"red.png:hidden", "a ':'"},
        {"\\\\?\\Z:\\tmp\\red.png", "a UNC or device path"},
        {"\\\\?\\UNC\\server\\share\\red.png", "a UNC or device path"},
        {"\\\\.\\pipe\\x", "a UNC or device path"},
        {"\\\\server\\share\\red.png", "a UNC or device path"},
        {"//server/share/red.png", "a UNC or device path"},
        {"/tmp/red.png", "an absolute path"},
        {"\\tmp\\red.png", "an absolute path"},
        {"uiassets/scenes/M/COM1.png", "a Windows device name"},
        {"uiassets/aux.png", "a Windows device name"},
        {"uiassets/AUX", "a Windows device name"},
        {"nul", "a Windows device name"},
        {"Con/x.png", "a Windows device name"},  // as a folder too
        {"prn.tar.gz", "a Windows device name"},
        {"lpt9 .png", "a Windows device name"},  // trailing spaces before the dot
        {"NUL.", "a Windows device name"},
        {"conin$.png", "a Windows device name"},
        {"CONOUT$", "a Windows device name"},
        {"com\xC2\xB9.png", "a Windows device name"},  // COM with a superscript one
        {"lpt\xC2\xB3", "a Windows device name"},
        {"uiassets/.../x.png", "a name of only dots or spaces"},
        {"uiassets/.. /x.png", "a name of only dots or spaces"},
        {"uiassets/ /x.png", "a name of only dots or spaces"},
        {"line\nfeed.png", "a character"},
        {std::string("nul\0byte.png", 12), "a character"},
        {"what?.png", "a character"},
        {"pipe|.png", "a character"},
        {"star*.png", "a character"},
        {"<less>.png", "a character"},
        {"quote\".png", "a character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const char* reason = shim::gamePathRefusal(c.path);
        // Stops the test here on null, since the next line builds a std::string from the pointer.
        ASSERT_NE(reason, nullptr);
        // rfind from position 0 can match only at the start, so 0 means the reason begins with the
        // expected words.
        EXPECT_EQ(std::string(reason).rfind(c.reasonStart, 0), 0u) << reason;
    }
}

TEST(GamePath, DeviceNamesAnyCaseUpToTheFirstDot) {
    // Spaces before the dot don't count either: "COM3 .txt" is judged as "COM3".
    for (const char* name :
         {"CON", "con", "Prn", "aUx", "NUL", "COM1", "com9", "LPT1", "lpt5", "CONIN$", "conout$",
          "aux.png", "aux.", "Nul  ", "COM3 .txt", "lpt1.txt.bak"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(shim::isWindowsDeviceName(name));
    }
    // Near misses: a leading space counts, the digit must be 1 to 9, and the last entry ends in an
    // acute accent, not a superscript digit.
    for (const char* name : {"", "CO", "CONS", "COM", "COM0", "COM10", "LPT", "LPT0", " CON",
                             "xCON", "CON_", "AUX1", "NULL", "CONIN", "CON$", "COM\xC2\xB4"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(shim::isWindowsDeviceName(name));
    }
}

}  // namespace
