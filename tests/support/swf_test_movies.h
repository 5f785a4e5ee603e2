// Building blocks of the test movies that the reader, rasteriser and import
// tests write with the movie writer.
#pragma once

#include <cstdint>
#include <string>

#include "swf_writer.h"

namespace swftest {

// Pixels to twips.
constexpr std::int32_t px(int n) { return n * 20; }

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

}  // namespace swftest
