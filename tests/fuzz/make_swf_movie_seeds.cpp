// Writes the seed movies of the swf_movie fuzz target with the project's
// movie writer: one small movie holding every kind of content the reader
// knows (shapes with solid, gradient and bitmap fills and lines, a lossless
// bitmap, a font with static and edit text, a two-state button, a sprite of
// several frames, a mask, a colour transform, linkage names), in each of the
// three compressions, one of every display filter, a bare movie, a panel
// sprite of two frames whose named parts become child nodes, and one of
// every bitmap tag and image kind.
// Usage: make_swf_movie_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "swf_test_movies.h"
#include "swf_writer.h"

namespace {

namespace w = swfwriter;
using swftest::place;
using swftest::px;
using swftest::rectShape;

// Definitions come before the placements that name them, and each id used below (1 to 9) is
// defined once. The compression reaches only the final call, so the three seeds hold the same
// tags.
w::Bytes everythingMovie(w::Compression c) {
    w::TagList t;
    t.add(9, w::setBackground({10, 20, 30, 255}));
    w::Bytes pixels;
    for (int i = 0; i < 4 * 4; ++i) {
        // i stops at 15, so i * 16 peaks at 240 and fits a byte.
        const std::uint8_t v = static_cast<std::uint8_t>(i * 16);
        pixels.insert(pixels.end(), {v, 255, static_cast<std::uint8_t>(255 - v), 200});
    }
    t.add(36, w::defineBitsLossless32(1, 4, 4, pixels, true));

    w::ShapeBuilder s(4);
    s.setFill1(s.gradientFill(0x10, w::Matrix::scale(0.02, 0.02, px(20), px(10)),
                              {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}}));
    s.setLine(s.lineStyle2(40, {0, 0, 0, 255}, 0, 2, 1));
    s.rectangle(0, 0, px(40), px(20));
    s.newStyles();
    // Fill with bitmap 1, defined above. A scale of 20 makes one bitmap pixel cover 20 twips,
    // which is one pixel on the stage.
    s.setFill0(s.bitmapFill(0x41, 1, w::Matrix::scale(20, 20)));
    s.moveTo(0, px(30));
    s.curveTo(px(20), px(20), px(40), px(30));
    s.lineTo(0, px(30));
    // The bounds are one pixel wider than the 40 by 30 drawing on every side, because the 40 twip
    // line reaches 20 twips beyond the edge it follows.
    t.add(83, s.defineShape(2, {-px(1), px(41), -px(1), px(31)}));
    t.add(32, rectShape(3, {255, 0, 0, 255}, 0, 0, 30, 10));
    t.add(32, rectShape(4, {0, 0, 255, 255}, 0, 0, 30, 10));

    w::ShapeBuilder g(1);
    g.setFill1(1);
    g.rectangle(0, 0, 500, 700);
    t.add(48, w::defineFont2(5, 2, "Seed", {{g.glyph(), 'A', 600}}));
    w::TextRun run;
    run.font = 5;
    run.height = 240;
    run.hasColor = true;
    run.color = {255, 255, 255, 255};
    run.hasY = true;
    run.y = 200;
    // Font 5 has a single glyph, so 0 is the one index a run can use.
    run.glyphs = {{0, 240}, {0, 240}};
    t.add(33, w::defineText(6, 1, {0, px(30), 0, px(14)}, {}, {run}));
    w::EditText e;
    e.id = 7;
    e.bounds = {0, px(60), 0, px(16)};
    e.font = 5;
    e.text = "Score: 0";
    t.add(37, w::defineEditText(e));

    w::ButtonRecord up, over;
    // The first record serves both the up and the hit state, so shape 3 is also the clickable
    // area. Shape 4 shows only while the pointer is over the button.
    up.up = up.hit = true;
    up.character = 3;
    over.over = true;
    over.character = 4;
    t.add(34, w::defineButton(8, 2, {up, over}));

