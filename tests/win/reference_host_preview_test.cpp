// The reference host as an author's preview: a scene rendered by name without
// its movie file (--scene), key names checked (--key, --help), the overlay of
// node boxes and navigation links (--overlay) and a frame per key press
// (--frames), and discovery of a movie that has no scene yet. Each case runs
// yoxi_reference_host.exe on a copy of the example game and reads the files
// it writes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "overlay_painter.h"
#include "scene_registry.h"
#include "stand_in_movie.h"
#include "win_test_support.h"

#if defined(__GNUC__)
#    pragma GCC diagnostic push
#    pragma GCC diagnostic ignored "-Wall"
#    pragma GCC diagnostic ignored "-Wextra"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#if defined(__GNUC__)
#    pragma GCC diagnostic pop
#endif

namespace {

// Each program call of a test works in a game directory of its own.
void copyTree(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((from + L"*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << "cannot list the example game";
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            copyTree(from + name + L"\\", to + name + L"\\");
        else
            CopyFileW((from + name).c_str(), (to + name).c_str(), FALSE);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

std::wstring exampleGameCopy(const std::wstring& name) {
    const std::wstring dir = wintest::scratchDir() + name + L"\\";
    std::string examples = YOXI_EXAMPLES_DIR;
    for (char& c : examples)
        if (c == '/') c = '\\';
    copyTree(std::wstring(examples.begin(), examples.end()), dir);
    return dir;
}

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Runs the host in `dir` with its standard output and error going to one
// file; returns the exit code and the text.
int runHost(const std::wstring& dir, const std::string& arguments, std::string& output) {
    static int runs = 0;
    const std::wstring outputFile = dir + L"host-output-" + std::to_wstring(++runs) + L".txt";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        output = "cannot create the output file, error " + std::to_string(GetLastError());
        return -1;
    }
    const std::wstring exe = wintest::programDir() + L"yoxi_reference_host.exe";
    std::wstring command = L"\"" + exe + L"\" " + widen(arguments);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = file;
    si.hStdError = file;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, TRUE, 0,
                                        nullptr, dir.c_str(), &si, &pi);
    const DWORD startError = GetLastError();
    CloseHandle(file);
    if (!started) {
        output = "cannot start the host, error " + std::to_string(startError);
        return -1;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    output = wintest::readFileBytes(outputFile);
    return static_cast<int>(code);
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    bool has(int x, int y, refhost::OverlayColour c) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return p[0] == c.r && p[1] == c.g && p[2] == c.b;
    }
    // Whether any pixel of the rectangle [x0, x1] x [y0, y1] has the colour.
    bool anyIn(int x0, int y0, int x1, int y1, refhost::OverlayColour c) const {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (has(x, y, c)) return true;
        return false;
    }
    std::vector<std::uint8_t> block(int x0, int y0, int w, int h) const {
        std::vector<std::uint8_t> out;
        for (int y = y0; y < y0 + h; ++y) {
            const auto* row = &rgba[(static_cast<std::size_t>(y) * width + x0) * 4];
            out.insert(out.end(), row, row + static_cast<std::size_t>(w) * 4);
        }
        return out;
    }
};

Image readPng(const std::wstring& path) {
    Image image;
    const std::string bytes = wintest::readFileBytes(path);
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &image.width,
                                            &image.height, &channels, 4);
    if (pixels == nullptr) return Image();
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 4);
    stbi_image_free(pixels);
    return image;
}

bool fileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// As the game does: the buttons get labels and ids, which makes them
// controls that take the focus.
const char* const kInitCalls =
    " --call PlayButton:Init:Play:1 --call OptionsButton:Init:Options:2"
    " --call CreditsButton:Init:Credits:3 --call QuitButton:Init:Quit:4"
    " --call NewsButton:Init:News:5";

// The example main menu at display size 1280x720 (the stage's size): the
// button images are 320 x 64 at x 480, y 250 / 330 / 410 / 490; the news
// panel is 200 x 140 at 920, 290.
constexpr int kButtonX = 480, kButtonW = 320, kButtonH = 64;
constexpr int kPlayY = 250, kOptionsY = 330, kCreditsY = 410;

