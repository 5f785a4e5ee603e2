// The library's own work per frame when it draws a scene, without a device:
// the quads go to a recorder. A 200-node scene of 16 x 16 images, each its
// own file (the image scene of scene_draw_win), with short paths and with
// paths of a real game's length, and with short paths after the caches were
// filled with other data.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "object_node.h"
#include "player_record.h"
#include "png_writer.h"
#include "recording_quads.h"
#include "scene_drawing.h"
#include "scratch_directory.h"
#include "shim_state.h"
#include "software_gdraw.h"
#include "texture_cache.h"

namespace {

constexpr int kNodes = 200;

// `cold`: before each draw, untimed, 32 MB are written, as the game's own
// frame and the device's work would leave the caches: what the walk costs
// when its nodes and records come from memory.
void drawImageScene(benchmark::State& state, const char* folder, bool cold) {
    // Removed again when the benchmark ends.
    static const testsupport::ScratchDirectory scratch("yoxi_walk_bench");
    if (!scratch.ok()) std::abort();
    mkdir(folder, 0755);
    softgdraw::SoftwareGDraw gdraw(64, 64);
    shim::shimState().installGDraw(gdraw.table());
    YoxiPlayer player;
    player.root = shim::makeObjectNode();
    player.stageWidth = player.displayWidth = 1280;
    player.stageHeight = player.displayHeight = 720;
    std::vector<std::uint8_t> px(16 * 16 * 4, 200);
    for (int i = 0; i < kNodes; ++i) {
        const std::string path = std::string(folder) + "/" + std::to_string(i) + ".png";
        pngwriter::writePng(path, 16, 16, px);
        shim::NodeRef n = shim::makeObjectNode();
        n->x = (i % 20) * 60;
        n->y = (i / 20) * 60;
        n->image = path;
        player.root->appendChild(n);
    }
    shim::RecordingQuadRenderer recorder;
    recorder.isReady = true;
    shim::setQuadRendererForTesting(&recorder);
    shim::drawScene(&player);
    std::vector<unsigned char> elsewhere(cold ? 32u << 20 : 0u);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (std::size_t i = 0; i < elsewhere.size(); i += 64) ++elsewhere[i];
            state.ResumeTiming();
        }
        recorder.quads.clear();
        shim::drawScene(&player);
    }
    benchmark::DoNotOptimize(elsewhere.data());
    if (recorder.quads.size() != kNodes) state.SkipWithError("not every image was drawn");
    shim::setQuadRendererForTesting(nullptr);
    shim::shimState().gdraw = nullptr;
}

}  // namespace

BENCHMARK_CAPTURE(drawImageScene, short_paths, "img", false);
BENCHMARK_CAPTURE(drawImageScene, long_paths, "uiassets_images_main_menu_buttons", false);
// A fixed count: each draw is preceded by the untimed 32 MB.
BENCHMARK_CAPTURE(drawImageScene, short_paths_cold, "img", true)->Iterations(2000);
