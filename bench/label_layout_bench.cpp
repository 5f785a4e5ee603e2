// The per-frame cost of placing a label: what drawNodeLabel lays out on
// every draw before it draws the glyphs. Beside the bare measurement of the
// text (all an unstyled label cost before labels had styles), an unstyled
// label through the layout, a styled one-line label, and a styled label
// wrapped into lines. The font is a provider in memory with a fixed advance,
// answering the measurements as a game's bitmap font would.
#include <benchmark/benchmark.h>

#include <string>

#include "bitmap_text.h"
#include "fonts.h"
#include "label_layout.h"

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
