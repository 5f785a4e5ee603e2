// yoxi_scene_check's checks: a table of game directories, each with one
// authoring mistake made on a clean game, and the exact findings for it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "movie_identity.h"
#include "png_writer.h"
#include "scene_check.h"
#include "test_files.h"
#include "text_encoding.h"
#include "utf.h"

namespace {

using Files = std::map<std::string, std::string>;

const char kBundle[] =
    "N\t0\t-\t-\tBackground\tuiassets/scenes/Menu/bg.png\t1\t0\t0\t4\t4\n"
    "N\t0\t-\t-\tPlay\tuiassets/scenes/Menu/play\t2\t480\t250\t1\t1\n"
    "N\t0\t-\t-\tQuit\tuiassets/scenes/Menu/play\t2\t480\t330\t1\t1\n"
    "N\t0\t-\t-\tFooter\t-\t1\t40\t650\t1\t1\n"
    "N\t1\t-\t-\tVersion\t-\t1\t0\t0\t1\t1\n"
    "V\tPlay\tQuit\tQuit\t-\t-\n";

// Encodes a 2x2 image through a scratch file in the working directory on the first call, then
// returns a copy of the cached bytes, so a case can damage its own PNG without touching the
// others.
std::string pngBytes() {
    static const std::string bytes = [] {
        const std::vector<std::uint8_t> rgba(2 * 2 * 4, 0x80);
        pngwriter::writePng("fixture.png", 2, 2, rgba);
        return testfiles::read("fixture.png");
    }();
    return bytes;
}

// Byte i is i * 31 + 7 modulo 256 (7, 38, 69, ...), so separate calls give equal movies and the
// registry row matches the file. The 5000 bytes are more than the 4096 that movieCrc32 hashes.
std::string movieBytes() {
    std::string movie(5000, '\0');
    for (std::size_t i = 0; i < movie.size(); ++i) movie[i] = static_cast<char>(i * 31 + 7);
    return movie;
}

// The row ends in a line feed, so it can be appended to a registry as a whole line. The size and
// CRC come from the given movie, the other columns are fixed. The buffer holds 127 characters and
// snprintf cuts off the rest, so names must stay short.
std::string registryRow(const std::string& name, const std::string& movie) {
    char row[128];
    std::snprintf(row, sizeof row, "%s\t%u\t%08X\t1280\t720\t30\tmenu\n", name.c_str(),
                  static_cast<unsigned>(movie.size()),
                  static_cast<unsigned>(
                      shim::movieCrc32(movie.data(), static_cast<std::uint32_t>(movie.size()))));
    return row;
}

Files cleanGame() {
    return {
        {"uiassets/scenes.tsv",
         "# name\tsize\tcrc32\twidth\theight\tfps\tdoc\n" + registryRow("Menu", movieBytes())},
        {"movies/Menu.swf", movieBytes()},
        {"uiassets/scenes/Menu.scene", kBundle},
        {"uiassets/scenes/Menu/bg.png", pngBytes()},
        {"uiassets/scenes/Menu/play/1.png", pngBytes()},
        {"uiassets/scenes/Menu/play/2.png", pngBytes()},
    };
}

// Creates each directory before a slash, outermost first: "game0/movies/Menu.swf" makes "game0"
// and "game0/movies" but nothing for the file name. The result of mkdir is ignored because files
// share parents that already exist by then.
void makeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0777);
}

// Changes the first occurrence only, so a search string must be long enough to pick out its line.
// When the text is absent the assertion fails the test and leaves this function, but the caller
// carries on with the unchanged text.
void replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Reads through unsigned char, since a plain char of 0x80 or more could be sign-extended and spoil
// the higher bytes. The caller must leave four readable bytes at the offset: 00 00 00 0D gives 13.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// Overwrites four bytes in place, highest first, so the chunk offsets stay put: 20000 is 0x4E20
// and is stored as 00 00 4E 20.
void putBigEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// The PNG chunk CRC: CRC-32 over the chunk's type and data.
std::uint32_t chunkCrc(const std::string& png, std::size_t chunk) {
    // The offset is that of the chunk's length field. The type starts 4 bytes later and the length
    // counts data alone, hence length + 4: IHDR with 13 data bytes hashes 17. movieCrc32 stops
    // after 4096 bytes, so this is a chunk CRC only for small chunks like the fixture's.
    const std::uint32_t length = bigEndian32(png, chunk);
    return shim::movieCrc32(png.data() + chunk + 4, length + 4);
}

// Eight upper-case digits with leading zeros, the form in which the findings print a CRC.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

// The writer's files: signature (8 bytes), IHDR at byte 8 (25 bytes), IDAT at 33.
constexpr std::size_t kIhdr = 8;
// IHDR takes 4 length, 4 type, 13 data and 4 CRC bytes, so the next chunk starts at 8 + 25 = 33.
// The broken-CRC case also has this 33 in its expected text.
constexpr std::size_t kIdat = 33;

// One row of the table: make edits a fresh clean game, and expected is called afterwards to build
// the full list of findings in order. It is a function so that a row can compute CRCs for its
// text. The mistake doubles as the failure message.
struct Case {
    const char* mistake;
    std::function<void(Files&)> make;
    // The findings, paths relative to the game directory.
    std::function<std::vector<std::string>()> expected;
};

std::vector<std::string> findingsFor(const std::string& directory, const Files& files) {
    for (const auto& file : files) {
        makeDirectories(directory + "/" + file.first);
        testfiles::write(directory + "/" + file.first, file.second);
    }
    authoring::CheckOptions options;
    options.gameDirectory = directory;
    std::vector<std::string> out;
    for (const authoring::Finding& f : authoring::checkGame(options))
        out.push_back(authoring::formatFinding(f));
    return out;
}

