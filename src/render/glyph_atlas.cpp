/*
 * Places cells with a cursor that moves along a row, down to the next row and on to the next page,
 * never back until a reset. It also builds a bordered copy of an image's pixels.
 */
#include "glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace shim {

bool GlyphAtlasPacker::place(int w, int h, int side, int pageLimit, GlyphAtlasCell& out) {
    if (w <= 0 || h <= 0 || w > side || h > side) return false;
    if (x_ + w > side) {  // the row is full: the next one starts below it
        y_ += rowHeight_;
        x_ = 0;
        rowHeight_ = 0;
    }
    if (y_ + h > side) {  // the page is full: the next one
        ++page_;
        x_ = 0;
        y_ = 0;
        rowHeight_ = 0;
    }
    // The cursor stays on the refused page, so later requests with the same limit fail too,
    // however small, until reset().
    if (page_ >= pageLimit) return false;
    out = GlyphAtlasCell{page_, x_, y_};
    x_ += w;
    rowHeight_ = std::max(rowHeight_, h);
    return true;
}

std::vector<std::uint8_t> withRepeatedBorder(const std::uint8_t* rgba, int w, int h) {
    const int outW = w + 2;
    const int outH = h + 2;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(outW) * outH * 4);
    for (int y = 0; y < outH; ++y) {
        // With h = 3, output rows 0 to 4 read source rows 0, 0, 1, 2, 2. Both sides must be at
        // least 1, or the clamp has no valid range.
        const int sy = std::clamp(y - 1, 0, h - 1);
        for (int x = 0; x < outW; ++x) {
            const int sx = std::clamp(x - 1, 0, w - 1);
            std::memcpy(&out[(static_cast<std::size_t>(y) * outW + x) * 4],
                        &rgba[(static_cast<std::size_t>(sy) * w + sx) * 4], 4);
        }
    }
    return out;
}

}  // namespace shim