    w::TagList spin;
    place(spin, 3, 1);
    spin.add(43, w::frameLabel("start"));
    spin.showFrame();
    w::Place moved;
    moved.move = true;
    moved.matrix = w::Matrix::translate(px(4), 0);
    spin.add(26, w::placeObject2or3(moved));
    spin.showFrame();
    spin.add(28, w::removeObject2(1));
    spin.showFrame();
    // The count must match the three showFrame calls above: shape 3 appears, moves by four pixels,
    // then is removed, which leaves the last frame empty.
    t.add(39, w::defineSprite(9, 3, spin));
    t.add(76, w::linkage({{8, "ui.Play"}, {9, "ui.Spinner"}}));
    t.add(56, w::linkage({{2, "panel"}}));

    w::ColorTransform tint;
    tint.multR = 128;
    tint.addB = 40;
    place(t, 2, 1);
    place(t, 6, 2, w::Matrix::translate(px(2), px(40)), "", 0, &tint);
    place(t, 8, 3, w::Matrix::translate(px(50), px(5)), "Play");
    // The last argument makes shape 4 a mask up to depth 6, so it clips both spinners, at depths 5
    // and 6.
    place(t, 4, 4, w::Matrix::translate(px(50), px(30)), "", 6);
    place(t, 9, 5, w::Matrix::translate(px(45), px(32)), "Spinner");
    // 0.8 and 0.6 form a pure rotation, since 0.64 + 0.36 = 1.
    place(t, 9, 6, {0.8, 0.6, -0.6, 0.8, px(70), px(40)}, "Turned");
    place(t, 7, 7, w::Matrix::scale(0.5, 0.5, px(2), px(60)), "Score");
    t.showFrame();
    place(t, 1, 8, w::Matrix::scale(20, 20));
    t.showFrame();
    return w::movie(10, 100, 80, 24, 2, t, c);
}

// Every filter kind, stacked on a shape, a sprite and a button's record,
// over a half-transparent placement, so the fuzzer starts from each.
w::Bytes filtersMovie() {
    w::TagList t;
    t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, 20, 20));
    w::TagList inside;
    place(inside, 1, 1);
    inside.showFrame();
    t.add(39, w::defineSprite(2, 1, inside));
    const std::vector<w::GradientStop> stops = {{0, {0, 0, 255, 0}}, {255, {0, 255, 0, 255}}};
    w::ButtonRecord up;
    up.up = up.over = up.hit = true;
    up.character = 1;
    up.filters = {w::gradientFilter(7, stops, 3, 3, 0.7, 2, 1, true, false, false, 1),
                  w::convolutionFilter(3, 3, 9, 0, std::vector<float>(9, 1.0f), {0, 0, 255, 255},
                                       false, false)};
    t.add(34, w::defineButton(3, 2, {up}));
    w::Place shape;
    shape.character = 1;
    shape.depth = 1;
    shape.matrix = w::Matrix::translate(px(10), px(10));
    shape.hasColorTransform = true;
    shape.colorTransform.multA = 128;
    shape.filters = {
        w::dropShadowFilter({0, 0, 0, 255}, 4, 4, 0.8, 4.5, 1.5, false, false, false, 2),
        w::glowFilter({0, 255, 0, 200}, 5, 2.5, 2, true, false, 3), w::blurFilter(2.5, 4, 1)};
    t.add(w::placeTag(shape), w::placeObject2or3(shape));
    w::Place sprite;
    sprite.character = 2;
    sprite.depth = 2;
    sprite.matrix = w::Matrix::translate(px(50), px(10));
    sprite.filters = {
        w::bevelFilter({0, 0, 0, 255}, {255, 255, 255, 255}, 3, 3, 0.8, 2, 1, false, false, true,
                       1),
        w::gradientFilter(4, stops, 4, 4, 0, 3, 1, false, true, false, 2),
        w::colorMatrixFilter({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 40})};
    t.add(w::placeTag(sprite), w::placeObject2or3(sprite));
    place(t, 3, 3, w::Matrix::translate(px(10), px(50)));
    t.showFrame();
    return w::movie(10, 100, 80, 24, 1, t, w::Compression::None);
}