const std::string kBundleFile = "uiassets/scenes/Menu.scene";
const std::string kRegistryFile = "uiassets/scenes.tsv";

TEST(SceneCheck, ReportsEachMistakeAtItsLine) {
    const std::string adler = [] {
        // The clean PNG's IDAT CRC, and the CRC after its last data byte flips.
        std::string png = pngBytes();
        const std::size_t last = kIdat + 8 + bigEndian32(png, kIdat) - 1;
        const std::uint32_t stored = bigEndian32(png, last + 1);
        png[last] = static_cast<char>(png[last] ^ 0x55);
        return hex(stored) + ", computed " + hex(chunkCrc(png, kIdat));
    }();
    const Case cases[] = {
        {"a clean game", [](Files&) {}, [] { return std::vector<std::string>{}; }},
        {"a node line missing a field",
         [](Files& f) {
             replace(f[kBundleFile], "Footer\t-\t1\t40\t650\t1\t1", "Footer\t-\t1\t40\t650\t1");
         },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:4: warning: the node line has 10 of its 11 fields "
                 "(the missing ones read as empty text or 0)",
                 "uiassets/scenes/Menu.scene:4: warning: scaleY is 0: the node is invisible"};
         }},
        {"an empty scale field",
         [](Files& f) {
             replace(f[kBundleFile], "Footer\t-\t1\t40\t650\t1\t1", "Footer\t-\t1\t40\t650\t\t1");
         },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:4: warning: scaleX '' is not a number (read as 0)",
                 "uiassets/scenes/Menu.scene:4: warning: scaleX is 0: the node is invisible"};
         }},
        {"a scale of 0 and a number that does not parse",
         [](Files& f) {
             replace(f[kBundleFile], "Footer\t-\t1\t40\t650\t1\t1", "Footer\t-\t1\t4o\t650\t1\t0");
         },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:4: warning: x '4o' is not a number (read as 4)",
                 "uiassets/scenes/Menu.scene:4: warning: scaleY is 0: the node is invisible"};
         }},
        {"a frame directory that does not exist",
         [](Files& f) {
             replace(f[kBundleFile], "Menu/play\t2\t480\t250", "Menu/paly\t2\t480\t250");
         },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:2: error: frame directory "
                 "'uiassets/scenes/Menu/paly' "
                 "not found"};
         }},
        {"a frame count larger than the frames present",
         [](Files& f) {
             replace(f[kBundleFile], "Menu/play\t2\t480\t250", "Menu/play\t3\t480\t250");
         },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:2: warning: frame count 3 is larger than the frames "
                 "in 'uiassets/scenes/Menu/play' (missing: 3.png)"};
         }},
        {"an image that is missing", [](Files& f) { f.erase("uiassets/scenes/Menu/bg.png"); },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:1: error: image 'uiassets/scenes/Menu/bg.png' not "
                 "found"};
         }},
        {"a navigation line naming no node, and a link naming no control",
         [](Files& f) { replace(f[kBundleFile], "V\tPlay\tQuit", "V\tPaly\tQiut"); },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:6: error: navigation line names no node 'Paly'",
                 "uiassets/scenes/Menu.scene:6: warning: up link 'Qiut' names no control: the "
                 "nearest control in that direction is used"};
         }},
        {"a navigation line placed before its node",
         [](Files& f) { f[kBundleFile] = "V\tPlay\tQuit\tQuit\t-\t-\n" + f[kBundleFile]; },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:1: error: navigation line comes before the node "
                 "line "
                 "of 'Play' (line 3) and has no effect: put navigation lines at the end"};
         }},
        {"a navigation line naming a nested node",
         [](Files& f) { replace(f[kBundleFile], "V\tPlay\tQuit", "V\tVersion\tQuit"); },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:6: error: navigation line names 'Version', a nested "
                 "node (line 5): only depth-0 controls take links"};
         }},
        {"a depth that skips a level",
         [](Files& f) { replace(f[kBundleFile], "N\t1\t-\t-\tVersion", "N\t2\t-\t-\tVersion"); },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:5: error: depth 2 after depth 0 skips a level: the "
                 "node becomes a control on the stage"};
         }},
        {"two siblings of the same name",
         [](Files& f) {
             replace(f[kBundleFile], "V\tPlay", "N\t1\t-\t-\tVersion\t-\t1\t0\t20\t1\t1\nV\tPlay");
         },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:6: warning: a sibling named 'Version' comes first "
                 "(line 5): the game and the navigation find only that one"};
         }},
        {"a line of no kind", [](Files& f) { f[kBundleFile] += "Node\t0\t-\t-\tLate\n"; },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:7: warning: the line kind 'Node' is not known (the "
                 "line is ignored)"};
         }},
        {"text lines naming no node or without a text",
         [](Files& f) {
             f[kBundleFile] += "T\tFooter.Version\tv1.0\nT\tFooter.Versoin\tv1.0\nT\tPlay\n";
             f[kBundleFile] = "T\tPlay\tToo early\n" + f[kBundleFile];
         },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:1: error: text line names no node 'Play' read "
                 "before it: put text lines after the node lines",
                 "uiassets/scenes/Menu.scene:9: error: text line names no node "
                 "'Footer.Versoin' read before it: put text lines after the node lines",
                 "uiassets/scenes/Menu.scene:10: warning: the text line has no TAB between its "
                 "path and its text (the line is ignored)"};
         }},
        {"a byte-order mark at the start of scenes.tsv",
         [](Files& f) { f[kRegistryFile] = "\xEF\xBB\xBF" + f[kRegistryFile]; },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes.tsv:1: warning: the file starts with a UTF-8 byte-order mark "
                 "(skipped)"};
         }},
        {"lines ended by a CR alone",
         [](Files& f) { f[kBundleFile] = "# menu\r" + f[kBundleFile]; },
         [] {
             // The comment swallows the first node line.
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:1: error: carriage return without a line feed (a "
                 "CR-only line end): the text after it belongs to this line"};
         }},
        {"a PNG whose IDAT CRC and zlib data are broken",
         [](Files& f) {
             std::string& png = f["uiassets/scenes/Menu/bg.png"];
             const std::size_t last = kIdat + 8 + bigEndian32(png, kIdat) - 1;
             png[last] = static_cast<char>(png[last] ^ 0x55);  // in the zlib checksum
         },
         [&adler] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:1: error: image 'uiassets/scenes/Menu/bg.png' fails "
                 "the CRC of chunk IDAT at byte 33 (stored " +
                     adler + ")",
                 "uiassets/scenes/Menu.scene:1: error: image 'uiassets/scenes/Menu/bg.png' has a "
                 "corrupt zlib stream (incorrect data check)"};
         }},
        {"a PNG larger than the side limit",
         [](Files& f) {
             std::string& png = f["uiassets/scenes/Menu/play/2.png"];
             putBigEndian32(png, kIhdr + 8, 20000);
             putBigEndian32(png, kIhdr + 8 + 13, chunkCrc(png, kIhdr));
         },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:2: error: image 'uiassets/scenes/Menu/play/2.png' "
                 "is "
                 "20000x2, larger than the 8192-pixel side limit: never drawn"};
         }},
        {"images beyond what the library decodes in one process",
         [](Files& f) {
             // Three headers of 8192 x 8192 (256 MiB each decoded) on a few
             // bytes of data: their size counts, their data is reported.
             for (const char* image :
                  {"uiassets/scenes/Menu/bg.png", "uiassets/scenes/Menu/play/1.png",
                   "uiassets/scenes/Menu/play/2.png"}) {
                 std::string& png = f[image];
                 putBigEndian32(png, kIhdr + 8, 8192);
                 putBigEndian32(png, kIhdr + 12, 8192);
                 putBigEndian32(png, kIhdr + 8 + 13, chunkCrc(png, kIhdr));
             }
         },
         [] {
             const std::string data = " holds 18 bytes of image data, the header needs " +
                                      std::to_string(8192ull * (8192 * 4 + 1));
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:1: error: image 'uiassets/scenes/Menu/bg.png'" + data,
                 "uiassets/scenes/Menu.scene:2: error: image 'uiassets/scenes/Menu/play/1.png'" +
                     data,
                 "uiassets/scenes/Menu.scene:2: error: image 'uiassets/scenes/Menu/play/2.png'" +
                     data,
                 "uiassets/scenes.tsv: warning: the scenes' images take 768 MiB decoded, beyond "
                 "the 512 MiB the library decodes in one process: images drawn after that are "
                 "refused"};
         }},
        {"a file that is not a PNG",
         [](Files& f) { f["uiassets/scenes/Menu/play/1.png"] = "GIF89a"; },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene:2: error: image 'uiassets/scenes/Menu/play/1.png' "
                 "is "
                 "not a PNG file"};
         }},
        {"a registry row missing fields",
         [](Files& f) { replace(f[kRegistryFile], "\t1280\t720\t30\tmenu", ""); },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes.tsv:2: warning: the row has 3 of its 7 fields (missing numbers "
                 "read as 0)",
                 "uiassets/scenes.tsv:2: error: stage size 0x0: both sides must be above 0",
                 "uiassets/scenes.tsv:2: error: frame rate must be above 0"};
         }},
        {"a registry number that does not parse",
         [](Files& f) { replace(f[kRegistryFile], "\t720\t", "\t72O\t"); },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes.tsv:2: warning: the height '72O' is not a number (read as 72)",
                 // What the typo does: the stage is 72 pixels high.
                 "uiassets/scenes/Menu.scene:2: warning: node 'Play' lies wholly outside the "
                 "1280x72 stage (its box runs from 480,250 to 482,252): it is never seen",
                 "uiassets/scenes/Menu.scene:3: warning: node 'Quit' lies wholly outside the "
                 "1280x72 stage (its box runs from 480,330 to 482,332): it is never seen",
                 "uiassets/scenes/Menu.scene:5: warning: node 'Version' lies wholly outside the "
                 "1280x72 stage (its box runs from 40,650 to 240,690): it is never seen"};
         }},
        {"a second row for the same movie",
         [](Files& f) { f[kRegistryFile] += registryRow("Menu", movieBytes()); },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes.tsv:3: warning: scene name 'Menu' is also registered at line 2",
                 "uiassets/scenes.tsv:3: error: this row never matches: line 2 has the same "
                 "movie "
                 "size and CRC-32 (5000, " +
                     std::string(hex(shim::movieCrc32(movieBytes().data(), 5000))) +
                     ") and comes first"};
         }},
        {"a movie file whose CRC disagrees with its row",
         [](Files& f) { f["movies/Menu.swf"][10] ^= 1; },
         [] {
             std::string movie = movieBytes();
             const std::string registered = hex(shim::movieCrc32(movie.data(), 5000));
             movie[10] ^= 1;
             const std::string actual = hex(shim::movieCrc32(movie.data(), 5000));
             return std::vector<std::string>{
                 "uiassets/scenes.tsv:2: error: row 'Menu' matches no movie under the game "
                 "directory: movies/Menu.swf has size 5000 and CRC-32 " +
                     actual + ", the row says 5000 and " + registered +
                     " (make rows with yoxi_scene_row)",
                 "movies/Menu.swf: warning: no registry row matches this movie (size 5000, "
                 "CRC-32 " +
                     actual +
                     "): the game plays it as an empty scene (make its row with yoxi_scene_row "
                     "or yoxi_import)"};
         }},
        {"a bundle that is missing", [](Files& f) { f.erase(kBundleFile); },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes.tsv:2: error: bundle uiassets/scenes/Menu.scene not found"};
         }},
        // A scene without nodes; beside it, the library symbols an import
        // drew for a movie whose code builds what it shows.
        {"a bundle without node lines", [](Files& f) { f[kBundleFile] = "# nothing yet\n"; },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene: warning: no node lines: the scene is empty"};
         }},
        {"a bundle without node lines beside library symbols",
         [](Files& f) {
             f[kBundleFile] = "# nothing yet\n";
             f["uiassets/scenes/Menu/symbols/ui.Play.png"] = pngBytes();
         },
         [] {
             return std::vector<std::string>{
                 "uiassets/scenes/Menu.scene: warning: no node lines: the scene is empty; "
                 "uiassets/scenes/Menu/symbols/ holds the movie's library symbols, which its "
                 "code places: place them with node lines"};
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        Files files = cleanGame();
        c.make(files);
        const std::string directory = "game" + std::to_string(index++);
        EXPECT_EQ(findingsFor(directory, files), c.expected()) << c.mistake;
    }
}

