/*
 * Answers the library's font callbacks from one TrueType font and draws single characters for the
 * host's own captions. load keeps the font's bytes and stb_truetype's parsed state; the callbacks
 * that measure or draw get back to them through the context pointer, which is the provider object
 * itself. Metrics go out as fractions of the text size, while bitmaps are drawn at kPixelSize and
 * carry that factor with them. A bitmap handed to the library stays allocated until the release
 * callback frees it.
 */
#include "truetype_font_provider.h"

#include <cstdio>
#include <cstring>

#if defined(__GNUC__)
#    pragma GCC diagnostic push
#    pragma GCC diagnostic ignored "-Wall"
#    pragma GCC diagnostic ignored "-Wextra"
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#if defined(__GNUC__)
#    pragma GCC diagnostic pop
#endif

namespace refhost {

namespace {
TruetypeFontProvider& self(void* context) { return *static_cast<TruetypeFontProvider*>(context); }
}  // namespace

bool TruetypeFontProvider::load(const std::string& ttfPath) {
    std::FILE* f = std::fopen(ttfPath.c_str(), "rb");
    if (f == nullptr) return false;
    unsigned char buffer[65536];
    std::size_t n;
    data_.clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data_.insert(data_.end(), buffer, buffer + n);
    std::fclose(f);
    // stbtt_InitFont stores a pointer to data_'s bytes rather than a copy, so data_ must stay
    // unchanged for as long as info_ is used.
    info_.assign(sizeof(stbtt_fontinfo), 0);
    auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.data());
    // Index 0 is the one font of a plain .ttf and the first of a collection; a negative offset
    // means the bytes are not a font.
    const int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(info, data_.data(), offset)) return false;
    scale_ = stbtt_ScaleForPixelHeight(info, kPixelSize);
    glyphCount_ = info->numGlyphs;
    return true;
}

BitmapFontProvider TruetypeFontProvider::provider() {
    BitmapFontProvider p;
    std::memset(&p, 0, sizeof p);
    p.fontMetricsFn = &fontMetrics;
    p.glyphIndexFn = &glyphIndex;
    p.glyphMetricsFn = &glyphMetrics;
    p.glyphBlankFn = &glyphBlank;
    p.glyphHasBitmapFn = &glyphHasBitmap;
    p.glyphBitmapFn = &glyphBitmap;
    p.glyphBitmapReleaseFn = &glyphBitmapRelease;
    p.glyphCount = glyphCount_;
    // The record holds this object's address, so the object must stay in place while the library
    // can still call back.
    p.providerContext = this;
    return p;
}

bool TruetypeFontProvider::rasterise(std::uint32_t codepoint, float pixelHeight,
                                     GlyphImage& out) const {
    out = GlyphImage();
    if (!loaded()) return false;
    const auto* info = reinterpret_cast<const stbtt_fontinfo*>(info_.data());
    const int glyph = stbtt_FindGlyphIndex(info, static_cast<int>(codepoint));
    // Glyph 0 is the font's missing-glyph shape; it counts as not found, so no placeholder is
    // drawn.
    if (glyph <= 0) return false;
    const float scale = stbtt_ScaleForPixelHeight(info, pixelHeight);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info, glyph, &advance, &bearing);
    out.advance = static_cast<float>(advance) * scale;
    unsigned char* pixels = stbtt_GetGlyphBitmap(info, scale, scale, glyph, &out.width, &out.height,
                                                 &out.offsetX, &out.offsetY);
    if (pixels != nullptr) {
        out.coverage.assign(pixels, pixels + static_cast<std::size_t>(out.width) * out.height);
        stbtt_FreeBitmap(pixels, nullptr);
    } else {
        // A blank character such as a space has no bitmap but still succeeds, so the pen can move
        // on by its advance.
        out.width = out.height = 0;
    }
    return true;
}

FontMetricsRecord* TruetypeFontProvider::fontMetrics(void* context, FontMetricsRecord* out) {
    TruetypeFontProvider& f = self(context);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(reinterpret_cast<stbtt_fontinfo*>(f.info_.data()), &ascent, &descent,
                          &gap);
    // With ascent 1900 and descent -500 font units, scale_ is 32 / 2400, so the result is 1900 /
    // 2400, about 0.79 of the text size.
    out->ascent = ascent * f.scale_ / kPixelSize;
    return out;
}

std::int32_t TruetypeFontProvider::glyphIndex(void* context, std::uint32_t codeUnit) {
    const int g = stbtt_FindGlyphIndex(
        reinterpret_cast<stbtt_fontinfo*>(self(context).info_.data()), static_cast<int>(codeUnit));
    return g > 0 ? g : -1;
}

GlyphMetricsRecord* TruetypeFontProvider::glyphMetrics(void* context, std::int32_t glyph,
                                                       GlyphMetricsRecord* out) {
    TruetypeFontProvider& f = self(context);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(reinterpret_cast<stbtt_fontinfo*>(f.info_.data()), glyph, &advance,
                           &bearing);
    out->advance = advance * f.scale_ / kPixelSize;
    return out;
}

std::int32_t TruetypeFontProvider::glyphBlank(void* context, std::int32_t glyph) {
    return stbtt_IsGlyphEmpty(reinterpret_cast<stbtt_fontinfo*>(self(context).info_.data()), glyph);
}

std::int32_t TruetypeFontProvider::glyphHasBitmap(void* context, std::int32_t glyph, float) {
    return glyphBlank(context, glyph) ? 0 : 1;
}

// The scale asked for is ignored: glyphs are drawn with scale_, and pixelScale reports the pixel
// size that belongs to it.
std::int32_t TruetypeFontProvider::glyphBitmap(void* context, std::int32_t glyph, float,
                                               GlyphBitmapRecord* out) {
    TruetypeFontProvider& f = self(context);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* pixels = stbtt_GetGlyphBitmap(reinterpret_cast<stbtt_fontinfo*>(f.info_.data()),
                                                 f.scale_, f.scale_, glyph, &w, &h, &xoff, &yoff);
    if (pixels == nullptr) return 0;
    out->pixels = pixels;
    out->width = w;
    out->height = h;
    out->stride = w;
    out->offsetX = xoff;
    out->offsetY = yoff;
    out->pixelScale = kPixelSize;
    return 1;
}

void TruetypeFontProvider::glyphBitmapRelease(void*, std::int32_t, float,
                                              GlyphBitmapRecord* bitmap) {
    if (bitmap != nullptr && bitmap->pixels != nullptr)
        stbtt_FreeBitmap(const_cast<std::uint8_t*>(bitmap->pixels), nullptr);
}

}  // namespace refhost
