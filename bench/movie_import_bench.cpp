// Importing a movie against merely inflating the same file, and shapes
// rasterised per second.
//
// A zlib movie is written once with the project's writer: 200 named
// placements of sprites (each holding two shapes with gradient and solid
// fills and a line) over a bitmap-filled background. BM_InflateOnly only
// decompresses it; BM_ReadMovie reads the whole movie (tags, dictionary,
// timeline); BM_ImportScene reads it and makes the scene (node lines and
// every image, nothing written to disk). BM_RasteriseShapes draws the
// movie's first frame and reports shapes drawn per second.
// BM_FilterBlurPass blurs an alpha plane by a filter's box blur at widths
// from 3 to 255 px. BM_ImportFramesWithNamedParts imports a named sprite of 100 frames with
// 200 named parts that stay the same in every frame, and one above them that
// moves.
//
// The same comparison on a real movie no one here wrote: BM_RealInflateOnly
// and BM_RealImportScene take flowplayer.controls.swf (35 linked sprites,
// 207 images) from the directory tools/fetch-test-movies.sh fills
// (YOXI_TEST_MOVIES_DIR in the environment overrides it); they are skipped
// with a message when it is not there.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene_import.h"
#include "swf_box_blur.h"
#include "swf_container.h"
#include "swf_movie.h"
#include "swf_raster.h"
#include "swf_writer.h"

namespace {

namespace w = swfwriter;

const w::Bytes& movieFile() {
    static const w::Bytes file = [] {
        w::TagList t;
        w::Bytes rgba;
        for (int i = 0; i < 64 * 64; ++i) {
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i),
                                     static_cast<std::uint8_t>(i >> 4), 200, 255});
        }
        t.add(36, w::defineBitsLossless32(1, 64, 64, rgba, true));
        w::ShapeBuilder bg(3);
        bg.setFill1(bg.bitmapFill(0x40, 1, w::Matrix::scale(20, 20)));
        bg.rectangle(0, 0, 1280 * 20, 720 * 20);
        t.add(32, bg.defineShape(2, {0, 1280 * 20, 0, 720 * 20}));
        w::ShapeBuilder a(3);
        a.setFill1(a.gradientFill(0x10, w::Matrix::scale(0.004, 0.004, 800, 400),
                                  {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}}));
        a.setLine(a.lineStyle(40, {0, 0, 0, 255}));
        a.moveTo(0, 0);
        a.lineTo(1600, 0);
        a.curveTo(2000, 400, 1600, 800);
        a.lineTo(0, 800);
        a.lineTo(0, 0);
        t.add(32, a.defineShape(3, {-40, 2040, -40, 840}));
        w::ShapeBuilder b(3);
        b.setFill1(b.solidFill({250, 250, 0, 200}));
        b.rectangle(200, 200, 400, 300);
        t.add(32, b.defineShape(4, {200, 600, 200, 500}));
        w::TagList sprite;
        for (std::uint16_t d : {1, 2}) {
            w::Place p;
            p.character = d == 1 ? 3 : 4;
            p.depth = d;
            sprite.add(26, w::placeObject2or3(p));
        }
        sprite.showFrame();
        t.add(39, w::defineSprite(5, 1, sprite));
        w::Place back;
        back.character = 2;
        back.depth = 1;
        t.add(26, w::placeObject2or3(back));
        for (int i = 0; i < 200; ++i) {
            w::Place p;
            p.character = 5;
            p.depth = static_cast<std::uint16_t>(2 + i);
            p.name = "item" + std::to_string(i);
            p.matrix = w::Matrix::translate((i % 20) * 1200 + 200, (i / 20) * 1300 + 200);
            t.add(26, w::placeObject2or3(p));
        }
        t.showFrame();
        return w::movie(10, 1280, 720, 30, 1, t, w::Compression::Zlib);
    }();
    return file;
}