// The example game (examples/) copied to a scratch directory, with one
// authoring mistake planted per case: each is reported at its file and line.
class PlantedGame {
public:
    explicit PlantedGame(const std::string& directory) : directory_(directory) {
        namespace fs = std::filesystem;
        fs::remove_all(directory_);
        fs::copy(std::string(YOXI_SOURCE_DIR) + "/examples", directory_,
                 fs::copy_options::recursive);
    }
    std::string path(const std::string& relative) const { return directory_ + "/" + relative; }
    std::string read(const std::string& relative) const { return testfiles::read(path(relative)); }
    void write(const std::string& relative, const std::string& bytes) const {
        makeDirectories(path(relative));
        testfiles::write(path(relative), bytes);
    }
    void replace(const std::string& relative, const std::string& from, const std::string& to) {
        std::string bytes = read(relative);
        ::replace(bytes, from, to);
        write(relative, bytes);
    }
    // The 1-based line of `relative` that holds `needle`.
    int lineOf(const std::string& relative, const std::string& needle) const {
        const std::string bytes = read(relative);
        const std::size_t at = bytes.find(needle);
        EXPECT_NE(at, std::string::npos) << needle;
        return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + at, '\n'));
    }
    std::vector<std::string> findings() const {
        authoring::CheckOptions options;
        options.gameDirectory = directory_;
        std::vector<std::string> out;
        for (const authoring::Finding& f : authoring::checkGame(options))
            out.push_back(authoring::formatFinding(f));
        return out;
    }

