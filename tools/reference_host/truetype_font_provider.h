// A bitmap-font provider as a game offers one: it rasterises a TrueType font
// (DejaVu Sans in the reference set-up) with stb_truetype, at a fixed pixel
// size, and answers the library's callbacks from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "yoxi_shim.h"

namespace refhost {

class TruetypeFontProvider {
public:
    // Bitmap pixels per unit of text size.
    static constexpr float kPixelSize = 32.0f;

    bool load(const std::string& ttfPath);
    // The provider record, with this object as context.
    BitmapFontProvider provider();

    // One character drawn by the host itself (the preview's overlay text):
    // 8-bit coverage, its offset from the pen on the baseline, and the pen's
    // advance, all in pixels for a line `pixelHeight` high.
    struct GlyphImage {
        std::vector<std::uint8_t> coverage;
        int width = 0;
        int height = 0;
        int offsetX = 0;
        int offsetY = 0;
        float advance = 0.0f;
    };
    bool loaded() const { return glyphCount_ > 0; }
    // False when no font is loaded or the font lacks the character.
    bool rasterise(std::uint32_t codepoint, float pixelHeight, GlyphImage& out) const;

private:
    static FontMetricsRecord* fontMetrics(void* context, FontMetricsRecord* out);
    static std::int32_t glyphIndex(void* context, std::uint32_t codeUnit);
    static GlyphMetricsRecord* glyphMetrics(void* context, std::int32_t glyph,
                                            GlyphMetricsRecord* out);
    static std::int32_t glyphBlank(void* context, std::int32_t glyph);
    static std::int32_t glyphHasBitmap(void* context, std::int32_t glyph, float scale);
    static std::int32_t glyphBitmap(void* context, std::int32_t glyph, float scale,
                                    GlyphBitmapRecord* out);
    static void glyphBitmapRelease(void* context, std::int32_t glyph, float scale,
                                   GlyphBitmapRecord* bitmap);

    std::vector<unsigned char> data_;
    std::vector<unsigned char> info_;  // stbtt_fontinfo, kept opaque here
    float scale_ = 0.0f;
    std::int32_t glyphCount_ = 0;
};

}  // namespace refhost
