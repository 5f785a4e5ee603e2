#include "fonts.h"

#include <cstring>
#include <map>
#include <mutex>

#include "quad_renderer.h"
#include "shim_log.h"
#include "shim_state.h"
#include "utf.h"

namespace shim {
namespace {

// The two font tables, guarded by the process mutex. Created on first use
// (thread-safe), released at process exit.
struct FontTables {
    std::map<std::u16string, TruetypeFont> truetypeFonts;
    std::map<std::u16string, std::u16string> indirectFonts;  // request -> result
};

FontTables& fontTables() {
    static FontTables tables;
    return tables;
}

}  // namespace

// The glyph cache was emptied: the atlas is filled anew, once the quads that
// show its glyphs so far are drawn.
static void restartGlyphAtlas(CapturedFont& font) {
    ++font.generation;
    font.atlas.reset();
    quadRenderer().restartGlyphAtlas();
}

CapturedFont& capturedFont() {
    static CapturedFont* font = new CapturedFont();  // kept to process exit
    return *font;
}

// The match is exact and case-sensitive; any other name, the empty one included, ranks 0.
std::int32_t fontRank(const std::string& name) {
    if (name == "Galvorine_11") return 3;
    if (name == "Galvorine_7") return 2;
    if (name == "Galvorine_Unicode_Bitmap") return 1;
    return 0;
}

void captureBitmapFont(const std::string& name, const BitmapFontProvider& provider) {
    CapturedFont& font = capturedFont();
    const std::int32_t rank = fontRank(name);
    if (rank <= font.rank) return;

    std::memcpy(&font.provider, &provider, sizeof provider);
    font.glyphs.clear();  // their textures stay alive: textures are never released
    restartGlyphAtlas(font);
    // Without a metrics callback the ascent is only marked invalid: drawing
    // then uses its default, while the stored value is kept (and logged).
    font.ascentValid = false;
    if (font.provider.fontMetricsFn != nullptr) {
        FontMetricsRecord out;
        std::memset(&out, 0, sizeof out);
        const FontMetricsRecord* metrics =
            font.provider.fontMetricsFn(font.provider.providerContext, &out);
        font.ascent = (metrics != nullptr ? metrics : &out)->ascent;
        font.ascentValid = true;
    }
    font.rank = rank;
    font.captured = true;
    shimLog("text: captured bitmap font provider '%s' (%d glyphs, rank %d, ascent %.2f)",
            name.c_str(), font.provider.glyphCount, rank, static_cast<double>(font.ascent));
}

bool bitmapFontCaptured() { return capturedFont().captured; }

void forgetGlyphTextures() {
    CapturedFont& font = capturedFont();
    font.glyphs.clear();
    restartGlyphAtlas(font);
}

void installTruetypeFont(const void* data, std::int32_t index, const std::string& name,
                         std::uint32_t flags) {
    const std::u16string key = utf8ToUtf16(name);
    {
        std::lock_guard<std::mutex> lock(shimState().mutex);
        // Installing a name again overwrites its entry. Only the data pointer is stored; the
        // font's bytes are not copied.
        TruetypeFont& entry = fontTables().truetypeFonts[key];
        entry.data = data;
        entry.faceIndex = index;
        entry.flags = static_cast<std::int32_t>(flags);
    }
    shimLog("FontInstall %s", utf16ToUtf8(key).c_str());
}

void setFontIndirection(const std::string& request, const std::string& result) {
    const std::u16string from = utf8ToUtf16(request);
    const std::u16string to = utf8ToUtf16(result);
    std::lock_guard<std::mutex> lock(shimState().mutex);
    // A repeated request replaces its earlier result.
    fontTables().indirectFonts[from] = to;
}

std::optional<TruetypeFont> findTruetypeFont(const std::u16string& name) {
    std::lock_guard<std::mutex> lock(shimState().mutex);
    const auto& fonts = fontTables().truetypeFonts;
    const auto it = fonts.find(name);
    if (it == fonts.end()) return std::nullopt;
    // The copy is made while the lock is held, so later installs do not change what the caller
    // got.
    return it->second;
}

std::optional<std::u16string> findFontIndirection(const std::u16string& request) {
    std::lock_guard<std::mutex> lock(shimState().mutex);
    const auto& indirections = fontTables().indirectFonts;
    const auto it = indirections.find(request);
    if (it == indirections.end()) return std::nullopt;
    // One step only: with A to B and B to C recorded, looking up A gives B.
    return it->second;
}

void clearFontTablesForTesting() {
    std::lock_guard<std::mutex> lock(shimState().mutex);
    fontTables().truetypeFonts.clear();
    fontTables().indirectFonts.clear();
}

void resetCapturedFontForTesting() {
    CapturedFont& font = capturedFont();
    font.provider = BitmapFontProvider{};
    font.ascent = 0.0f;
    font.ascentValid = false;
    font.rank = -1;
    font.captured = false;
    font.glyphs.clear();
    font.atlas.reset();
    ++font.generation;
}

}  // namespace shim
