// Building blocks of the test movies that the reader, rasteriser and import
// tests write with the movie writer.
#pragma once

#include <cstdint>
#include <string>

#include "swf_writer.h"

namespace swftest {

// Pixels to twips.
constexpr std::int32_t px(int n) { return n * 20; }

// Splits a JPEG file into its tables (quantisation and Huffman segments,
// between start and end markers) and the rest, as DefineBits and JPEGTables
// hold them.
inline void splitJpeg(const swfwriter::Bytes& jpeg, swfwriter::Bytes& tables,
                      swfwriter::Bytes& image) {
    tables = {0xFF, 0xD8};
    image = {0xFF, 0xD8};
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
        const std::uint8_t marker = jpeg[pos + 1];
        if (marker == 0xDA) break;  // start of scan: the rest is image data
        const std::size_t length = (jpeg[pos + 2] << 8) | jpeg[pos + 3];
        swfwriter::Bytes& to = (marker == 0xDB || marker == 0xC4) ? tables : image;
        to.insert(to.end(), jpeg.begin() + static_cast<long>(pos),
                  jpeg.begin() + static_cast<long>(pos + 2 + length));
        pos += 2 + length;
    }
    image.insert(image.end(), jpeg.begin() + static_cast<long>(pos), jpeg.end());
    tables.push_back(0xFF);
    tables.push_back(0xD9);
}

// A DefineShape3 of one solid rectangle, in pixels.
inline swfwriter::Bytes rectShape(std::uint16_t id, swfwriter::Color c, int x, int y, int wPx,
                                  int hPx) {
    swfwriter::ShapeBuilder s(3);
    s.setFill1(s.solidFill(c));
    s.rectangle(px(x), px(y), px(wPx), px(hPx));
    return s.defineShape(id, {px(x), px(x + wPx), px(y), px(y + hPx)});
}

// A PlaceObject2 (or 3) of the character at the depth.
inline void place(swfwriter::TagList& t, std::uint16_t character, std::uint16_t depth,
                  swfwriter::Matrix m = {}, const std::string& name = "",
                  std::uint16_t clipDepth = 0,
                  const swfwriter::ColorTransform* colorTransform = nullptr) {
    swfwriter::Place p;
    p.character = character;
    p.depth = depth;
    p.matrix = m;
    p.name = name;
    p.clipDepth = clipDepth;
    if (colorTransform != nullptr) {
        p.hasColorTransform = true;
        p.colorTransform = *colorTransform;
    }
    t.add(26, swfwriter::placeObject2or3(p));
}

// Three named text fields styled as a movie's menus style them, on a stage of
// 400 x 300: "RedLeft" (red, 40 pixels, left-aligned), "GreenCentre" (green,
// 30 pixels, centred, wrapping its two lines) and "BlueRight" (blue, 20
// pixels, right-aligned), each 320 pixels wide and 40 in from the left.
inline swfwriter::Bytes styledFieldsMovie() {
    swfwriter::TagList t;
    t.add(48, swfwriter::defineFont2(1, 2, "Arial", {}));  // a device font: no glyphs
    struct Field {
        std::uint16_t id;
        int heightPx, boxHeightPx, align;
        swfwriter::Color color;
        bool wrap;
        const char* text;
        const char* name;
        int y;
    } fields[] = {
        {2, 40, 60, 0, {255, 0, 0, 255}, false, "Red left", "RedLeft", 20},
        {3, 30, 80, 2, {0, 255, 0, 255}, true, "Green centred text that wraps", "GreenCentre", 100},
        {4, 20, 40, 1, {0, 0, 255, 255}, false, "Blue right", "BlueRight", 220},
    };
    std::uint16_t depth = 1;
    for (const Field& f : fields) {
        swfwriter::EditText e;
        e.id = f.id;
        e.bounds = {0, px(320), 0, px(f.boxHeightPx)};
        e.font = 1;
        e.height = static_cast<std::uint16_t>(px(f.heightPx));
        e.color = f.color;
        e.align = f.align;
        e.wordWrap = f.wrap;
        e.multiline = f.wrap;
        e.text = f.text;
        t.add(37, swfwriter::defineEditText(e));
        place(t, f.id, depth++, swfwriter::Matrix::translate(px(40), px(f.y)), f.name);
    }
    t.showFrame();
    return swfwriter::movie(10, 400, 300, 30, 1, t, swfwriter::Compression::None);
}

}  // namespace swftest
