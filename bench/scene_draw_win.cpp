// scene_draw_win: the cost of drawing scenes with the library's batched quad
// pipeline, next to drawing the same quads one at a time.
//
// On one Direct3D 11 device, in one run, with the variants interleaved, it
// times
//   - the per-quad loop: the quads a scene draws, replayed with one map of a
//     constant buffer and one draw per quad (the pipeline before batching),
//   - the library's YoxiPlayerDraw of the same scene,
// for a 200-node image scene and for a scene of about 1,000 glyphs in
// labels (the game's bitmap font: DejaVu Sans through the reference host's
// provider). For each it gives the submit time (the draw call returning,
// without waiting) and the frame time (submit and wait for the device), and
// the ratio R of the library's time over the per-quad loop's. It also times
// the image scene with directory images beside the one with image files
// (the two drawn frame by frame in turn), counts the device draws of a frame
// beside the texture changes in drawing order, and times the first drawn
// frame of a new player.
//
//   cmake --build build/win --target scene_draw_win
//   export
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=33554432
//   tools/wine-run.sh build/win build/win/bin/scene_draw_win.exe [frames]
// (it runs in a scratch directory it makes under the working directory.)
#include <d3d11.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fonts.h"
#include "frame_directory.h"
#include "menu_labels.h"
#include "per_quad_pipeline_win32.h"
#include "player.h"
#include "player_record.h"
#include "png_writer.h"
#include "quad_renderer.h"
#include "recording_quads.h"
#include "reference_gdraw.h"
#include "shim_state.h"
#include "truetype_font_provider.h"

namespace {

constexpr int kNodes = 200;
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kRounds = 3;

double nowSeconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Waits until the device has finished everything submitted so far.
void finish(ID3D11Device* device, ID3D11DeviceContext* context) {
    static ID3D11Query* query = [&] {
        D3D11_QUERY_DESC qd{D3D11_QUERY_EVENT, 0};
        ID3D11Query* q = nullptr;
        device->CreateQuery(&qd, &q);
        return q;
    }();
    context->End(query);
    BOOL done = FALSE;
    while (context->GetData(query, &done, sizeof done, 0) != S_OK || !done) {
    }
}

void writeImage(const std::string& path, int w, int h, unsigned char shade) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4, shade);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 200;
    pngwriter::writePng(path, w, h, px);
}

YoxiPlayer* makePlayer(const char* name) {
    YoxiPlayer* player = shim::createPlayer(nullptr, 0, name);
    player->stageWidth = kWidth;
    player->stageHeight = kHeight;
    player->displayWidth = kWidth;
    player->displayHeight = kHeight;
    return player;
}

// 200 nodes of 16 x 16 images, each its own file (or frame directory).
YoxiPlayer* makeImageScene(const char* name, const std::string& folder, bool directories) {
    YoxiPlayer* player = makePlayer(name);
    for (int i = 0; i < kNodes; ++i) {
        shim::NodeRef n = shim::makeObjectNode();
        n->x = (i % 20) * 60;
        n->y = (i / 20) * 60;
        n->image = directories ? folder + "/n" + std::to_string(i)
                               : folder + "/" + std::to_string(i) + ".png";
        player->root->appendChild(n);
    }
    return player;
}

// Labels of a menu with a few lists: about 1,000 glyphs.
YoxiPlayer* makeGlyphScene() {
    YoxiPlayer* player = makePlayer("glyphs");
    benchscene::appendMenuLabels(player->root);
    return player;
}

// The quads a scene asks for, recorded without a device.
std::vector<shim::RecordedQuad> recordQuads(YoxiPlayer* player) {
    shim::RecordingQuadRenderer recorder;
    recorder.isReady = true;
    shim::setQuadRendererForTesting(&recorder);
    YoxiPlayerDraw(player);
    shim::setQuadRendererForTesting(nullptr);
    return recorder.quads;
}

int textureChanges(const std::vector<shim::RecordedQuad>& quads) {
    int changes = 0;
    const void* previous = nullptr;
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (i == 0 || quads[i].view != previous) ++changes;
        previous = quads[i].view;
    }
    return changes;
}

struct Times {
    double submit = 0;
    double frame = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    CreateDirectoryA("scene_draw_bench", nullptr);
    SetCurrentDirectoryA("scene_draw_bench");
    for (const char* folder : {"img", "frames", "fresh"}) CreateDirectoryA(folder, nullptr);
    for (int i = 0; i < kNodes; ++i) {
        const unsigned char shade = static_cast<unsigned char>(40 + i);
        writeImage("img/" + std::to_string(i) + ".png", 16, 16, shade);
        writeImage("fresh/" + std::to_string(i) + ".png", 16, 16, shade);
        const std::string dir = "frames/n" + std::to_string(i);
        CreateDirectoryA(dir.c_str(), nullptr);
        writeImage(dir + "/1.png", 16, 16, shade);
    }