TEST(ReferenceHostPreview, StandInMovieHasTheRowsSizeAndCrc) {
    // The CRC itself, against the published check value.
    const char* check = "123456789";
    EXPECT_EQ(refhost::crc32Of(reinterpret_cast<const std::uint8_t*>(check), 9), 0xCBF43926u);

    const std::uint32_t sizes[] = {4, 5, 100, 4095, 4096, 4097, 6000, 70000};
    const std::uint32_t crcs[] = {0u, 0xFFFFFFFFu, 0x2390A350u, 0x12345678u};
    for (std::uint32_t size : sizes) {
        for (std::uint32_t crc : crcs) {
            std::vector<std::uint8_t> movie;
            ASSERT_TRUE(refhost::makeStandInMovie(size, crc, 1u << 20, movie))
                << size << " " << crc;
            ASSERT_EQ(movie.size(), size);
            const std::size_t checked = size < 4096 ? size : 4096;
            EXPECT_EQ(refhost::crc32Of(movie.data(), checked), crc) << size;
        }
    }
    struct Impossible {
        std::uint32_t size, crc, limit;
    };
    const Impossible impossible[] = {
        {0, 1, 1u << 20},   // an empty movie's CRC is 0
        {70000, 5, 65536},  // beyond the limit: nothing allocated
    };
    for (const Impossible& c : impossible) {
        std::vector<std::uint8_t> movie{1, 2, 3};
        EXPECT_FALSE(refhost::makeStandInMovie(c.size, c.crc, c.limit, movie)) << c.size;
        EXPECT_TRUE(movie.empty());
    }
    std::vector<std::uint8_t> empty;
    EXPECT_TRUE(refhost::makeStandInMovie(0, 0, 1u << 20, empty));
    EXPECT_TRUE(empty.empty());
}

TEST(ReferenceHostPreview, SceneRendersTheExampleMainMenuWithoutAMovieFile) {
    const std::wstring dir = exampleGameCopy(L"scene");
    std::string output;
    ASSERT_EQ(runHost(dir, std::string("--movie movies/MainMenu.swf --out movie.png") + kInitCalls,
                      output),
              0)
        << output;
    // The stand-in has the size of the movie the registry row was made from.
    WIN32_FILE_ATTRIBUTE_DATA movieFile{};
    ASSERT_TRUE(GetFileAttributesExW((dir + L"movies\\MainMenu.swf").c_str(), GetFileExInfoStandard,
                                     &movieFile));
    const std::string standIn = "scene            MainMenu (stand-in movie of " +
                                std::to_string(movieFile.nFileSizeLow) + " bytes)";
    // No movie file at all from here on.
    DeleteFileW((dir + L"movies\\MainMenu.swf").c_str());
    ASSERT_EQ(runHost(dir, std::string("--scene MainMenu --out scene.png") + kInitCalls, output), 0)
        << output;
    EXPECT_NE(output.find(standIn), std::string::npos) << output;
    EXPECT_NE(output.find("bundle loaded: MainMenu (12 nodes)"), std::string::npos) << output;
    EXPECT_EQ(output.find("UNIDENTIFIED"), std::string::npos) << output;

    const Image movie = readPng(dir + L"movie.png");
    const Image scene = readPng(dir + L"scene.png");
    ASSERT_EQ(scene.width, 1280);
    ASSERT_EQ(scene.height, 720);
    EXPECT_TRUE(scene.rgba == movie.rgba) << "the stand-in shows the movie's scene";
}

TEST(ReferenceHostPreview, UnknownSceneIsAnErrorNamingTheRegistry) {
    const std::wstring dir = exampleGameCopy(L"unknown-scene");
    std::string output;
    EXPECT_EQ(runHost(dir, "--scene PauseMenu --out x.png", output), 2);
    EXPECT_NE(output.find("no scene 'PauseMenu' in the scene registry uiassets/scenes.tsv"),
              std::string::npos)
        << output;
    EXPECT_FALSE(fileExists(dir + L"x.png"));
}

