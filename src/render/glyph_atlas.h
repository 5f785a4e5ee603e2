// Where glyphs go in the renderer's glyph atlas (and small images in its
// image atlas): rows of cells, filled left to right and top to bottom, page
// after page. Each glyph's cell has a border of one texel that repeats its
// edge, so that filtering at its edges reads what it would read at the
// edges of a texture of its own.
#pragma once

#include <cstdint>
#include <vector>

namespace shim {

struct GlyphAtlasCell {
    int page = 0;
    int x = 0;  // the cell's top-left texel, border included
    int y = 0;
};

class GlyphAtlasPacker {
public:
    // A cell of w x h texels in pages of side x side texels, at most
    // `pageLimit` pages; false when it does not fit or no page is left.
    bool place(int w, int h, int side, int pageLimit, GlyphAtlasCell& out);
    // Every page empty again.
    void reset() { *this = GlyphAtlasPacker(); }

private:
    int page_ = 0;
    int x_ = 0;
    int y_ = 0;
    int rowHeight_ = 0;
};

// The glyph's w x h RGBA pixels with a border of one texel around them that
// repeats the nearest edge pixel: (w + 2) x (h + 2) pixels.
std::vector<std::uint8_t> withRepeatedBorder(const std::uint8_t* rgba, int w, int h);

}  // namespace shim
