// The per-frame cost of placing a label: what drawNodeLabel lays out on
// every draw before it draws the glyphs. Beside the bare measurement of the
// text (all an unstyled label cost before labels had styles), an unstyled
// label through the layout, a styled one-line label, and a styled label
// wrapped into lines. The font is a provider in memory with a fixed advance,
// answering the measurements as a game's bitmap font would.
//
// Then a whole scene of labels drawn frame after frame (about 1,000 glyphs
// in 40 labels, as the Windows draw benchmark's glyph scene) into a renderer
// that appends each quad's four corners to a vertex list the way the
// Direct3D pipeline does, with a glyph atlas; beside it, the bare copy of
// that many vertices, the least a frame of them can cost.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bitmap_text.h"
#include "fonts.h"
#include "label_layout.h"
#include "menu_labels.h"
#include "player_record.h"
#include "quad_renderer.h"
#include "scene_drawing.h"
#include "shim_state.h"
#include "software_gdraw.h"
#include "texture_cache.h"

namespace {

std::int32_t glyphIndex(void*, std::uint32_t unit) { return static_cast<std::int32_t>(unit); }
GlyphMetricsRecord* glyphMetrics(void*, std::int32_t glyph, GlyphMetricsRecord* out) {
    out->advance = glyph == ' ' ? 0.3f : 0.55f;
    return nullptr;
}

void captureFont() {
    static const bool captured = [] {
        BitmapFontProvider p{};
        p.glyphIndexFn = &glyphIndex;
        p.glyphMetricsFn = &glyphMetrics;
        shim::captureBitmapFont("Galvorine_11", p);
        return true;
    }();
    (void)captured;
}

const std::u16string kShort = u"Options";
const std::u16string kParagraph =
    u"Press any key to continue. Your progress is saved at every checkpoint, and the "
    u"game keeps three slots for each profile.";

shim::LabelFrame buttonFrame() {
    shim::LabelFrame f;
    f.x = 480;
    f.y = 250;
    f.imageWidth = 320;
    f.imageHeight = 64;
    return f;
}

void BM_MeasureOnly(benchmark::State& state) {
    captureFont();
    for (auto _ : state) benchmark::DoNotOptimize(shim::measureText(kShort, 22.0f));
}
BENCHMARK(BM_MeasureOnly);

void BM_LayoutUnstyled(benchmark::State& state) {
    captureFont();
    const shim::LabelFrame frame = buttonFrame();
    for (auto _ : state) benchmark::DoNotOptimize(shim::layoutLabel(kShort, nullptr, frame));
}
BENCHMARK(BM_LayoutUnstyled);

void BM_LayoutStyledOneLine(benchmark::State& state) {
    captureFont();
    shim::LabelStyle style;
    style.hasSize = true;
    style.size = 24;
    style.align = shim::LabelAlign::Right;
    style.hasBox = true;
    style.boxWidth = 300;
    style.boxHeight = 40;
    const shim::LabelFrame frame = buttonFrame();
    for (auto _ : state) benchmark::DoNotOptimize(shim::layoutLabel(kShort, &style, frame));
}
BENCHMARK(BM_LayoutStyledOneLine);

void BM_LayoutStyledWrapped(benchmark::State& state) {
    captureFont();
    shim::LabelStyle style;
    style.hasSize = true;
    style.size = 18;
    style.hasBox = true;
    style.boxWidth = 300;
    style.boxHeight = 200;
    style.wrap = true;
    const shim::LabelFrame frame = buttonFrame();
    std::size_t lines = 0;
    for (auto _ : state) {
        const shim::LabelLayout layout = shim::layoutLabel(kParagraph, &style, frame);
        lines = layout.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_LayoutStyledWrapped);

}  // namespace

namespace {

// A font whose every visible glyph is a 7 x 10 bitmap, spaces blank.
std::int32_t sceneGlyphIndex(void*, std::uint32_t unit) { return static_cast<std::int32_t>(unit); }
GlyphMetricsRecord* sceneGlyphMetrics(void*, std::int32_t glyph, GlyphMetricsRecord* out) {
    out->advance = glyph == ' ' ? 0.3f : 0.55f;
    return nullptr;
}
std::int32_t sceneGlyphBlank(void*, std::int32_t glyph) { return glyph == ' ' ? 1 : 0; }
std::int32_t sceneGlyphBitmap(void*, std::int32_t, float, GlyphBitmapRecord* out) {
    static const std::vector<std::uint8_t> coverage(7 * 10, 200);
    out->pixels = coverage.data();
    out->width = 7;
    out->height = 10;
    out->stride = 7;
    out->offsetY = -9;
    out->pixelScale = 12.0f;
    return 1;
}

// One corner as the Direct3D pipeline writes it: position, uv, tint, switch.
struct Corner {
    float x, y, u, v, r, g, b, a, mode;
};

// Appends quads as corners, one run per texture change, with a glyph atlas
// of pages it only pretends to write.
class VertexListRenderer final : public shim::QuadRenderer {
public:
    bool ready() const override { return true; }
    bool init(HostTexture*) override { return true; }
    bool onDeviceOf(HostTexture*) const override { return true; }
    void begin(std::int32_t, std::int32_t) override {
        used = 0;
        runs = 0;
        last = nullptr;
    }
    void draw(void* view, float x, float y, float w, float h, const shim::QuadTint& tint,
              bool alphaOnly) override {
        drawPart(view, x, y, w, h, shim::QuadUv{}, tint, alphaOnly);
    }
    void drawPart(void* view, float x, float y, float w, float h, const shim::QuadUv& uv,
                  const shim::QuadTint& tint, bool alphaOnly) override {
        const shim::QuadPlace place{x, y, w, h, uv};
        drawParts(view, &place, 1, tint, alphaOnly);
    }
    void drawParts(void* view, const shim::QuadPlace* places, std::size_t count,
                   const shim::QuadTint& t, bool alphaOnly) override {
        if (view != last || runs == 0) ++runs;
        last = view;
        const float m = alphaOnly ? 1.0f : 0.0f;
        const std::size_t first = used;
        used += count * 4;
        if (corners.size() < used) corners.resize(used);
        Corner* out = corners.data() + first;
        for (std::size_t i = 0; i < count; ++i, out += 4) {
            const shim::QuadPlace& q = places[i];
            const shim::QuadUv& uv = q.uv;
            out[0] = {q.x, q.y, uv.u0, uv.v0, t.r, t.g, t.b, t.a, m};
            out[1] = {q.x + q.w, q.y, uv.u1, uv.v0, t.r, t.g, t.b, t.a, m};
            out[2] = {q.x, q.y + q.h, uv.u0, uv.v1, t.r, t.g, t.b, t.a, m};
            out[3] = {q.x + q.w, q.y + q.h, uv.u1, uv.v1, t.r, t.g, t.b, t.a, m};
        }
    }
    void end() override {}
    int glyphAtlasSide() const override { return 512; }
    int glyphAtlasPageLimit() const override { return 8; }
    bool writeGlyphAtlas(int page, int, int, int, int, const std::uint8_t*) override {
        return page >= 0 && page < 8;
    }
    void* glyphAtlasView(int page) const override {
        return page >= 0 && page < 8 ? const_cast<int*>(&pages[page]) : nullptr;
    }