// A panel sprite of two frames whose named parts become child nodes: a
// title and a button that stay, one that moves, a masked one and unnamed
// content that stays above them, placed under a colour transform.
w::Bytes namedPartsMovie() {
    w::TagList t;
    t.add(32, rectShape(1, {128, 128, 128, 255}, 0, 0, 100, 60));
    t.add(32, rectShape(2, {64, 64, 64, 255}, 0, 0, 100, 60));
    t.add(32, rectShape(3, {255, 0, 0, 255}, 0, 0, 30, 12));
    t.add(32, rectShape(4, {0, 0, 255, 255}, 0, 0, 30, 12));
    w::ButtonRecord up, over;
    up.up = up.hit = true;
    up.character = 3;
    over.over = true;
    over.character = 4;
    t.add(34, w::defineButton(5, 2, {up, over}));
    w::EditText e;
    e.id = 6;
    e.bounds = {0, px(80), 0, px(16)};
    e.text = "Title";
    t.add(37, w::defineEditText(e));
    w::TagList panel;
    place(panel, 1, 1);
    place(panel, 6, 2, w::Matrix::translate(px(10), px(4)), "Title");
    place(panel, 5, 3, w::Matrix::translate(px(10), px(30)), "OK");
    place(panel, 5, 4, w::Matrix::translate(px(55), px(30)), "Moves");
    place(panel, 3, 5, w::Matrix::translate(px(40), px(20)), "", 6);
    place(panel, 5, 6, w::Matrix::translate(px(40), px(20)), "Masked");
    place(panel, 4, 7, w::Matrix::translate(px(70), px(2)));
    panel.showFrame();
    w::Place back;
    back.character = 2;
    back.depth = 1;
    back.move = true;
    panel.add(26, w::placeObject2or3(back));
    w::Place moved;
    moved.depth = 4;
    moved.move = true;
    moved.matrix = w::Matrix::translate(px(57), px(32));
    panel.add(26, w::placeObject2or3(moved));
    panel.showFrame();
    t.add(39, w::defineSprite(7, 2, panel));
    w::ColorTransform tint;
    tint.multG = 0;
    place(t, 7, 1, w::Matrix::translate(px(20), px(20)), "Panel", 0, &tint);
    t.showFrame();
    return w::movie(10, 200, 120, 30, 1, t, w::Compression::None);
}

