#include "label_run_cache.h"

#include <iterator>
#include <unordered_map>
#include <utility>

#include "fonts.h"
#include "quad_renderer.h"

namespace shim {

namespace {

// The bound: at most this many labels, and this many bytes of what they
// keep (their text and glyph quads); a label of more than a part of it is
// not kept.
constexpr std::size_t kMaxLabels = 4096;
constexpr std::size_t kMaxBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxBytesPerLabel = kMaxBytes / 16;
// When the cache is full, labels not drawn in this many draws are dropped
// (a game may draw several players a frame); when that frees nothing, all.
constexpr std::uint64_t kKeptDraws = 64;

struct Entry {
    std::u16string text;
    bool styled = false;
    LabelStyle style;
    LabelFrame frame;
    GlyphCacheState state;
    std::uint64_t lastDraw = 0;
    std::size_t bytes = 0;
    CachedLabel label;
};

// Process-wide, unlocked: labels are drawn from the game's draw calls only.
struct LabelRunCache {
    std::unordered_map<const void*, Entry> entries;
    std::size_t bytes = 0;
    std::uint64_t draw = 0;
};

LabelRunCache& cache() {
    static LabelRunCache* runs = new LabelRunCache();  // kept to process exit
    return *runs;
}

std::size_t bytesOf(const std::u16string& text, const CachedLabel& label) {
    return sizeof(Entry) + text.size() * sizeof(char16_t) +
           label.glyphs.places.size() * sizeof(QuadPlace) +
           label.glyphs.parts.size() * sizeof(GlyphRun::Part);
}

using EntryIt = std::unordered_map<const void*, Entry>::iterator;

EntryIt erase(LabelRunCache& c, EntryIt it) {
    c.bytes -= it->second.bytes;
    return c.entries.erase(it);
}

// Makes room for a label of `bytes`: first by dropping labels not drawn
// lately, then by dropping every label.
void makeRoom(LabelRunCache& c, std::size_t bytes) {
    auto full = [&] { return c.entries.size() >= kMaxLabels || c.bytes + bytes > kMaxBytes; };
    if (!full()) return;
    for (auto it = c.entries.begin(); it != c.entries.end();) {
        it = it->second.lastDraw + kKeptDraws < c.draw ? erase(c, it) : std::next(it);
    }
    if (full()) {
        c.entries.clear();
        c.bytes = 0;
    }
}

}  // namespace

GlyphCacheState currentGlyphCacheState() {
    const CapturedFont& font = capturedFont();
    return GlyphCacheState{font.generation, font.glyphs.size(), &quadRenderer()};
}

void beginLabelRunDraw() { ++cache().draw; }

const CachedLabel* findLabelRun(const void* node, const std::u16string& text,
                                const LabelStyle* style, const LabelFrame& frame) {
    LabelRunCache& c = cache();
    const auto it = c.entries.find(node);
    if (it == c.entries.end()) return nullptr;
    Entry& e = it->second;
    if (e.styled != (style != nullptr) || (style != nullptr && e.style != *style) ||
        !(e.frame == frame) || e.state != currentGlyphCacheState() || e.text != text)
        return nullptr;
    e.lastDraw = c.draw;
    return &e.label;
}

void keepLabelRun(const void* node, const std::u16string& text, const LabelStyle* style,
                  const LabelFrame& frame, const GlyphCacheState& drawnUnder, CachedLabel&& label) {
    LabelRunCache& c = cache();
    const auto old = c.entries.find(node);
    if (old != c.entries.end()) erase(c, old);
    const std::size_t bytes = bytesOf(text, label);
    if (drawnUnder != currentGlyphCacheState() || bytes > kMaxBytesPerLabel) return;
    makeRoom(c, bytes);
    Entry& e = c.entries[node];
    e.text = text;
    e.styled = style != nullptr;
    if (style != nullptr) e.style = *style;
    e.frame = frame;
    e.state = drawnUnder;
    e.lastDraw = c.draw;
    e.bytes = bytes;
    e.label = std::move(label);
    c.bytes += bytes;
}

std::size_t labelRunCount() { return cache().entries.size(); }

void forgetLabelRunsForTesting() {
    LabelRunCache& c = cache();
    c.entries.clear();
    c.bytes = 0;
}

}  // namespace shim
