// The DLL unloaded by a game whose scene shows frame directories, which the
// library watches for change notifications on the system's thread pool. A
// game that destroys its player and unloads the DLL has it unmapped at once,
// and can load it again and draw; a frame file added to a frame directory
// that was there before the game started is drawn once the notification is
// counted. A game that unloads the DLL with a player left alive does not
// crash: the watches keep the DLL mapped.
//
// This program loads the DLL itself (not through wintest::shimDll, which
// keeps it loaded for the whole process).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reference_gdraw.h"
#include "win_test_support.h"

namespace {

// A 2 x 2 opaque red PNG.
const char kRedPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
    "\x00\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63"
    "\xf8\xcf\xc0\xf0\x1f\x84\x19\x60\x0c\x00\x47\xca\x07\xf9\x67\x59\x6e\xb7\x00\x00\x00\x00"
    "\x49\x45\x4e\x44\xae\x42\x60\x82";

const wchar_t kDllName[] = L"yoxi_shim_w64.dll";

// The scene of movie "123456789": one node showing the frame directory
// uiassets/frames/anim (two levels below the game directory, made before
// the DLL is loaded), 8 x 8 at the origin.
void writeGame() {
    const std::wstring dir = wintest::scratchDir();
    for (const wchar_t* sub :
         {L"uiassets", L"uiassets\\scenes", L"uiassets\\frames", L"uiassets\\frames\\anim"})
        CreateDirectoryW((dir + sub).c_str(), nullptr);
    wintest::writeFileBytes(dir + L"uiassets\\scenes.tsv", "M\t9\tcbf43926\t64\t64\t30\t\r\n");
    wintest::writeFileBytes(dir + L"uiassets\\scenes\\M.scene",
                            "N\t0\t-\t-\tanim\tuiassets/frames/anim\t1\t0\t0\t4\t4\r\n");
}

const std::wstring& frameDirectory() {
    static const std::wstring path = wintest::scratchDir() + L"uiassets\\frames\\anim";
    return path;
}

// The entry points a game uses here, from one loaded copy of the DLL.
struct Shim {
    decltype(&YoxiPlayerCreateFromMemory) create = nullptr;
    decltype(&YoxiPlayerSetDisplaySize) setDisplaySize = nullptr;
    decltype(&YoxiSetGDraw) setGDraw = nullptr;
    decltype(&YoxiPlayerDraw) draw = nullptr;
    decltype(&YoxiPlayerDestroy) destroy = nullptr;

    template <class F>
    static void find(HMODULE dll, const char* name, F& slot) {
        slot = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
    }
    bool resolve(HMODULE dll) {
        find(dll, "YoxiPlayerCreateFromMemory", create);
        find(dll, "YoxiPlayerSetDisplaySize", setDisplaySize);
        find(dll, "YoxiSetGDraw", setGDraw);
        find(dll, "YoxiPlayerDraw", draw);
        find(dll, "YoxiPlayerDestroy", destroy);
        return create && setDisplaySize && setGDraw && draw && destroy;
    }
};

struct Game {
    refhost::Device device;
    refhost::RenderTarget target;
    std::vector<std::uint8_t> pixels;

    bool create() { return device.create() && target.create(device.device, 64, 64); }
    // Draws the player once over a blue clear and reads the pixels back.
    void draw(const Shim& shim, YoxiPlayer* player) {
        target.bind(device.context);
        target.clear(device.context, 0, 0, 1, 1);
        shim.draw(player);
        pixels = target.readBack(device.device, device.context);
    }
    bool frameDrawn() const {
        const std::size_t at = (4 * 64 + 4) * 4;
        return pixels.size() == 64 * 64 * 4 && pixels[at] == 255 && pixels[at + 2] == 0;
    }
};

YoxiPlayer* makePlayer(const Shim& shim) {
    unsigned char setup[64] = {};
    YoxiPlayer* player = shim.create("123456789", 9, setup);
    if (player != nullptr) shim.setDisplaySize(player, 64, 64);
    return player;
}

// Twice: the DLL is loaded, its player draws the frame directory (empty at
// first, its time settled), a frame file is added while it runs and is drawn
// by a later draw, the player is destroyed and the DLL unloaded.
TEST(DllUnload, UnloadedAtOnceAfterTheLastPlayerIsDestroyed) {
    writeGame();
    const std::wstring frame = frameDirectory() + L"\\1.png";
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        DeleteFileW(frame.c_str());
        // Its time settled: only a change notification makes the library
        // look at it again.
        ASSERT_TRUE(wintest::setModifiedFromNow(frameDirectory(), -3600));
        HMODULE dll = LoadLibraryW((wintest::programDir() + kDllName).c_str());
        ASSERT_NE(dll, nullptr);
        Shim shim;
        ASSERT_TRUE(shim.resolve(dll));
        {
            Game game;
            ASSERT_TRUE(game.create());
            refhost::ReferenceGDraw gdraw(game.device.device, game.device.context);
            YoxiPlayer* player = makePlayer(shim);
            ASSERT_NE(player, nullptr);
            shim.setGDraw(gdraw.table());
            for (int draw = 0; draw < 3; ++draw) {
                game.draw(shim, player);          // the directory is watched from the first
                EXPECT_FALSE(game.frameDrawn());  // no frame file yet
            }
            wintest::writeFileBytes(frame, std::string(kRedPng, sizeof kRedPng - 1));
            // The change is counted a moment after it was made, on the
            // pool's thread; the game draws on until then (at most 10 s).
            game.draw(shim, player);
            for (int draws = 1; draws < 2000 && !game.frameDrawn(); ++draws) {
                Sleep(5);
                game.draw(shim, player);
            }
            EXPECT_TRUE(game.frameDrawn()) << "the added frame file was never drawn";
            shim.destroy(player);
            shim.setGDraw(nullptr);
        }
        ASSERT_TRUE(FreeLibrary(dll));
        EXPECT_EQ(GetModuleHandleW(kDllName), nullptr) << "the DLL stayed mapped";
    }
}

// A game that unloads the DLL while its player is alive leaves the watches
// registered; their reference keeps the DLL mapped, so their callbacks, run
// for the changes made after the unload, find their code. (Last in this
// program: the DLL stays.)
TEST(DllUnload, UnloadingWithAPlayerAliveKeepsTheDllForItsWatches) {
    writeGame();
    wintest::writeFileBytes(frameDirectory() + L"\\1.png",
                            std::string(kRedPng, sizeof kRedPng - 1));
    HMODULE dll = LoadLibraryW((wintest::programDir() + kDllName).c_str());
    ASSERT_NE(dll, nullptr);
    Shim shim;
    ASSERT_TRUE(shim.resolve(dll));
    Game game;
    ASSERT_TRUE(game.create());
    refhost::ReferenceGDraw gdraw(game.device.device, game.device.context);
    YoxiPlayer* player = makePlayer(shim);
    ASSERT_NE(player, nullptr);
    shim.setGDraw(gdraw.table());
    game.draw(shim, player);
    EXPECT_TRUE(game.frameDrawn());
    shim.setGDraw(nullptr);
    ASSERT_TRUE(FreeLibrary(dll));
    EXPECT_NE(GetModuleHandleW(kDllName), nullptr);
    for (int i = 0; i < 5; ++i) {
        const std::wstring name = frameDirectory() + L"\\" + std::to_wstring(i + 2) + L".png";
        wintest::writeFileBytes(name, "x");
        DeleteFileW(name.c_str());
    }
    // Lets the callbacks run before the program ends; a callback in
    // unmapped code would end the program with a fault.
    Sleep(200);
}

}  // namespace