TEST(ReferenceHostPreview, UnknownKeyNameExitsTwoNamingItAndPointingAtHelp) {
    const std::wstring dir = exampleGameCopy(L"keys");
    const char* const badNames[] = {"dwon", "Up", "0", "256", "-1", "13x", "\"\""};
    for (const char* bad : badNames) {
        std::string output;
        EXPECT_EQ(runHost(dir, std::string("--scene MainMenu --out keys.png --key up --key ") + bad,
                          output),
                  2)
            << bad;
        std::string shown = bad;
        if (shown == "\"\"") shown.clear();
        EXPECT_NE(output.find("unknown key name '" + shown + "'"), std::string::npos) << output;
        EXPECT_NE(output.find("--help"), std::string::npos) << output;
        EXPECT_EQ(output.find("yoxi_shim.log"), std::string::npos) << "nothing was played";
    }
    EXPECT_FALSE(fileExists(dir + L"keys.png"));

    // --help names every key the host accepts, and each of them is accepted.
    std::string help;
    ASSERT_EQ(runHost(dir, "--help", help), 0);
    const char* const names[] = {"up", "down", "left", "right", "enter", "space"};
    std::string keys;
    for (const char* name : names) {
        EXPECT_NE(help.find(std::string("  ") + name + " "), std::string::npos) << name << help;
        keys += std::string(" --key ") + name;
    }
    std::string output;
    EXPECT_EQ(runHost(dir, "--scene MainMenu --out keys.png --key 40" + keys, output), 0) << output;
}

TEST(ReferenceHostPreview, OverlayDrawsBoxesAndLinksAndNothingWithoutIt) {
    const std::wstring dir = exampleGameCopy(L"overlay");
    std::string output;
    ASSERT_EQ(runHost(dir, std::string("--scene MainMenu --out plain.png") + kInitCalls, output), 0)
        << output;
    ASSERT_EQ(runHost(dir, std::string("--scene MainMenu --overlay --out overlay.png") + kInitCalls,
                      output),
              0)
        << output;
    // 12 nodes (11 named, and the unnamed notice image). Links: the four buttons' up and down lines
    // (8), each button's right to the news panel by the nearest-control search (4), and the panel's
    // own up (Play), down (Options) and left (Play, the earlier of two at the same score) by the
    // same search; nothing lies right of it.
    EXPECT_NE(output.find("overlay          12 node boxes, 15 navigation links"), std::string::npos)
        << output;

    const Image plain = readPng(dir + L"plain.png");
    const Image over = readPng(dir + L"overlay.png");
    ASSERT_EQ(over.width, 1280);
    ASSERT_EQ(plain.width, 1280);
    const refhost::OverlayColour overlayColours[] = {
        refhost::kOverlayBoxColour, refhost::kOverlayFocusColour, refhost::kOverlayLinkColour};

    // Without --overlay no pixel has an overlay colour.
    for (const auto& colour : overlayColours)
        EXPECT_FALSE(plain.anyIn(0, 0, plain.width - 1, plain.height - 1, colour));

    struct Probe {
        const char* what;
        int x0, y0, x1, y1;
        refhost::OverlayColour colour;
        bool expected;
    };
    const int playMidY = kPlayY + kButtonH / 2;
    const int playCentreX = kButtonX + kButtonW / 2;
    const int betweenPlayAndOptions = (kPlayY + kOptionsY + kButtonH) / 2;
    const Probe probes[] = {
        {"Play's left edge", kButtonX - 2, playMidY, kButtonX + 2, playMidY,
         refhost::kOverlayBoxColour, true},
        {"Play's top edge", playCentreX + 60, kPlayY - 2, playCentreX + 60, kPlayY + 2,
         refhost::kOverlayBoxColour, true},
        {"Credits' right edge", kButtonX + kButtonW - 2, kCreditsY + 20, kButtonX + kButtonW + 2,
         kCreditsY + 20, refhost::kOverlayBoxColour, true},
        {"inside Play, away from edges and links", kButtonX + 20, playMidY + 10, kButtonX + 60,
         playMidY + 14, refhost::kOverlayBoxColour, false},
        {"the links between Play and Options", playCentreX - 8, betweenPlayAndOptions,
         playCentreX + 8, betweenPlayAndOptions, refhost::kOverlayLinkColour, true},
        {"the links between Options and the news panel", 860, 360, 880, 368,
         refhost::kOverlayLinkColour, true},
        {"left of the buttons, where no link runs", 100, betweenPlayAndOptions, 400,
         betweenPlayAndOptions, refhost::kOverlayLinkColour, false},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(over.anyIn(p.x0, p.y0, p.x1, p.y1, p.colour), p.expected) << p.what;
        EXPECT_FALSE(plain.anyIn(p.x0, p.y0, p.x1, p.y1, p.colour)) << p.what;
    }
}