    // A frame directory changed less than a few seconds ago is listed again
    // at every draw (its time may not show the next change yet); a game's
    // directories are older than that.
    Sleep(static_cast<DWORD>(shim::kFrameDirectorySettleSeconds * 1000 + 500));

    refhost::Device device;
    refhost::RenderTarget target;
    if (!device.create() || !target.create(device.device, kWidth, kHeight)) {
        std::fprintf(stderr, "no Direct3D 11 device\n");
        return 1;
    }
    refhost::ReferenceGDraw gdraw(device.device, device.context);
    YoxiSetGDraw(gdraw.table());
    refhost::TruetypeFontProvider font;
    if (!font.load("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf")) {
        std::fprintf(stderr, "no DejaVu Sans (fonts-dejavu-core)\n");
        return 1;
    }
    const BitmapFontProvider provider = font.provider();
    YoxiFontInstallBitmapUTF8(&provider, "Galvorine_11", -1, 0);

    // The time to the first drawn frame of a new player: its tree, its
    // images decoded and uploaded, the pipeline made, drawn and finished.
    double firstFrame = 0;
    {
        const double start = nowSeconds();
        YoxiPlayer* fresh = makeImageScene("fresh", "fresh", false);
        target.bind(device.context);
        YoxiPlayerDraw(fresh);
        finish(device.device, device.context);
        firstFrame = nowSeconds() - start;
        YoxiPlayerDestroy(fresh);
    }

    YoxiPlayer* files = makeImageScene("files", "img", false);
    YoxiPlayer* dirs = makeImageScene("dirs", "frames", true);
    YoxiPlayer* glyphs = makeGlyphScene();
    target.bind(device.context);
    YoxiPlayerDraw(files);  // textures made before recording
    // The library's own work per frame, without a device.
    auto withoutDevice = [&](YoxiPlayer* player) {
        shim::RecordingQuadRenderer recorder;
        recorder.isReady = true;
        shim::setQuadRendererForTesting(&recorder);
        YoxiPlayerDraw(player);  // its directories looked at once
        const double start = nowSeconds();
        for (int i = 0; i < frames; ++i) {
            recorder.quads.clear();
            YoxiPlayerDraw(player);
        }
        shim::setQuadRendererForTesting(nullptr);
        return (nowSeconds() - start) / frames;
    };
    const std::vector<shim::RecordedQuad> imageQuads = recordQuads(files);
    // Recorded without the pipeline's glyph atlas, each glyph has a texture
    // of its own, as the per-quad loop drew them; then the font is taken
    // again, and the library's glyphs go into its atlas.
    const std::vector<shim::RecordedQuad> glyphQuads = recordQuads(glyphs);
    const double cpuGlyphs = withoutDevice(glyphs);
    shim::resetCapturedFontForTesting();
    YoxiFontInstallBitmapUTF8(&provider, "Galvorine_11", -1, 0);
    const double cpuFiles = withoutDevice(files);
    const double cpuDirs = withoutDevice(dirs);

    perquad::PerQuadPipeline perQuad;
    if (!perQuad.create(device.device)) {
        std::fprintf(stderr, "per-quad shaders failed\n");
        return 1;
    }
    auto replay = [&](const std::vector<shim::RecordedQuad>& quads) {
        perQuad.begin(device.context, kWidth, kHeight);
        perQuad.drawRecorded(device.context, quads);
    };

    auto timeIt = [&](auto&& drawFrame) {
        for (int i = 0; i < 20; ++i) {  // warm-up
            target.bind(device.context);
            drawFrame();
            finish(device.device, device.context);
        }
        Times t;
        for (int i = 0; i < frames; ++i) {
            target.bind(device.context);
            const double start = nowSeconds();
            drawFrame();
            const double submitted = nowSeconds();
            finish(device.device, device.context);
            const double done = nowSeconds();
            t.submit += submitted - start;
            t.frame += done - start;
        }
        t.submit /= frames;
        t.frame /= frames;
        return t;
    };