private:
    std::string directory_;
};

// UTF-16 (little-endian) bytes of UTF-8 text.
std::string utf16le(const std::string& text, bool byteOrderMark) {
    std::string out = byteOrderMark ? std::string("\xFF\xFE") : std::string();
    for (const char16_t unit : shim::utf8ToUtf16(text)) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

const std::string kMainMenu = "uiassets/scenes/MainMenu.scene";

struct PngHeader {
    unsigned width = 0;
    unsigned height = 0;
};

PngHeader pngHeader(const std::string& png) {
    return PngHeader{bigEndian32(png, kIhdr + 8), bigEndian32(png, kIhdr + 12)};
}

void writeBlankPng(const std::string& path, unsigned width, unsigned height) {
    const std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4, 0x40);
    ASSERT_TRUE(pngwriter::writePng(path, static_cast<int>(width), static_cast<int>(height), rgba));
}

std::string at(const std::string& file, int line, const std::string& rest) {
    return file + ":" + std::to_string(line) + ": " + rest;
}

TEST(SceneCheck, FindsEachMistakePlantedInTheExampleGame) {
    struct Planted {
        const char* mistake;
        // Plants the mistake and returns the findings it must give.
        std::function<std::vector<std::string>(PlantedGame&)> plant;
    };
    const Planted cases[] = {
        {"nothing planted", [](PlantedGame&) { return std::vector<std::string>{}; }},
        {"a row whose CRC-32 matches no movie",
         [](PlantedGame& g) {
             g.replace(kRegistryFile, "MainMenu\t4663\t76A81DA4", "MainMenu\t4663\t76A81DA5");
             return std::vector<std::string>{
                 at(kRegistryFile, g.lineOf(kRegistryFile, "MainMenu\t"),
                    "error: row 'MainMenu' matches no movie under the game directory: "
                    "movies/MainMenu.swf has size 4663 and CRC-32 76A81DA4, the row says 4663 "
                    "and 76A81DA5 (make rows with yoxi_scene_row)"),
                 "movies/MainMenu.swf: warning: no registry row matches this movie (size 4663, "
                 "CRC-32 76A81DA4): the game plays it as an empty scene (make its row with "
                 "yoxi_scene_row or yoxi_import)"};
         }},
        {"a movie file that no row matches",
         [](PlantedGame& g) {
             std::string movie = g.read("movies/OptionsMenu.swf");
             movie += '\0';
             g.write("movies/extra/Pause.swf", movie);
             const std::string crc =
                 hex(shim::movieCrc32(movie.data(), static_cast<std::uint32_t>(movie.size())));
             return std::vector<std::string>{
                 "movies/extra/Pause.swf: warning: no registry row matches this movie (size "
                 "1541, CRC-32 " +
                 crc +
                 "): the game plays it as an empty scene (make its row with yoxi_scene_row or "
                 "yoxi_import)"};
         }},
        {"a bundle file that no row names",
         [](PlantedGame& g) {
             g.write("uiassets/scenes/OldMenu.scene", g.read(kMainMenu));
             return std::vector<std::string>{
                 "uiassets/scenes/OldMenu.scene: warning: no registry row names scene "
                 "'OldMenu', so the library never loads this bundle"};
         }},
        {"a navigation line that links a node to itself",
         [](PlantedGame& g) {
             g.replace(kMainMenu, "V\tPlayButton\tQuitButton", "V\tPlayButton\tPlayButton");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "V\tPlayButton"),
                    "warning: the up link of 'PlayButton' names the node itself: that arrow "
                    "key keeps the focus where it is")};
         }},
        {"a navigation line that names a node that does not exist",
         [](PlantedGame& g) {
             g.replace(kMainMenu, "V\tQuitButton", "V\tQiutButton");
             return std::vector<std::string>{at(kMainMenu, g.lineOf(kMainMenu, "V\tQiutButton"),
                                                "error: navigation line names no node "
                                                "'QiutButton'")};
         }},
        {"a frame count of 1 on a frame directory that holds two",
         [](PlantedGame& g) {
             g.replace(kMainMenu, "MainMenu/PlayButton\t2", "MainMenu/PlayButton\t1");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "\tPlayButton\t"),
                    "warning: frame count 1, but 'uiassets/scenes/MainMenu/PlayButton' holds "
                    "frames up to 2.png: the node never shows frame 2 (a button's focused "
                    "look) or later; write 2")};
         }},
        {"a frame count larger than the frame directory holds",
         [](PlantedGame& g) {
             g.replace(kMainMenu, "MainMenu/QuitButton\t2", "MainMenu/QuitButton\t4");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "\tQuitButton\t"),
                    "warning: frame count 4 is larger than the frames in "
                    "'uiassets/scenes/MainMenu/QuitButton' (missing: 3.png, 4.png)")};
         }},
        {"a zero scale",
         [](PlantedGame& g) {
             g.replace(kMainMenu, "Logo.png\t1\t400\t74\t1\t1", "Logo.png\t1\t400\t74\t0\t1");
             return std::vector<std::string>{at(kMainMenu, g.lineOf(kMainMenu, "\tLogo\t"),
                                                "warning: scaleX is 0: the node is invisible")};
         }},
        {"a negative scale",
         [](PlantedGame& g) {
             g.replace(kMainMenu, "Logo.png\t1\t400\t74\t1\t1", "Logo.png\t1\t400\t74\t1\t-1");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "\tLogo\t"),
                    "warning: scaleY is -1: a negative scale draws the image mirrored, above "
                    "y, and turns the node's box inside out for the focus search (use a scale "
                    "above 0)")};
         }},
        {"a node placed wholly outside the stage",
         [](PlantedGame& g) {
             g.replace(kMainMenu, "NewsButton\t2\t920\t290", "NewsButton\t2\t1920\t290");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "\tNewsButton\t"),
                    "warning: node 'NewsButton' lies wholly outside the 1280x720 stage (its box "
                    "runs from 1920,290 to 2120,430): it is never seen")};
         }},
        {"a node name holding a dot",
         [](PlantedGame& g) {
             g.replace(kMainMenu, "\tLogo\t", "\tGame.Logo\t");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "\tGame.Logo\t"),
                    "error: node name 'Game.Logo' holds a dot: value paths split names at dots, so "
                    "the game's path 'Game.Logo' looks for 'Logo' inside 'Game' and never reaches "
                    "this node")};
         }},
        {"a registry saved as UTF-16 with its byte-order mark",
         [](PlantedGame& g) {
             g.write(kRegistryFile, utf16le(g.read(kRegistryFile), true));
             return std::vector<std::string>{
                 "uiassets/scenes.tsv: error: the file is UTF-16 (little-endian, with a "
                 "byte-order mark), not UTF-8: the library reads it as 8-bit text and finds "
                 "none of its rows (save it as UTF-8)"};
         }},
        {"a bundle saved as UTF-16 without a byte-order mark",
         [](PlantedGame& g) {
             g.write(kMainMenu, utf16le(g.read(kMainMenu), false));
             return std::vector<std::string>{
                 "uiassets/scenes/MainMenu.scene: error: the file is UTF-16 (little-endian, "
                 "without a byte-order mark), not UTF-8: the library reads it as 8-bit text "
                 "and finds none of its lines (save it as UTF-8)"};
         }},
        {"a bundle line in another 8-bit encoding",
         [](PlantedGame& g) {
             g.replace(kMainMenu, "# Title screen", "# Titl\xE9 screen");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "# Titl"),
                    "error: byte 0xE9 at column 7 is not UTF-8: names and texts are read as "
                    "UTF-8, so the file seems saved in another encoding (save it as UTF-8)")};
         }},
        // Style lines (S) and play lines (P), appended at the bundle's end (the
        // example styles its labels already, not its buttons).
        {"a style line with an unknown key and an unreadable value",
         [](PlantedGame& g) {
             g.write(kMainMenu,
                     g.read(kMainMenu) + "S\tPlayButton\tsize=30\tfont=Arial\tcolor=red\n");
             const int line = g.lineOf(kMainMenu, "S\tPlayButton");
             return std::vector<std::string>{
                 at(kMainMenu, line, "warning: unknown style key 'font' (the setting is ignored)"),
                 at(kMainMenu, line,
                    "warning: the value 'red' of color is not a colour #RRGGBB or #RRGGBBAA (the "
                    "setting is ignored)")};
         }},
        {"a style line whose path names no node",
         [](PlantedGame& g) {
             g.write(kMainMenu, g.read(kMainMenu) + "S\tFooter.VersionLable\tsize=18\n");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "S\tFooter.VersionLable"),
                    "error: style line names no node 'Footer.VersionLable' read before it: put "
                    "style lines after the node lines")};
         }},
        {"a second style line for the same node",
         [](PlantedGame& g) {
             g.write(kMainMenu, g.read(kMainMenu) +
                                    "S\tPlayButton\tsize=30\n# between\n"
                                    "S\tPlayButton\tcolor=#FF0000\n");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "S\tPlayButton\tcolor"),
                    "warning: the style line at line " +
                        std::to_string(g.lineOf(kMainMenu, "S\tPlayButton\tsize")) +
                        " styles the same node, and this one replaces all of its settings: "
                        "write one style line per node")};
         }},
        {"play lines with an unreadable frame rate and mode",
         [](PlantedGame& g) {
             g.write(kMainMenu,
                     g.read(kMainMenu) + "P\tPlayButton\tfast\tloop\nP\tQuitButton\t12\tbounce\n");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "P\tPlayButton"),
                    "warning: the frame rate 'fast' is not a number above 0 (the node does not "
                    "play)"),
                 at(kMainMenu, g.lineOf(kMainMenu, "P\tQuitButton"),
                    "warning: the play mode 'bounce' is neither once nor loop (once is used)")};
         }},
        {"play lines naming no node and a node of one frame",
         [](PlantedGame& g) {
             g.write(kMainMenu, g.read(kMainMenu) + "P\tNewsButon\t12\tloop\nP\tLogo\t12\tloop\n");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "P\tNewsButon"),
                    "error: play line names no node 'NewsButon' read before it: put play lines "
                    "after the node lines"),
                 at(kMainMenu, g.lineOf(kMainMenu, "P\tLogo"),
                    "warning: play line plays 'Logo', whose node line gives it 1 frame: nothing "
                    "moves (give the node line its frame count)")};
         }},
        {"fields separated by spaces instead of TABs",
         [](PlantedGame& g) {
             g.replace(kRegistryFile, "IntroLogo\t4822\t585B60BC\t1920\t1080\t60\t",
                       "IntroLogo 4822 585B60BC 1920 1080 60 ");
             g.replace(kMainMenu, "V\tQuitButton\tCreditsButton\tPlayButton\t-\t-",
                       "V QuitButton CreditsButton PlayButton - -");
             const int row = g.lineOf(kRegistryFile, "IntroLogo ");
             return std::vector<std::string>{
                 at(kRegistryFile, row,
                    "warning: the row has 1 of its 7 fields (missing numbers read as 0)"),
                 at(kRegistryFile, row,
                    "error: the row holds spaces but no TAB: fields are separated by TAB "
                    "characters (an editor may have turned them into spaces), so the whole line "
                    "is read as a scene name"),
                 at(kRegistryFile, row, "error: stage size 0x0: both sides must be above 0"),
                 at(kRegistryFile, row, "error: frame rate must be above 0"),
                 at(kRegistryFile, row,
                    "error: row 'IntroLogo 4822 585B60BC 1920 1080 60 studio logo intro' matches "
                    "no movie under the game directory: none has size 0 and CRC-32 00000000 "
                    "(make rows with yoxi_scene_row)"),
                 at(kMainMenu, g.lineOf(kMainMenu, "V QuitButton"),
                    "warning: the line kind 'V QuitButton CreditsButton PlayButton - -' is not "
                    "known (the line is ignored)"),
                 at(kMainMenu, g.lineOf(kMainMenu, "V QuitButton"),
                    "error: the line starts with 'V' and a space: fields are separated by TAB "
                    "characters (an editor may have turned them into spaces), so the library "
                    "ignores this line"),
                 // The bundles are checked in the order of their rows.
                 at(kRegistryFile, row,
                    "error: bundle uiassets/scenes/IntroLogo 4822 585B60BC 1920 1080 60 studio "
                    "logo intro.scene not found"),
                 "uiassets/scenes/IntroLogo.scene: warning: no registry row names scene "
                 "'IntroLogo', so the library never loads this bundle",
                 "movies/IntroLogo.swf: warning: no registry row matches this movie (size 4822, "
                 "CRC-32 585B60BC): the game plays it as an empty scene (make its row with "
                 "yoxi_scene_row or yoxi_import)"};
         }},
        // Method aliases (M), in the bundle and game-wide in uiassets/methods.tsv.
        {"method aliases that the library refuses, and one given twice",
         [](PlantedGame& g) {
             g.write(kMainMenu, g.read(kMainMenu) +
                                    "M\tsetLabelText\tSetLabel\n"
                                    "M\tSetLabel\tSetText\n"
                                    "M\tShowPanel\tSetLabel\n"
                                    "M\tsetEnabled\tEnableButon\n"
                                    "M\tsetLabelText\t=label\n");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "M\tSetLabel"),
                    "error: the method alias 'SetLabel' names a built-in method, which cannot be "
                    "aliased: the library ignores this line"),
                 at(kMainMenu, g.lineOf(kMainMenu, "M\tShowPanel"),
                    "error: the method alias 'ShowPanel' begins with Show, and every such name "
                    "is the built-in Show method: it cannot be aliased, the library ignores this "
                    "line"),
                 at(kMainMenu, g.lineOf(kMainMenu, "M\tsetEnabled"),
                    "error: the method alias 'setEnabled' runs 'EnableButon', which is neither a "
                    "built-in method nor =property: the library ignores this line"),
                 at(kMainMenu, g.lineOf(kMainMenu, "M\tsetLabelText\t=label"),
                    "warning: the method alias 'setLabelText' is also given at line " +
                        std::to_string(g.lineOf(kMainMenu, "M\tsetLabelText\tSetLabel")) +
                        ": this later line replaces it")};
         }},
        {"game-wide method aliases the library refuses or does not read",
         [](PlantedGame& g) {
             g.write("uiassets/methods.tsv",
                     "# the game's names for the built-in methods\n"
                     "M\tsetVisible\t=visible\n"
                     "M\tEnableButton\t=enabled\n"
                     "M\tsetProgress\n"
                     "N\t0\t-\t-\tStray\t-\t1\t0\t0\t1\t1\n");
             const std::string file = "uiassets/methods.tsv";
             return std::vector<std::string>{
                 at(file, 3,
                    "error: the method alias 'EnableButton' names a built-in method, which "
                    "cannot be aliased: the library ignores this line"),
                 at(file, 4,
                    "warning: the method alias 'setProgress' names neither a built-in method "
                    "nor =property"),
                 at(file, 5,
                    "warning: the line is not a method alias (M, game name, built-in method or "
                    "=property): only those are read from this file")};
         }},
        {"a play line on a node whose image is one file",
         [](PlantedGame& g) {
             g.replace(kMainMenu, "Logo.png\t1\t400", "Logo.png\t3\t400");
             g.write(kMainMenu, g.read(kMainMenu) + "P\tLogo\t12\tloop\n");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "P\tLogo"),
                    "warning: play line plays 'Logo', whose image "
                    "'uiassets/scenes/MainMenu/Logo.png' is one file: every frame shows it (give "
                    "the node a frame directory)")};
         }},
        {"an image path whose case differs from the file's",
         [](PlantedGame& g) {
             g.replace(kMainMenu, "uiassets/scenes/MainMenu/Logo.png",
                       "uiassets/scenes/mainmenu/Logo.png");
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "\tLogo\t"),
                    "warning: image 'uiassets/scenes/mainmenu/Logo.png' is found only as "
                    "'uiassets/scenes/MainMenu/Logo.png' (the case differs): Windows and Wine "
                    "open it, other systems do not")};
         }},
        {"a scene name whose case differs from its bundle's",
         [](PlantedGame& g) {
             g.replace(kRegistryFile, "OptionsMenu\t", "optionsMenu\t");
             return std::vector<std::string>{
                 at(kRegistryFile, g.lineOf(kRegistryFile, "optionsMenu\t"),
                    "warning: bundle uiassets/scenes/optionsMenu.scene is found only as "
                    "uiassets/scenes/OptionsMenu.scene (the case differs): Windows and Wine "
                    "open it, other systems do not")};
         }},
        {"a scene name with a space at its end",
         [](PlantedGame& g) {
             g.replace(kRegistryFile, "OptionsMenu\t", "OptionsMenu \t");
             return std::vector<std::string>{
                 at(kRegistryFile, g.lineOf(kRegistryFile, "OptionsMenu \t"),
                    "error: bundle uiassets/scenes/OptionsMenu .scene not found (the scene name "
                    "begins or ends with a space, which is part of the name)"),
                 "uiassets/scenes/OptionsMenu.scene: warning: no registry row names scene "
                 "'OptionsMenu', so the library never loads this bundle"};
         }},
        {"an image file beyond what the library reads",
         [](PlantedGame& g) {
             // Sparse: the size is there, the bytes are not written.
             std::filesystem::resize_file(g.path("uiassets/scenes/MainMenu/Logo.png"),
                                          129ull << 20);
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "\tLogo\t"),
                    "error: image 'uiassets/scenes/MainMenu/Logo.png' is " +
                        std::to_string(129ull << 20) +
                        " bytes, beyond the 128 MiB the library reads of an image file: never "
                        "drawn")};
         }},
        {"a density variant of exactly twice its image's size",
         [](PlantedGame& g) {
             const PngHeader logo = pngHeader(g.read("uiassets/scenes/MainMenu/Logo.png"));
             writeBlankPng(g.path("uiassets/scenes/MainMenu/Logo@2x.png"), 2 * logo.width,
                           2 * logo.height);
             return std::vector<std::string>{};
         }},
        {"density variants whose size is not their factor times their image's",
         [](PlantedGame& g) {
             const PngHeader logo = pngHeader(g.read("uiassets/scenes/MainMenu/Logo.png"));
             writeBlankPng(g.path("uiassets/scenes/MainMenu/Logo@3x.png"), 3 * logo.width,
                           3 * logo.height + 1);
             const PngHeader frame = pngHeader(g.read("uiassets/scenes/MainMenu/PlayButton/2.png"));
             writeBlankPng(g.path("uiassets/scenes/MainMenu/PlayButton/2@2x.png"), frame.width,
                           frame.height);
             const auto size = [](unsigned w, unsigned h) {
                 return std::to_string(w) + "x" + std::to_string(h);
             };
             return std::vector<std::string>{
                 at(kMainMenu, g.lineOf(kMainMenu, "\tLogo\t"),
                    "warning: image variant 'uiassets/scenes/MainMenu/Logo@3x.png' is " +
                        size(3 * logo.width, 3 * logo.height + 1) +
                        ", not 3 times 'uiassets/scenes/MainMenu/Logo.png' (" +
                        size(logo.width, logo.height) + ", so " +
                        size(3 * logo.width, 3 * logo.height) +
                        "): it is drawn squeezed into the 1x image's place"),
                 at(kMainMenu, g.lineOf(kMainMenu, "\tPlayButton\t"),
                    "warning: image variant 'uiassets/scenes/MainMenu/PlayButton/2@2x.png' is " +
                        size(frame.width, frame.height) +
                        ", not twice 'uiassets/scenes/MainMenu/PlayButton/2.png' (" +
                        size(frame.width, frame.height) + ", so " +
                        size(2 * frame.width, 2 * frame.height) +
                        "): it is drawn squeezed into the 1x image's place")};
         }},
    };
    int index = 0;
    for (const Planted& c : cases) {
        PlantedGame game("planted" + std::to_string(index++));
        const std::vector<std::string> expected = c.plant(game);
        EXPECT_EQ(game.findings(), expected) << c.mistake;
    }
}