TEST(ReferenceHostPreview, FramesWritesOneFilePerKeyWithTheFocusMoved) {
    const std::wstring dir = exampleGameCopy(L"frames");
    std::string output;
    // The first Down focuses Play and moves on to Options, the second moves
    // to Credits, and Up goes back to Options.
    ASSERT_EQ(runHost(dir,
                      std::string("--scene MainMenu --frames --out out.png --key down --key down "
                                  "--key up") +
                          kInitCalls,
                      output),
              0)
        << output;
    ASSERT_TRUE(fileExists(dir + L"out-001.png")) << output;
    ASSERT_TRUE(fileExists(dir + L"out-002.png")) << output;
    ASSERT_TRUE(fileExists(dir + L"out-003.png")) << output;
    EXPECT_FALSE(fileExists(dir + L"out-004.png"));
    EXPECT_FALSE(fileExists(dir + L"out-000.png"));

    const Image frames[] = {readPng(dir + L"out-001.png"), readPng(dir + L"out-002.png"),
                            readPng(dir + L"out-003.png")};
    for (const Image& f : frames) ASSERT_EQ(f.width, 1280);
    // A focused button shows its highlighted frame: each button looks
    // different while it has the focus, and the same again when it has it back.
    std::vector<std::uint8_t> options[3], credits[3];
    for (int i = 0; i < 3; ++i) {
        options[i] = frames[i].block(kButtonX, kOptionsY, kButtonW, kButtonH);
        credits[i] = frames[i].block(kButtonX, kCreditsY, kButtonW, kButtonH);
    }
    EXPECT_TRUE(options[0] != options[1]) << "the focus left Options";
    EXPECT_TRUE(credits[0] != credits[1]) << "the focus reached Credits";
    EXPECT_TRUE(options[2] == options[0]) << "Options has the focus again";
    EXPECT_TRUE(credits[2] == credits[0]);
    EXPECT_TRUE(readPng(dir + L"out.png").rgba == frames[2].rgba)
        << "the last frame is the one after the last key";

    // With the overlay, the focused control's box is the focus colour, and
    // reading what the overlay shows leaves the player as it was: Right from
    // Options still reaches the news panel (a link of "-" names no node).
    ASSERT_EQ(runHost(dir,
                      std::string("--scene MainMenu --frames --overlay --out ov.png --key down "
                                  "--key right") +
                          kInitCalls,
                      output),
              0)
        << output;
    EXPECT_NE(output.find("author: focus after key=39: 'NewsButton' id=5"), std::string::npos)
        << output;
    const Image onOptions = readPng(dir + L"ov-001.png");
    const Image onNews = readPng(dir + L"ov-002.png");
    const int newsX = 920, newsY = 290;
    EXPECT_TRUE(onOptions.anyIn(kButtonX - 2, kOptionsY + 30, kButtonX + 2, kOptionsY + 30,
                                refhost::kOverlayFocusColour));
    EXPECT_FALSE(onOptions.anyIn(kButtonX - 2, kPlayY + 30, kButtonX + 2, kPlayY + 30,
                                 refhost::kOverlayFocusColour));
    EXPECT_FALSE(onOptions.anyIn(newsX - 2, newsY + 100, newsX + 2, newsY + 100,
                                 refhost::kOverlayFocusColour));
    EXPECT_TRUE(
        onNews.anyIn(newsX - 2, newsY + 100, newsX + 2, newsY + 100, refhost::kOverlayFocusColour));
    EXPECT_FALSE(onNews.anyIn(kButtonX - 2, kOptionsY + 30, kButtonX + 2, kOptionsY + 30,
                              refhost::kOverlayFocusColour));
}

}  // namespace

