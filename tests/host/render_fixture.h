// A GDraw table and a bitmap-font provider in plain memory, plus a recording
// quad renderer, for testing the renderer's logic on the host.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fonts.h"
#include "recording_quads.h"
#include "scene_drawing.h"
#include "shim_state.h"
#include "texture_cache.h"
#include "yoxi_shim.h"

namespace rendertest {

// Writes 8-bit RGBA pixels, rows top to bottom, as a PNG file (a fixture for
// the image decoder); fails the running test when it cannot.
void writePng(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba);

// What the fake table saw of one texture.
struct FakeTexture {
    HostTexture host{};
    int viewTag = 0;  // the address of this is the "view"
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

class FakeGDraw {
public:
    enum class OpenMode { Buffer, ReturnZeroWithTexture, ReturnZeroNull, NullBuffer };

    FakeGDraw() {
        slots_.assign(12, nullptr);
        slots_[YOXI_GDRAW_SLOT_TEXTURE_OPEN] = reinterpret_cast<void*>(&open);
        slots_[YOXI_GDRAW_SLOT_TEXTURE_UPLOAD] = reinterpret_cast<void*>(&upload);
        slots_[YOXI_GDRAW_SLOT_TEXTURE_CLOSE] = reinterpret_cast<void*>(&close);
        current() = this;
    }
    ~FakeGDraw() { current() = nullptr; }
    YoxiGDraw* table() { return reinterpret_cast<YoxiGDraw*>(slots_.data()); }
    void clearSlot(int slot) { slots_[slot] = nullptr; }
    void setSlot(int slot, void* entry) { slots_[slot] = entry; }

    OpenMode mode = OpenMode::Buffer;
    bool closeReturnsNull = false;
    std::vector<std::string> calls;  // "open WxH", "upload", "close"
    bool infoWasZeroed = true, extraWasZeroed = true;
    std::int32_t uploadFieldAtUpload = -1;
    std::deque<FakeTexture> textures;

    static void* viewOf(const FakeTexture& t) { return const_cast<int*>(&t.viewTag); }

private:
    static FakeGDraw*& current() {
        static FakeGDraw* instance = nullptr;
        return instance;
    }
    static bool allZero(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        for (std::size_t i = 0; i < n; ++i)
            if (b[i] != 0) return false;
        return true;
    }
    static int32_t open(HostTexture** slot, int32_t w, int32_t h, int32_t z1, int32_t z2,
                        TextureFillInfo* info, TextureFillExtra* extra) {
        FakeGDraw& g = *current();
        g.calls.push_back("open " + std::to_string(w) + "x" + std::to_string(h) +
                          (z1 == 0 && z2 == 0 && *slot == nullptr ? "" : " BAD"));
        g.infoWasZeroed = g.infoWasZeroed && allZero(info, sizeof *info);
        g.extraWasZeroed = g.extraWasZeroed && allZero(extra, sizeof *extra);
        switch (g.mode) {
            case OpenMode::ReturnZeroWithTexture: *slot = &g.makeTexture(w, h).host; return 0;
            case OpenMode::ReturnZeroNull: return 0;
            case OpenMode::NullBuffer: return 1;
            case OpenMode::Buffer: break;
        }
        FakeTexture& t = g.makeTexture(w, h);
        t.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0xEE);
        info->pixels = t.pixels.data();
        g.pending_ = &t;
        return 1;
    }
    static void upload(TextureFillInfo* info) {
        FakeGDraw& g = *current();
        g.calls.push_back("upload");
        g.uploadFieldAtUpload = info->uploadField;
    }
    static HostTexture* close(TextureFillInfo*, TextureFillExtra*) {
        FakeGDraw& g = *current();
        g.calls.push_back("close");
        FakeTexture* t = g.pending_;
        g.pending_ = nullptr;
        if (g.closeReturnsNull || t == nullptr) return nullptr;
        return &t->host;
    }
    FakeTexture& makeTexture(int32_t w, int32_t h) {
        textures.emplace_back();
        FakeTexture& t = textures.back();
        t.width = w;
        t.height = h;
        t.host.resource = &t.width;
        t.host.shaderResourceView = viewOf(t);
        return t;
    }