// A named sprite of 100 frames whose background changes every frame, over
// which lie 200 named parts that stay (each a sprite of one shape) and,
// above them all, one that moves across the first row of them: the parts
// that stay become child nodes, the frames are drawn without them, and the
// parts the moving one passes over are found.
const w::Bytes& framesWithPartsFile() {
    static const w::Bytes file = [] {
        w::TagList t;
        for (std::uint16_t id : {1, 2}) {
            w::ShapeBuilder s(3);
            s.setFill1(s.solidFill({static_cast<std::uint8_t>(id * 100), 40, 40, 255}));
            s.rectangle(0, 0, 1280 * 20, 720 * 20);
            t.add(32, s.defineShape(id, {0, 1280 * 20, 0, 720 * 20}));
        }
        w::ShapeBuilder part(3);
        part.setFill1(part.solidFill({250, 250, 0, 255}));
        part.rectangle(0, 0, 800, 600);
        t.add(32, part.defineShape(3, {0, 800, 0, 600}));
        w::TagList inner;
        w::Place shape;
        shape.character = 3;
        inner.add(26, w::placeObject2or3(shape));
        inner.showFrame();
        t.add(39, w::defineSprite(4, 1, inner));
        w::TagList panel;
        constexpr int kFrames = 100;
        for (int f = 0; f < kFrames; ++f) {
            w::Place back;
            back.character = f % 2 == 0 ? 1 : 2;
            back.depth = 1;
            back.move = f > 0;
            panel.add(26, w::placeObject2or3(back));
            w::Place moving;
            moving.character = f == 0 ? 4 : -1;
            moving.depth = 300;
            moving.move = f > 0;
            moving.name = f == 0 ? "Moving" : "";
            moving.matrix = w::Matrix::translate(f * 40, 0);
            panel.add(26, w::placeObject2or3(moving));
            for (int i = 0; f == 0 && i < 200; ++i) {
                w::Place p;
                p.character = 4;
                p.depth = static_cast<std::uint16_t>(3 + i);
                p.name = "part" + std::to_string(i);
                p.matrix = w::Matrix::translate((i % 20) * 1200 + 200, (i / 20) * 1300 + 200);
                panel.add(26, w::placeObject2or3(p));
            }
            panel.showFrame();
        }
        t.add(39, w::defineSprite(5, kFrames, panel));
        w::Place p;
        p.character = 5;
        p.name = "Panel";
        t.add(26, w::placeObject2or3(p));
        t.showFrame();
        return w::movie(10, 1280, 720, 30, 1, t, w::Compression::Zlib);
    }();
    return file;
}

// The real movie's bytes, empty when it has not been fetched.
const w::Bytes& realMovieFile() {
    static const w::Bytes file = [] {
        const char* env = std::getenv("YOXI_TEST_MOVIES_DIR");
        const std::string dir = env != nullptr && env[0] != '\0' ? env : YOXI_TEST_MOVIES_DIR;
        std::ifstream f(dir + "/flowplayer.controls.swf", std::ios::binary);
        return w::Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }();
    return file;
}

void BM_InflateOnly(benchmark::State& state) {
    const w::Bytes& f = movieFile();
    for (auto _ : state) {
        const swf::SwfContainer c = swf::readSwfContainer(f.data(), f.size());
        benchmark::DoNotOptimize(c.bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size()));
}
BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond);

void BM_ReadMovie(benchmark::State& state) {
    const w::Bytes& f = movieFile();
    for (auto _ : state) {
        const swf::SwfMovie m = swf::readSwfMovie(f.data(), f.size());
        benchmark::DoNotOptimize(m.shapes.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size()));
}
BENCHMARK(BM_ReadMovie)->Unit(benchmark::kMillisecond);

void BM_ImportScene(benchmark::State& state) {
    const w::Bytes& f = movieFile();
    for (auto _ : state) {
        const swf::SwfMovie m = swf::readSwfMovie(f.data(), f.size());
        const yoxi_import::ImportedScene s = yoxi_import::importScene(m, "Bench");
        benchmark::DoNotOptimize(s.images.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size()));
}
BENCHMARK(BM_ImportScene)->Unit(benchmark::kMillisecond);