// An author's first steps with a movie that has no scene yet, on the example
// game: the main menu's row and bundle are taken away, the game plays the
// movie with discovery on and makes its usual calls; the row skeleton and the
// discovered bundle, moved into place, make the movie a scene whose bundle
// holds every control the game addressed, with their labels.
// The position of each wanted line in the output (its CR LF line ends read
// as LF), in order; npos for a line that does not follow the one before it.
std::vector<std::size_t> inOrder(std::string output, const std::vector<std::string>& lines) {
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    std::vector<std::size_t> at;
    std::size_t from = 0;
    for (const std::string& line : lines) {
        const std::size_t found = output.find(line + "\n", from);
        at.push_back(found);
        if (found != std::string::npos) from = found + line.size();
    }
    return at;
}

// The preview prints what the game hears, as it happens: the callbacks of a
// key press and of a click (with the game's input settings), after values
// written with --set and calls whose arguments hold a colon.
TEST(ReferenceHostPreview, PrintsTheCallbacksOfKeysAndClicks) {
    const std::wstring dir = exampleGameCopy(L"callbacks");
    wintest::writeFileBytes(dir + L"uiassets\\input.tsv",
                            "mouse\ton\nbutton-down\t3\nbutton-up\t4\n");
    std::string output;
    // Options is disabled, so Play's down link falls through to Credits; then
    // a click on the Quit button (480, 490 on a 1280 x 720 display).
    ASSERT_EQ(runHost(dir,
                      std::string("--scene MainMenu --out calls.png") + kInitCalls +
                          " --call QuitButton:Init:Quit\\:now:4 --set OptionsButton.enabled=false"
                          " --key enter --key down --click 500,500",
                      output),
              0)
        << output;
    const std::vector<std::string> expected = {
        "callback handleFocusChange(1, 0)", "callback handlePress(1, 0)",
        "callback handleFocusChange(3, 0)", "callback handleFocusChange(4, 0)",
        "callback handlePress(4, 0)"};
    const std::vector<std::size_t> at = inOrder(output, expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(at[i], std::string::npos) << expected[i] << "\n" << output;
    }
    EXPECT_NE(output.find("Init MainMenu node='QuitButton' id=4 label='Quit:now'"),
              std::string::npos)
        << output;

    // Kinds given on the command line; without the game's "mouse on" the
    // library ignores the click, and the preview says so.
    const std::wstring noMouse = exampleGameCopy(L"no-mouse");
    ASSERT_EQ(runHost(noMouse,
                      std::string("--scene MainMenu --out none.png") + kInitCalls +
                          " --mouse-kinds 3,4 --click 500,260",
                      output),
              0)
        << output;
    EXPECT_NE(output.find("does not say \"mouse<TAB>on\""), std::string::npos) << output;
    EXPECT_EQ(output.find("callback "), std::string::npos) << output;
    // Without any kinds a click cannot be made.
    EXPECT_EQ(runHost(noMouse, "--scene MainMenu --out none.png --click 500,260", output), 2);
    EXPECT_NE(output.find("--click needs the game's button kinds"), std::string::npos) << output;
    EXPECT_EQ(runHost(noMouse, "--scene MainMenu --out none.png --mouse 500", output), 2);
    EXPECT_NE(output.find("--mouse wants display pixels X,Y"), std::string::npos) << output;
}