    std::vector<void*> slots_;
    FakeTexture* pending_ = nullptr;
};

// The bytes the process log gained since construction.
class LogTail {
public:
    LogTail() : start_(read().size()) {}
    std::string text() const { return read().substr(start_); }
    bool contains(const std::string& s) const { return text().find(s) != std::string::npos; }

private:
    static std::string read() {
        std::ifstream f("yoxi_shim.log", std::ios::binary);
        std::ostringstream out;
        out << f.rdbuf();
        return out.str();
    }
    std::size_t start_;
};

// Every renderer test starts from a clean process-wide renderer state with a
// fake table installed and the recorder in place of the device.
class RenderTest : public testing::Test {
protected:
    void SetUp() override {
        shim::resetTextureCachesForTesting();
        shim::resetCapturedFontForTesting();
        shim::resetSceneDrawingForTesting();
        shim::shimState().gdraw = gdraw.table();
        shim::setQuadRendererForTesting(&quads);
    }
    void TearDown() override {
        shim::setQuadRendererForTesting(nullptr);
        shim::shimState().gdraw = nullptr;
        shim::resetTextureCachesForTesting();
        shim::resetCapturedFontForTesting();
        shim::resetSceneDrawingForTesting();
    }
    FakeGDraw gdraw;
    shim::RecordingQuadRenderer quads;
};

// A bitmap font in memory. Glyphs: 'A' (index 1, advance 0.5, 4x8 bitmap at
// pixel scale 8, offsets (1, -7)), 'B' (index 2, advance 0.25, 2x2 at scale
// 0, offsets (0, 0)), ' ' (index 3, blank, advance 0.3), 0xA0 and '\t'
// (indices 4 and 5, with bitmaps, advance 1). Anything else has no glyph.
struct FakeFont {
    float ascent = 0.75f;
    int metricsCalls = 0, bitmapCalls = 0, releaseCalls = 0;
    // A bitmap override for 'A': sides and stride.
    std::int32_t aWidth = 4, aHeight = 8, aStride = 5;
    bool bitmapFails = false;
    std::vector<std::uint8_t> coverage = std::vector<std::uint8_t>(5 * 8, 0);

    FakeFont() {
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 5; ++i) coverage[j * 5 + i] = static_cast<std::uint8_t>(j * 16 + i);
    }

    BitmapFontProvider provider() {
        BitmapFontProvider p{};
        p.fontMetricsFn = &metrics;
        p.glyphIndexFn = &index;
        p.glyphMetricsFn = &glyphMetrics;
        p.glyphBlankFn = &blank;
        p.glyphHasBitmapFn = &hasBitmap;
        p.glyphBitmapFn = &bitmap;
        p.glyphBitmapReleaseFn = &release;
        p.glyphCount = 5;
        p.providerContext = this;
        return p;
    }

    static FakeFont& self(void* c) { return *static_cast<FakeFont*>(c); }
    static FontMetricsRecord* metrics(void* c, FontMetricsRecord* out) {
        ++self(c).metricsCalls;
        out->ascent = self(c).ascent;
        return nullptr;  // the library reads the out record
    }
    static int32_t index(void*, uint32_t u) {
        switch (u) {
            case 'A': return 1;
            case 'B': return 2;
            case ' ': return 3;
            case 0xA0: return 4;
            case '\t': return 5;
            default: return -1;
        }
    }
    static GlyphMetricsRecord* glyphMetrics(void*, int32_t g, GlyphMetricsRecord* out) {
        static GlyphMetricsRecord own;
        own.advance = g == 1 ? 0.5f : g == 2 ? 0.25f : g == 3 ? 0.3f : 1.0f;
        out->advance = 99.0f;  // the returned record wins over the out record
        return &own;
    }
    static int32_t blank(void*, int32_t g) { return g == 3 ? 1 : 0; }
    static int32_t hasBitmap(void*, int32_t, float) { return 1; }
    static int32_t bitmap(void* c, int32_t g, float scale, GlyphBitmapRecord* out) {
        FakeFont& f = self(c);
        ++f.bitmapCalls;
        if (f.bitmapFails || scale != 1.0f) return 0;
        out->pixels = f.coverage.data();
        if (g == 1) {
            out->width = f.aWidth;
            out->height = f.aHeight;
            out->stride = f.aStride;
            out->offsetX = 1;
            out->offsetY = -7;
            out->pixelScale = 8.0f;
        } else {
            out->width = 2;
            out->height = 2;
            out->stride = 5;
            out->pixelScale = 0.0f;
        }
        return 1;
    }
    static void release(void* c, int32_t, float, GlyphBitmapRecord*) { ++self(c).releaseCalls; }
};

}  // namespace rendertest