// Every bitmap tag and image kind the reader decodes, each filling a shape:
// a JPEG with its tables in JPEGTables, one holding tables and image as two
// streams, JPEG3 and JPEG4 with alpha planes, a PNG and a GIF in
// DefineBitsJPEG2, 15-bit and colour-mapped lossless bitmaps; and a sprite
// that masks within itself used as a mask.
w::Bytes bitmapsMovie() {
    w::TagList t;
    w::Bytes rgb, alpha;
    for (int i = 0; i < 8 * 8; ++i) {
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(i * 4), 200, 40});
        alpha.push_back(static_cast<std::uint8_t>(i * 4));
    }
    const w::Bytes jpeg = w::encodeJpeg(8, 8, rgb);
    w::Bytes tables, image;
    swftest::splitJpeg(jpeg, tables, image);
    w::Bytes streams = tables;
    streams.insert(streams.end(), image.begin(), image.end());
    t.add(8, tables);
    t.add(6, w::defineBitsJpeg2(1, image));
    t.add(21, w::defineBitsJpeg2(2, streams));
    t.add(35, w::defineBitsJpeg3(3, jpeg, alpha));
    w::Bytes jpeg4 = w::defineBitsJpeg3(4, jpeg, alpha);
    jpeg4.insert(jpeg4.begin() + 6, {0x00, 0x01});
    t.add(90, jpeg4);
    const w::Bytes rgba = {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 0, 255, 255, 255, 255};
    t.add(21, w::defineBitsJpeg2(5, w::encodePng(2, 2, rgba)));
    w::Bytes gif = {'G', 'I', 'F', '8',  '9', 'a', 2,   0,   2,   0,   0x91, 0,    0, 255,  0,
                    0,   0,   255, 0,    0,   0,   255, 255, 255, 255, 0x21, 0xF9, 4, 0x01, 0,
                    0,   1,   0,   0x2C, 0,   0,   0,   0,   2,   0,   2,    0,    0, 2};
    std::uint32_t bits = 0;
    int n = 0;
    for (const std::uint32_t code : {4u, 0u, 1u, 4u, 2u, 3u, 5u}) {
        bits |= code << n;
        n += 3;
    }
    gif.insert(gif.end(), {3, static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                           static_cast<std::uint8_t>(bits >> 16), 0, 0x3B});
    t.add(21, w::defineBitsJpeg2(6, gif));
    t.add(20, w::defineBitsLossless15(7, 3, 1, {0x7C00, 0x03E0, 0x001F}));
    t.add(36, w::defineBitsLosslessMapped(8, 3, 1, {{255, 0, 0, 255}, {0, 0, 255, 100}}, {0, 1, 0},
                                          true));
    std::uint16_t depth = 1;
    for (std::uint16_t id = 1; id <= 8; ++id) {
        w::ShapeBuilder s(3);
        s.setFill1(
            s.bitmapFill(static_cast<std::uint8_t>(0x40 + id % 4), id, w::Matrix::scale(40, 40)));
        s.rectangle(0, 0, px(20), px(20));
        t.add(32, s.defineShape(static_cast<std::uint16_t>(20 + id), {0, px(20), 0, px(20)}));
        place(t, static_cast<std::uint16_t>(20 + id), depth++,
              w::Matrix::translate(px(22 * ((id - 1) % 4)), px(22 * ((id - 1) / 4))));
    }
    t.add(32, rectShape(30, {0, 0, 0, 255}, 0, 0, 30, 30));
    t.add(32, rectShape(31, {0, 0, 0, 255}, 10, 10, 30, 30));
    w::TagList self;
    place(self, 30, 1, {}, "", 2);
    place(self, 31, 2);
    self.showFrame();
    t.add(39, w::defineSprite(32, 1, self));
    // The masking sprite clips the shape at the next depth.
    place(t, 32, depth, w::Matrix::translate(px(10), px(50)), "",
          static_cast<std::uint16_t>(depth + 1));
    place(t, 21, static_cast<std::uint16_t>(depth + 1), w::Matrix::translate(px(10), px(50)));
    t.showFrame();
    return w::movie(10, 100, 100, 24, 1, t, w::Compression::None);
}

// The file is closed even after a short write, and a failing close counts as failure because
// buffered bytes may be lost then.
bool write(const std::string& path, const w::Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_swf_movie_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    w::TagList bare;
    bare.showFrame();
    const bool ok =
        write(dir + "/everything_fws.swf", everythingMovie(w::Compression::None)) &&
        write(dir + "/everything_cws.swf", everythingMovie(w::Compression::Zlib)) &&
        write(dir + "/everything_zws.swf", everythingMovie(w::Compression::Lzma)) &&
        write(dir + "/filters.swf", filtersMovie()) &&
        write(dir + "/bare.swf", w::movie(6, 10, 10, 12, 1, bare, w::Compression::None)) &&
        write(dir + "/named_parts.swf", namedPartsMovie()) &&
        write(dir + "/bitmaps.swf", bitmapsMovie());
    if (!ok) std::fprintf(stderr, "cannot write the seeds in %s\n", dir.c_str());
    return ok ? 0 : 1;
}