// A scene name whose bundle path leaves the game directory is reported at
// its row, and an image path the library refuses to open, each planted as
// the main menu's logo, at its node line with the reason; the checker looks
// at nothing outside the game directory either.
TEST(SceneCheck, ReportsImagePathsThatLeaveTheGameDirectory) {
    const struct {
        const char* image;
        const char* reason;
    } cases[] = {
        {"..\\outside\\red.png", "a \"..\" that leaves the game directory"},
        {"uiassets/../../outside/red.png", "a \"..\" that leaves the game directory"},
        {"Z:\\outside\\red.png", "a drive: the path must be relative to the game directory"},
        {"\\\\?\\Z:\\outside\\red.png",
         "a UNC or device path: the path must be relative to the game directory"},
        {"\\\\.\\COM1", "a UNC or device path: the path must be relative to the game directory"},
        {"/etc/red.png", "an absolute path: the path must be relative to the game directory"},
        {"uiassets/scenes/MainMenu/COM1.png", "a Windows device name"},
        {"uiassets/aux.png", "a Windows device name"},
        {"uiassets/Con  .menu.png", "a Windows device name"},
        {"uiassets/conout$/red.png", "a Windows device name"},
    };
    int index = 0;
    {
        PlantedGame game("outside" + std::to_string(index++));
        game.replace(kRegistryFile, "OptionsMenu\t", "../../../OptionsMenu\t");
        EXPECT_EQ(game.findings(),
                  (std::vector<std::string>{
                      at(kRegistryFile, game.lineOf(kRegistryFile, "../../../OptionsMenu"),
                         "error: scene name '../../../OptionsMenu' makes the bundle path "
                         "uiassets/scenes/../../../OptionsMenu.scene, which is refused (a \"..\" "
                         "that leaves the game directory): nothing outside the game directory is "
                         "read"),
                      "uiassets/scenes/OptionsMenu.scene: warning: no registry row names scene "
                      "'OptionsMenu', so the library never loads this bundle"}));
    }
    for (const auto& c : cases) {
        PlantedGame game("outside" + std::to_string(index++));
        game.replace(kMainMenu, "uiassets/scenes/MainMenu/Logo.png", c.image);
        EXPECT_EQ(game.findings(),
                  std::vector<std::string>{at(kMainMenu, game.lineOf(kMainMenu, "\tLogo\t"),
                                              std::string("error: image '") + c.image +
                                                  "' is refused (" + c.reason +
                                                  "): the library opens only paths inside the "
                                                  "game directory and draws nothing for it")})
            << c.image;
    }
}