void BM_ImportFramesWithNamedParts(benchmark::State& state) {
    const w::Bytes& f = framesWithPartsFile();
    for (auto _ : state) {
        const swf::SwfMovie m = swf::readSwfMovie(f.data(), f.size());
        const yoxi_import::ImportedScene s = yoxi_import::importScene(m, "Bench");
        benchmark::DoNotOptimize(s.images.size());
        state.counters["nodes"] = s.nodes;
        state.counters["images"] = static_cast<double>(s.images.size());
    }
}
BENCHMARK(BM_ImportFramesWithNamedParts)->Unit(benchmark::kMillisecond);

void BM_RealInflateOnly(benchmark::State& state) {
    const w::Bytes& f = realMovieFile();
    if (f.empty()) {
        state.SkipWithError("flowplayer.controls.swf not fetched (tools/fetch-test-movies.sh)");
        return;
    }
    for (auto _ : state) {
        const swf::SwfContainer c = swf::readSwfContainer(f.data(), f.size());
        benchmark::DoNotOptimize(c.bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size()));
}
BENCHMARK(BM_RealInflateOnly)->Unit(benchmark::kMillisecond);

void BM_RealImportScene(benchmark::State& state) {
    const w::Bytes& f = realMovieFile();
    if (f.empty()) {
        state.SkipWithError("flowplayer.controls.swf not fetched (tools/fetch-test-movies.sh)");
        return;
    }
    int shapes = 0;
    double filterWork = 0;
    for (auto _ : state) {
        const swf::SwfMovie m = swf::readSwfMovie(f.data(), f.size());
        const yoxi_import::ImportedScene s = yoxi_import::importScene(m, "Bench");
        shapes += s.shapesDrawn;
        filterWork = s.filterWork;
        benchmark::DoNotOptimize(s.images.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size()));
    state.counters["shapes/s"] =
        benchmark::Counter(static_cast<double>(shapes), benchmark::Counter::kIsRate);
    // What the import's filters take of the limit of one movie's
    // (kMaxFilterWorkPerRenderer), in its units.
    state.counters["filter_work"] = filterWork;
}
BENCHMARK(BM_RealImportScene)->Unit(benchmark::kMillisecond);

void BM_RasteriseShapes(benchmark::State& state) {
    const w::Bytes& f = movieFile();
    const swf::SwfMovie m = swf::readSwfMovie(f.data(), f.size());
    const swf::SwfRenderer renderer(m);
    const auto list = swf::placementsOf(m.timeline.displayList(0));
    const swf::SwfMatrix toPixels{0.05, 0, 0, 0.05, 0, 0};
    for (auto _ : state) {
        const swf::SwfImage img = swf::rasterize(
            [&](cairo_t* cr) {
                renderer.drawPlacements(cr, list, toPixels, swf::SwfColorTransform{});
            },
            0, 0, 1280, 720);
        benchmark::DoNotOptimize(img.rgba.data());
    }
    state.counters["shapes/s"] =
        benchmark::Counter(static_cast<double>(renderer.shapesDrawn), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RasteriseShapes)->Unit(benchmark::kMillisecond);

// One pass of a filter's box blur along x and one along y over a 512 x 512
// alpha plane, at a blur of Arg px: the running sum makes the cost the same
// whatever the width.
void BM_FilterBlurPass(benchmark::State& state) {
    constexpr int kSide = 512;
    std::vector<std::uint8_t> from(kSide * kSide), to(kSide * kSide);
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<std::uint8_t>(i * 7);
    const swf::BytePlane a{from.data(), kSide, kSide, 1, kSide};
    const swf::BytePlane b{to.data(), kSide, kSide, 1, kSide};
    const double width = static_cast<double>(state.range(0));
    for (auto _ : state) {
        swf::boxBlurPass(a, b, width, true);
        swf::boxBlurPass(b, a, width, false);
        benchmark::DoNotOptimize(from.data());
    }
    state.SetBytesProcessed(state.iterations() * 2 * kSide * kSide);
}
BENCHMARK(BM_FilterBlurPass)->Arg(3)->Arg(15)->Arg(63)->Arg(255)->Unit(benchmark::kMicrosecond);

}  // namespace
