// Resolving a node's image that names a directory of frame files, as each
// draw does: the current frame's file exists; the directory exists but holds
// none of the node's 100 frames (every frame file is tried, which is also
// what a missing directory cost before the directory check); the directory
// is missing (one failed open and the directory check).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "object_node.h"
#include "scene_images.h"

namespace {

// A scratch working directory with "frames/1.png" .. "frames/3.png" and an
// empty directory "empty"; removed at exit.
struct FrameFiles {
    FrameFiles() {
        char pattern[] = "/tmp/yoxi_frames_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
        dir = pattern;
        mkdir("frames", 0755);
        mkdir("empty", 0755);
        for (int i = 1; i <= 3; ++i) {
            std::FILE* f = std::fopen(framePath(i).c_str(), "wb");
            if (f == nullptr) std::abort();
            std::fclose(f);
        }
    }
    ~FrameFiles() {
        for (int i = 1; i <= 3; ++i) std::remove(framePath(i).c_str());
        rmdir("frames");
        rmdir("empty");
        if (chdir("/tmp") == 0) rmdir(dir.c_str());
    }
    static std::string framePath(int i) { return "frames/" + std::to_string(i) + ".png"; }
    std::string dir;
};

void resolve(benchmark::State& state, const char* image, int currentFrame, int totalFrames) {
    static FrameFiles files;
    shim::NodeRef node = shim::makeObjectNode();
    node->image = image;
    node->currentFrame = currentFrame;
    node->totalFrames = totalFrames;
    std::string path;
    for (auto _ : state) {
        path = shim::resolveNodeImagePath(*node);
        benchmark::DoNotOptimize(path);
    }
    if (path != (image == std::string("frames") ? FrameFiles::framePath(currentFrame) : ""))
        state.SkipWithError("unexpected path");
}

}  // namespace

BENCHMARK_CAPTURE(resolve, current_frame_exists, "frames", 2, 3);
BENCHMARK_CAPTURE(resolve, existing_directory_without_its_100_frames, "empty", 5, 100);
BENCHMARK_CAPTURE(resolve, missing_directory_of_100_frames, "missing", 5, 100);
