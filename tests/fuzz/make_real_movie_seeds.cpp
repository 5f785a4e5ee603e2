// Writes extra seeds of the swf_movie fuzz target into a build folder (never
// into the repository): the real movies that tools/fetch-test-movies.sh
// fetched, each decompressed to an uncompressed movie (the fuzzer mutates
// tags, not compressed bytes), and small movies of the shapes the importer's
// hostile-movie tests use (deep nesting, glyph advances at the edge of 32
// bits, frames far apart). Usage: make_real_movie_seeds MOVIES_DIR OUT_DIR
// (a missing MOVIES_DIR gives only the small movies).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "swf_container.h"
#include "swf_error.h"
#include "swf_test_movies.h"
#include "swf_writer.h"

namespace {

namespace fs = std::filesystem;
namespace w = swfwriter;

// A failed open leaves the stream in a failed state, so the write does nothing and the single test
// at the end reports either failure.
bool write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Character 1 is the shape and each sprite i + 2 places character i + 1, so every sprite wraps the
// one before it. With 300 levels the sprites are 2 to 301, and the main timeline places 301. The
// ids are cast to 16 bits, which bounds levels.
w::Bytes deeplyNested(int levels) {
    w::TagList t;
    t.add(32, swftest::rectShape(1, {255, 0, 0, 255}, 0, 0, 4, 4));
    for (int i = 0; i < levels; ++i) {
        w::TagList inner;
        swftest::place(inner, static_cast<std::uint16_t>(i + 1), 1, {}, "s");
        inner.showFrame();
        // Added only once its own tags are complete, and after the character it places, so each
        // definition precedes its use.
        t.add(39, w::defineSprite(static_cast<std::uint16_t>(i + 2), 1, inner));
    }
    swftest::place(t, static_cast<std::uint16_t>(levels + 1), 1, {}, "top");
    t.showFrame();
    return w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
}

// One run's advances add up to 255 * 2147483647 = 547608329985, far beyond 32 bits, although each
// advance fits. The second run's negative advances cancel that sum exactly, and the third repeats
// the first.
w::Bytes edgeAdvances() {
    w::TagList t;
    w::ShapeBuilder g(1);
    g.setFill1(1);
    g.rectangle(0, 0, 500, 700);
    t.add(48, w::defineFont2(1, 2, "Edge", {{g.glyph(), 'A', 600}}));
    w::TextRun run;
    run.font = 1;
    run.height = 240;
    run.hasX = true;
    run.glyphs.assign(255, {0, 2147483647});
    w::TextRun more;
    more.glyphs.assign(255, {0, -2147483647});
    t.add(11, w::defineText(2, 1, {0, 2000, 0, 400}, {}, {run, more, run}));
    swftest::place(t, 2, 1);
    t.showFrame();
    return w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
}

// The sprite's shape is 10 by 10, but its last frame lies 17 * 700 = 11900 pixels along both axes,
// so bounds joined over the frames are huge while each frame stays tiny.
w::Bytes framesFarApart() {
    w::TagList t;
    t.add(32, swftest::rectShape(1, {0, 0, 255, 255}, 0, 0, 10, 10));
    w::TagList moving;
    for (int f = 0; f < 18; ++f) {
        w::Place p;
        // Only the first frame names a character; later ones pass -1 with the move flag, shifting
        // the instance already at that depth.
        p.character = f == 0 ? 1 : -1;
        p.move = f != 0;
        p.matrix = w::Matrix::translate(swftest::px(f * 700), swftest::px(f * 700));
        moving.add(26, w::placeObject2or3(p));
        moving.showFrame();
    }
    // The frame count must match the loop's 18 showFrame calls.
    t.add(39, w::defineSprite(2, 18, moving));
    swftest::place(t, 2, 1, {}, "Far");
    t.showFrame();
    return w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_real_movie_seeds MOVIES_DIR OUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[2];
    fs::create_directories(out);
    int written = 0;
    std::error_code ec;
    // With an error code passed, a missing folder yields an empty range instead of an exception.
    for (const auto& entry : fs::directory_iterator(argv[1], ec)) {
        if (entry.path().extension() != ".swf") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        try {
            swf::SwfContainer c = swf::readSwfContainer(bytes.data(), bytes.size());
            // The signature must match the decompressed body: CWS or ZWS becomes FWS.
            c.bytes[0] = 'F';  // uncompressed from here on
            if (!write(out / ("real_" + entry.path().stem().string() + ".swf"), c.bytes)) return 1;
            ++written;
        } catch (const swf::SwfError& e) {
            // One unreadable movie ends the run with status 1; seeds already written stay.
            std::fprintf(stderr, "%s: %s\n", entry.path().c_str(), e.what());
            return 1;
        }
    }
    const std::pair<const char*, w::Bytes> fixtures[] = {
        {"nested_300.swf", deeplyNested(300)},
        {"advances_at_the_edge.swf", edgeAdvances()},
        {"frames_far_apart.swf", framesFarApart()},
    };
    for (const auto& [name, bytes] : fixtures) {
        if (!write(out / name, bytes)) return 1;
        ++written;
    }
    std::printf("%d seeds in %s\n", written, out.c_str());
    return 0;
}