    enum Variant { PerQuadImages, LibraryImages, PerQuadGlyphs, LibraryGlyphs };
    constexpr int kVariants = 4;
    Times totals[kVariants];
    int imageDraws = 0, glyphDraws = 0;
    for (int r = 0; r < kRounds; ++r) {
        // The order rotates from round to round, so no variant always runs
        // first or last.
        for (int k = 0; k < kVariants; ++k) {
            const int v = (r + k) % kVariants;
            Times t;
            switch (v) {
                case PerQuadImages: t = timeIt([&] { replay(imageQuads); }); break;
                case LibraryImages:
                    t = timeIt([&] { YoxiPlayerDraw(files); });
                    imageDraws = shim::lastQuadBatchDeviceDraws();
                    break;
                case PerQuadGlyphs: t = timeIt([&] { replay(glyphQuads); }); break;
                default:
                    t = timeIt([&] { YoxiPlayerDraw(glyphs); });
                    glyphDraws = shim::lastQuadBatchDeviceDraws();
                    break;
            }
            totals[v].submit += t.submit / kRounds;
            totals[v].frame += t.frame / kRounds;
        }
    }

    // Directory images beside image files, frame by frame in turn (the
    // order swapped every frame), so that both see the same load of the
    // shared machine and of the software device.
    Times pairFiles, pairDirs;
    {
        auto timeOne = [&](YoxiPlayer* player, Times& t) {
            target.bind(device.context);
            const double start = nowSeconds();
            YoxiPlayerDraw(player);
            const double submitted = nowSeconds();
            finish(device.device, device.context);
            t.submit += submitted - start;
            t.frame += nowSeconds() - start;
        };
        Times warmUp;
        for (int i = 0; i < 20; ++i) {
            timeOne(files, warmUp);
            timeOne(dirs, warmUp);
        }
        const int pairs = frames * kRounds;
        for (int i = 0; i < pairs; ++i) {
            if (i % 2 == 0) {
                timeOne(files, pairFiles);
                timeOne(dirs, pairDirs);
            } else {
                timeOne(dirs, pairDirs);
                timeOne(files, pairFiles);
            }
        }
        for (Times* t : {&pairFiles, &pairDirs}) {
            t->submit /= pairs;
            t->frame /= pairs;
        }
    }

    YoxiPlayer* nothing = makePlayer("empty");
    const Times empty = timeIt([&] { YoxiPlayerDraw(nothing); });

    std::printf("%d frames x %d rounds, display %dx%d\n", frames, kRounds, kWidth, kHeight);
    auto line = [](const char* scene, const char* measure, double perQuadTime, double library) {
        std::printf("%-28s %-6s per-quad %9.1f us  library %9.1f us  ratio %.4f (1/%.1f)\n", scene,
                    measure, perQuadTime * 1e6, library * 1e6, library / perQuadTime,
                    perQuadTime / library);
    };
    char imageScene[64], glyphScene[64];
    std::snprintf(imageScene, sizeof imageScene, "image scene (%zu quads)", imageQuads.size());
    std::snprintf(glyphScene, sizeof glyphScene, "glyph scene (%zu glyphs)", glyphQuads.size());
    line(imageScene, "submit", totals[PerQuadImages].submit, totals[LibraryImages].submit);
    line(imageScene, "frame", totals[PerQuadImages].frame, totals[LibraryImages].frame);
    line(glyphScene, "submit", totals[PerQuadGlyphs].submit, totals[LibraryGlyphs].submit);
    line(glyphScene, "frame", totals[PerQuadGlyphs].frame, totals[LibraryGlyphs].frame);
    std::printf(
        "directory images beside image files: frame %9.1f us  %9.1f us  ratio %.2f  (submit "
        "%.1f us  %.1f us  ratio %.2f; frame by frame in turn)\n",
        pairDirs.frame * 1e6, pairFiles.frame * 1e6, pairDirs.frame / pairFiles.frame,
        pairDirs.submit * 1e6, pairFiles.submit * 1e6, pairDirs.submit / pairFiles.submit);
    std::printf(
        "device draws per frame: image scene %d (texture changes %d), glyph scene %d "
        "(texture changes %d)\n",
        imageDraws, textureChanges(imageQuads), glyphDraws, textureChanges(glyphQuads));
    std::printf(
        "the library's own work per frame (no device): image files %.1f us, directory "
        "images %.1f us, glyph scene %.1f us\n",
        cpuFiles * 1e6, cpuDirs * 1e6, cpuGlyphs * 1e6);
    std::printf("an empty scene (the game's state saved and given back): submit %.1f us\n",
                empty.submit * 1e6);
    std::printf("first drawn frame of a new player (200 new images): %.1f ms\n", firstFrame * 1e3);
    return 0;
}