// The encodings a data file may have been saved in: UTF-16 in either byte
// order, with or without its mark, and UTF-8 that is not well formed.
TEST(SceneCheck, TellsUtf16AndBytesThatAreNotUtf8) {
    using namespace std::string_literals;
    const struct {
        std::string bytes;
        const char* utf16;
    } files[] = {
        {"\xFF\xFEM\0a\0"s, "UTF-16 (little-endian, with a byte-order mark)"},
        {"\xFE\xFF\0M\0a"s, "UTF-16 (big-endian, with a byte-order mark)"},
        {"\0M\0a\0i\0n\0\t\0"
         "4"s,
         "UTF-16 (big-endian, without a byte-order mark)"},
        {"M\0a\0i\0n\0\t\0"
         "4\0"s,
         "UTF-16 (little-endian, without a byte-order mark)"},
        {"Main\t4663\t76A81DA4\n"s, ""},
        {"\xEF\xBB\xBFMain\n"s, ""},  // UTF-8 with its mark
        {"N\t0\0\tx\n"s, ""},         // one zero byte is not UTF-16
    };
    for (const auto& f : files) EXPECT_EQ(authoring::utf16Description(f.bytes), f.utf16) << f.bytes;

    const struct {
        std::string text;
        std::size_t first;
    } lines[] = {
        {"plain", std::string::npos},
        {"Men\xC3\xBC \xE2\x82\xAC \xF0\x9F\x8E\xAE", std::string::npos},  // ü, €, a 4-byte form
        {"Titl\xE9", 4},                                                   // Latin-1
        {"ab\xC0\xAF", 2},                                                 // overlong "/"
        {"\xE0\x80\xAF", 0},                                               // overlong, three bytes
        {"x\xED\xA0\x80", 1},                                              // a surrogate
        {"\xF4\x90\x80\x80", 0},                                           // beyond U+10FFFF
        {"ok\xE2\x82", 2},                                                 // cut short at the end
        {"\x80", 0},  // a continuation byte alone
    };
    for (const auto& l : lines) EXPECT_EQ(authoring::firstNonUtf8Byte(l.text), l.first) << l.text;
}