    // The frame's corners: the first `used` (the list only grows, so
    // appending writes corners without clearing them first).
    std::vector<Corner> corners;
    std::size_t used = 0;
    int runs = 0;
    const void* last = nullptr;
    int pages[8] = {};
};

void BM_DrawGlyphScene(benchmark::State& state) {
    softgdraw::SoftwareGDraw gdraw(1280, 720);
    shim::resetTextureCachesForTesting();
    shim::resetCapturedFontForTesting();
    shim::resetSceneDrawingForTesting();
    shim::shimState().installGDraw(gdraw.table());
    VertexListRenderer renderer;
    shim::setQuadRendererForTesting(&renderer);
    BitmapFontProvider p{};
    p.glyphIndexFn = &sceneGlyphIndex;
    p.glyphMetricsFn = &sceneGlyphMetrics;
    p.glyphBlankFn = &sceneGlyphBlank;
    p.glyphBitmapFn = &sceneGlyphBitmap;
    shim::captureBitmapFont("Galvorine_11", p);

    YoxiPlayer player;
    player.root = shim::makeObjectNode();
    player.stageWidth = player.displayWidth = 1280;
    player.stageHeight = player.displayHeight = 720;
    benchscene::appendMenuLabels(player.root);
    shim::drawScene(&player);  // the glyphs made once
    for (auto _ : state) {
        shim::drawScene(&player);
        benchmark::DoNotOptimize(renderer.corners.data());
    }
    state.counters["glyphs"] = static_cast<double>(renderer.used / 4);
    state.counters["runs"] = renderer.runs;
    shim::setQuadRendererForTesting(nullptr);
    shim::shimState().gdraw = nullptr;
    shim::resetCapturedFontForTesting();
    shim::resetSceneDrawingForTesting();
    shim::resetTextureCachesForTesting();
}
BENCHMARK(BM_DrawGlyphScene);

// The floor: a frame's corners of that many glyphs copied into a list that
// keeps its room, as the pipeline's vertex list does.
void BM_CopyGlyphSceneCorners(benchmark::State& state) {
    const std::vector<Corner> source(1000 * 4, Corner{1, 2, 3, 4, 5, 6, 7, 8, 0});
    std::vector<Corner> list;
    for (auto _ : state) {
        list.clear();
        list.insert(list.end(), source.begin(), source.end());
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_CopyGlyphSceneCorners);

}  // namespace