TEST(ReferenceHostPreview, DiscoveryOnTheExampleGameGivesARowAndBundleThatMakeTheScene) {
    const std::wstring dir = exampleGameCopy(L"discover");
    const std::wstring registryPath = dir + L"uiassets\\scenes.tsv";
    std::string registry = wintest::readFileBytes(registryPath);
    const std::size_t rowAt = registry.find("\nMainMenu\t");
    ASSERT_NE(rowAt, std::string::npos) << registry;
    const std::size_t rowEnd = registry.find('\n', rowAt + 1);
    // Size and CRC-32 of the movie, as the importer wrote them.
    const shim::SceneRecord movie =
        shim::parseSceneRow(std::string_view(registry).substr(rowAt + 1, rowEnd - rowAt - 1));
    const std::string size = std::to_string(movie.movieSize);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(movie.crc));
    registry.erase(rowAt + 1, rowEnd - rowAt);
    wintest::writeFileBytes(registryPath, registry);
    DeleteFileW((dir + L"uiassets\\scenes\\MainMenu.scene").c_str());

    const std::string calls = std::string(" --call \"TitleLabel:SetLabel:Main Menu\"") +
                              kInitCalls + " --call \"Footer.VersionLabel:SetLabel:version 1.0\"";
    std::string output;
    SetEnvironmentVariableW(L"YOXI_SHIM_DISCOVER", L"1");
    const int discovering =
        runHost(dir, "--movie movies/MainMenu.swf --out first.png" + calls, output);
    SetEnvironmentVariableW(L"YOXI_SHIM_DISCOVER", nullptr);
    ASSERT_EQ(discovering, 0) << output;
    const std::string name = "movie_" + size + "_" + crc;
    EXPECT_NE(output.find("player create: UNIDENTIFIED swf size=" + size), std::string::npos)
        << output;

    const std::string rows = wintest::readFileBytes(dir + L"uiassets\\discovered.tsv");
    const std::string skeleton = name + "\t" + size + "\t" + crc + "\t1280\t720\t30\t";
    const std::size_t skeletonAt = rows.find("\n" + skeleton);
    ASSERT_NE(skeletonAt, std::string::npos) << rows;
    const std::string bundle =
        wintest::readFileBytes(dir + L"uiassets\\discovered\\" + widen(name) + L".scene");
    // Every control the game addressed, the footer's label under the footer,
    // and the labels the calls gave.
    for (const char* line :
         {"N\t0\t-\t-\tTitleLabel\t", "N\t0\t-\t-\tPlayButton\t", "N\t0\t-\t-\tOptionsButton\t",
          "N\t0\t-\t-\tCreditsButton\t", "N\t0\t-\t-\tQuitButton\t", "N\t0\t-\t-\tNewsButton\t",
          "N\t0\t-\t-\tFooter\t", "N\t1\t-\t-\tVersionLabel\t", "T\tTitleLabel\tMain Menu\r\n",
          "T\tPlayButton\tPlay\r\n", "T\tFooter.VersionLabel\tversion 1.0\r\n",
          "#   PlayButton.Init(string, number): \"Play\", 1 (1)\r\n"}) {
        EXPECT_NE(bundle.find(line), std::string::npos) << line << " in\n" << bundle;
    }

    // The author moves both into place; the next run knows the movie.
    const std::string skeletonLine =
        rows.substr(skeletonAt + 1, rows.find('\n', skeletonAt + 1) - skeletonAt);
    wintest::writeFileBytes(registryPath, registry + skeletonLine);
    wintest::writeFileBytes(dir + L"uiassets\\scenes\\" + widen(name) + L".scene", bundle);
    ASSERT_EQ(runHost(dir, "--movie movies/MainMenu.swf --out second.png" + calls, output), 0)
        << output;
    EXPECT_NE(output.find("player create: scene=" + name + " (1280x720 @30)"), std::string::npos)
        << output;
    EXPECT_NE(output.find("bundle loaded: " + name + " (8 nodes)"), std::string::npos) << output;
    EXPECT_EQ(output.find("UNIDENTIFIED"), std::string::npos) << output;
}