TEST(SceneCheck, NamedScenesLimitTheBundlesAndUnknownOnesAreErrors) {
    Files files = cleanGame();
    replace(files[kBundleFile], "N\t1\t-\t-\tVersion", "N\t2\t-\t-\tVersion");
    for (const auto& file : files) {
        makeDirectories("named/" + file.first);
        testfiles::write("named/" + file.first, file.second);
    }
    authoring::CheckOptions options;
    options.gameDirectory = "named";
    options.scenes = {"Other"};
    const auto findings = authoring::checkGame(options);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(authoring::formatFinding(findings[0]),
              "uiassets/scenes.tsv: error: no registry row names scene 'Other'");
    options.scenes = {"Menu"};
    EXPECT_EQ(authoring::checkGame(options).size(), 1u);  // the depth jump
}

TEST(SceneCheck, JsonCountsAndEscapes) {
    const std::vector<authoring::Finding> findings = {
        {"a\"b.scene", 3, authoring::Severity::Error, "name '\\' \t"},
        {"scenes.tsv", 0, authoring::Severity::Warning, "w"},
    };
    EXPECT_EQ(authoring::findingsJson(findings),
              "{\"errors\":1,\"warnings\":1,\"findings\":["
              "{\"file\":\"a\\\"b.scene\",\"line\":3,\"severity\":\"error\",\"message\":\"name "
              "'\\\\' \\u0009\"},"
              "{\"file\":\"scenes.tsv\",\"line\":0,\"severity\":\"warning\",\"message\":\"w\"}]}");
}

}  // namespace
