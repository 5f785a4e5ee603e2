// make_example_movies: writes the example game's three movies with the
// project's movie writer. The movies are committed under examples/movies/,
// and examples/uiassets/ is what yoxi_import makes of them; run this again
// only to change the movies:
//
//   make_example_movies <examples directory> [font.ttf]
//
// What they hold, as a game's menus do: gradient backgrounds, a bitmap,
// buttons with an up and an over state, named instances, text fields with
// an initial text, a sprite inside a sprite, a mask. MainMenu.swf is
// zlib-compressed, IntroLogo.swf LZMA-compressed, OptionsMenu.swf not
// compressed. The text fields carry an embedded font: the outlines of the
// glyphs they show, taken from a TrueType font (DejaVu Sans by default), so
// that every machine draws them alike.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "swf_writer.h"

namespace {

namespace w = swfwriter;

// Tag codes of the tags these movies use.
enum Tag : std::uint16_t {
    kSetBackgroundColor = 9,
    kDefineShape3 = 32,
    kDefineButton2 = 34,
    kDefineBitsLossless2 = 36,
    kDefineEditText = 37,
    kDefineSprite = 39,
    kDefineFont3 = 75,
};

// Pixels to twips.
std::int32_t px(double n) { return static_cast<std::int32_t>(std::lround(n * 20)); }

w::Color rgb(float r, float g, float b, float a = 1) {
    auto c = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
    return {c(r), c(g), c(b), c(a)};
}

w::Color mix(w::Color x, w::Color y, float t) {
    auto c = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
    };
    return {c(x.r, y.r), c(x.g, y.g), c(x.b, y.b), c(x.a, y.a)};
}

w::Rect box(double x, double y, double wPx, double hPx) {
    return {px(x), px(x + wPx), px(y), px(y + hPx)};
}

// A rounded rectangle with the current fill, clockwise on the screen.
void roundedRect(w::ShapeBuilder& s, double x, double y, double wPx, double hPx, double rPx) {
    const std::int32_t X = px(x), Y = px(y), W = px(wPx), H = px(hPx), R = px(rPx);
    s.moveTo(X + R, Y);
    s.lineTo(X + W - R, Y);
    s.curveTo(X + W, Y, X + W, Y + R);
    s.lineTo(X + W, Y + H - R);
    s.curveTo(X + W, Y + H, X + W - R, Y + H);
    s.lineTo(X + R, Y + H);
    s.curveTo(X, Y + H, X, Y + H - R);
    s.lineTo(X, Y + R);
    s.curveTo(X, Y, X + R, Y);
}

w::Bytes plateShape(std::uint16_t id, double x, double y, double wPx, double hPx, double rPx,
                    w::Color c) {
    w::ShapeBuilder s(3);
    s.setFill1(s.solidFill(c));
    roundedRect(s, x, y, wPx, hPx, rPx);
    return s.defineShape(id, box(x, y, wPx, hPx));
}

// A rectangle filled with a gradient from top to bottom.
w::Bytes verticalGradientShape(std::uint16_t id, int wPx, int hPx, w::Color top, w::Color bottom) {
    w::ShapeBuilder s(3);
    // Gradient space runs from -16384 to 16384 along x: a quarter turn maps
    // it onto the shape's height.
    const double k = px(hPx) / 32768.0;
    const w::Matrix m{0, k, -k, 0, px(wPx) / 2, px(hPx) / 2};
    s.setFill1(s.gradientFill(0x10, m, {{0, top}, {255, bottom}}));
    s.rectangle(0, 0, px(wPx), px(hPx));
    return s.defineShape(id, box(0, 0, wPx, hPx));
}

// A rectangle showing a bitmap at one texel per pixel (clipped fill).
w::Bytes bitmapShape(std::uint16_t id, std::uint16_t bitmap, int wPx, int hPx) {
    w::ShapeBuilder s(3);
    s.setFill1(s.bitmapFill(0x41, bitmap, w::Matrix::scale(20, 20)));
    s.rectangle(0, 0, px(wPx), px(hPx));
    return s.defineShape(id, box(0, 0, wPx, hPx));
}

void place(w::TagList& t, std::uint16_t character, std::uint16_t depth, w::Matrix m = {},
           const std::string& name = "", std::uint16_t clipDepth = 0) {
    w::Place p;
    p.character = character;
    p.depth = depth;
    p.matrix = m;
    p.name = name;
    p.clipDepth = clipDepth;
    t.add(w::placeTag(p), w::placeObject2or3(p));
}

// ---------------------------------------------------------------------------
// The emblem bitmap: straight RGBA, anti-aliased discs and diamonds.

class Picture {
public:
    explicit Picture(int size) : size_(size), rgba_(static_cast<std::size_t>(size) * size * 4) {}
    void blend(int x, int y, w::Color c, float cover) {
        if (x < 0 || y < 0 || x >= size_ || y >= size_ || cover <= 0) return;
        std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * size_ + x) * 4];
        const float a = c.a / 255.0f * std::min(cover, 1.0f), da = p[3] / 255.0f;
        const float oa = a + da * (1 - a);
        auto channel = [&](std::uint8_t d, std::uint8_t s) {
            return static_cast<std::uint8_t>(
                std::lround((s * a + d * da * (1 - a)) / std::max(oa, 1e-6f)));
        };
        p[0] = channel(p[0], c.r);
        p[1] = channel(p[1], c.g);
        p[2] = channel(p[2], c.b);
        p[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
    }
    // A disc (round) or a diamond (a square turned 45 degrees) at the centre.
    void figure(float radius, w::Color c, bool round) {
        const float m = size_ / 2.0f;
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                const float dx = x + 0.5f - m, dy = y + 0.5f - m;
                const float d = round ? std::hypot(dx, dy) : std::fabs(dx) + std::fabs(dy);
                blend(x, y, c, radius + 0.5f - d);
            }
        }
    }
    const w::Bytes& rgba() const { return rgba_; }

private:
    int size_;
    w::Bytes rgba_;
};

w::Bytes emblemBitmap(std::uint16_t id, int size) {
    Picture p(size);
    p.figure(size * 0.48f, rgb(0.95f, 0.75f, 0.25f), true);
    p.figure(size * 0.40f, rgb(0.10f, 0.10f, 0.18f), true);
    p.figure(size * 0.30f, rgb(0.35f, 0.70f, 0.95f), false);
    p.figure(size * 0.14f, rgb(0.95f, 0.95f, 1.0f), false);
    return w::defineBitsLossless32(id, size, size, p.rgba(), true);
}

// ---------------------------------------------------------------------------
// Embedded fonts: the glyphs of the characters a movie's text fields show.

class TrueType {
public:
    bool load(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(f), {});
        return !data_.empty() && stbtt_InitFont(&font_, data_.data(), 0) != 0;
    }

    // DefineFont3 (its em square is 20480 units) of `name` holding the
    // characters of `texts` (ASCII).
    w::Bytes defineFont3(std::uint16_t id, const std::string& name,
                         const std::vector<std::string>& texts) const {
        std::set<char> chars;
        for (const std::string& t : texts) chars.insert(t.begin(), t.end());
        const double k = 20480.0 * stbtt_ScaleForMappingEmToPixels(&font_, 1);
        std::vector<w::GlyphDef> glyphs;
        for (const char c : chars) {
            const int g = stbtt_FindGlyphIndex(&font_, static_cast<unsigned char>(c));
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&font_, g, &advance, &bearing);
            w::ShapeBuilder s(1);
            stbtt_vertex* v = nullptr;
            const int n = stbtt_GetGlyphShape(&font_, g, &v);
            auto X = [k](int x) { return static_cast<std::int32_t>(std::lround(x * k)); };
            auto Y = [k](int y) { return static_cast<std::int32_t>(std::lround(-y * k)); };
            for (int i = 0; i < n; ++i) {
                if (v[i].type == STBTT_vmove) {
                    s.moveTo(X(v[i].x), Y(v[i].y));
                    if (i == 0) s.setFill1(1);
                } else if (v[i].type == STBTT_vcurve) {
                    s.curveTo(X(v[i].cx), Y(v[i].cy), X(v[i].x), Y(v[i].y));
                } else {
                    s.lineTo(X(v[i].x), Y(v[i].y));
                }
            }
            stbtt_FreeShape(&font_, v);
            glyphs.push_back({s.glyph(), static_cast<std::uint16_t>(c),
                              static_cast<std::int16_t>(std::lround(advance * k))});
        }
        return w::defineFont2(id, 3, name, glyphs);
    }

private:
    std::vector<unsigned char> data_;
    stbtt_fontinfo font_{};
};

w::Bytes textField(std::uint16_t id, std::uint16_t font, int wPx, int hPx, double heightPx,
                   w::Color color, int align, const std::string& text) {
    w::EditText e;
    e.id = id;
    e.bounds = box(0, 0, wPx, hPx);
    e.font = font;
    e.height = static_cast<std::uint16_t>(px(heightPx));
    e.color = color;
    e.align = align;
    e.text = text;
    e.useOutlines = true;
    return w::defineEditText(e);
}

// ---------------------------------------------------------------------------
// Buttons: a rounded plate, its over state with a gold edge and a lighter
// body (the focus look).

struct PlateLook {
    w::Color body, border;
};

// Defines the button `id` (its six state shapes take the ids after it).
void defineButton(w::TagList& t, std::uint16_t id, int wPx, int hPx, PlateLook look) {
    std::vector<w::ButtonRecord> records;
    std::uint16_t shape = static_cast<std::uint16_t>(id + 1);
    for (const bool over : {false, true}) {
        const w::Color edge = over ? rgb(1.0f, 0.85f, 0.35f) : look.border;
        const double inset = over ? 4 : 3;
        const w::Color fill = over ? mix(look.body, rgb(1, 1, 1), 0.25f) : look.body;
        const double r = hPx / 4.0;
        t.add(kDefineShape3, plateShape(shape, 0, 0, wPx, hPx, r, edge));
        t.add(kDefineShape3, plateShape(static_cast<std::uint16_t>(shape + 1), inset, inset,
                                        wPx - 2 * inset, hPx - 2 * inset, r - inset / 2, fill));
        // A lighter band across the top half gives the plate some depth.
        t.add(kDefineShape3, plateShape(static_cast<std::uint16_t>(shape + 2), inset + 2, inset + 2,
                                        wPx - 2 * inset - 4, hPx / 2.0 - inset - 2, hPx / 8.0,
                                        rgb(1, 1, 1, over ? 0.18f : 0.10f)));
        for (std::uint16_t layer = 0; layer < 3; ++layer) {
            w::ButtonRecord r;
            r.up = !over;
            r.over = over;
            r.hit = !over && layer == 0;
            r.character = static_cast<std::uint16_t>(shape + layer);
            r.depth = static_cast<std::uint16_t>(layer + 1);
            records.push_back(r);
        }
        shape = static_cast<std::uint16_t>(shape + 3);
    }
    t.add(kDefineButton2, w::defineButton(id, 2, records));
}

// ---------------------------------------------------------------------------
// The movies.

w::Bytes mainMenu(const TrueType& type) {
    const std::vector<std::string> texts = {
        "Main Menu", "version 1.0", "arrows move, Enter selects", "(c) 2026 Example Studio"};
    w::TagList t;
    t.add(kSetBackgroundColor, w::setBackground(rgb(0.06f, 0.07f, 0.10f)));
    t.add(kDefineFont3, type.defineFont3(1, "DejaVu Sans", texts));

    // The background: a 320 x 180 gradient, shown four times as large.
    t.add(kDefineShape3,
          verticalGradientShape(2, 320, 180, rgb(0.08f, 0.10f, 0.25f), rgb(0.30f, 0.12f, 0.35f)));

    // The logo, a sprite: a plate, a sheen the plate's mask cuts, a row of
    // diamonds (a sprite of its own) and the emblem bitmap in the middle.
    t.add(kDefineShape3, plateShape(3, 0, 24, 480, 72, 14, rgb(0.05f, 0.05f, 0.12f, 0.75f)));
    t.add(kDefineShape3, plateShape(4, 4, 28, 472, 64, 12, rgb(0, 0, 0)));  // the mask
    {
        w::ShapeBuilder sheen(3);
        const double k = px(240) / 32768.0;
        sheen.setFill1(sheen.gradientFill(
            0x10, w::Matrix{k, k * 0.3, 0, k, px(240), px(60)},
            {{0, rgb(1, 1, 1, 0)}, {128, rgb(1, 1, 1, 0.30f)}, {255, rgb(1, 1, 1, 0)}}));
        sheen.rectangle(px(-20), px(0), px(520), px(120));
        t.add(kDefineShape3, sheen.defineShape(5, box(-20, 0, 520, 120)));
    }
    {
        w::ShapeBuilder diamonds(3);
        for (int i = 0; i < 5; ++i) {
            const int fill = diamonds.solidFill(
                mix(rgb(0.35f, 0.70f, 0.95f), rgb(0.95f, 0.45f, 0.75f), i / 4.0f));
            const std::int32_t cx = px(80 * (i + 1)), cy = px(60), r = px(30);
            diamonds.moveTo(cx, cy - r);
            diamonds.setFill1(fill);
            diamonds.lineTo(cx + r, cy);
            diamonds.lineTo(cx, cy + r);
            diamonds.lineTo(cx - r, cy);
            diamonds.lineTo(cx, cy - r);
        }
        t.add(kDefineShape3, diamonds.defineShape(6, box(50, 30, 380, 60)));
        w::TagList row;
        place(row, 6, 1);
        row.showFrame();
        t.add(kDefineSprite, w::defineSprite(7, 1, row));
    }
    t.add(kDefineBitsLossless2, emblemBitmap(8, 48));
    t.add(kDefineShape3, bitmapShape(9, 8, 48, 48));
    {
        w::TagList logo;
        place(logo, 3, 1);
        place(logo, 4, 2, {}, "", 3);
        place(logo, 5, 3);
        place(logo, 7, 4);
        place(logo, 9, 5, w::Matrix::translate(px(216), px(36)));
        logo.showFrame();
        t.add(kDefineSprite, w::defineSprite(10, 1, logo));
    }

    // The title and the buttons: Play in green, three alike in blue, the
    // news panel in purple.
    t.add(kDefineEditText, textField(11, 1, 320, 28, 20, rgb(1, 1, 1), 0, texts[0]));
    defineButton(t, 20, 320, 64, {rgb(0.10f, 0.45f, 0.30f), rgb(0.05f, 0.20f, 0.15f)});
    defineButton(t, 30, 320, 64, {rgb(0.20f, 0.25f, 0.45f), rgb(0.08f, 0.10f, 0.20f)});
    defineButton(t, 40, 200, 140, {rgb(0.35f, 0.20f, 0.40f), rgb(0.12f, 0.06f, 0.15f)});

    // The footer: a sprite with two labels.
    t.add(kDefineEditText, textField(50, 1, 400, 28, 20, rgb(1, 1, 1), 0, texts[1]));
    t.add(kDefineEditText, textField(51, 1, 500, 28, 20, rgb(1, 1, 1), 0, texts[2]));
    {
        w::TagList footer;
        place(footer, 50, 1, {}, "VersionLabel");
        place(footer, 51, 2, w::Matrix::translate(px(720), 0), "HintLabel");
        footer.showFrame();
        t.add(kDefineSprite, w::defineSprite(52, 1, footer));
    }
    // A notice without a name: drawn into the scene's images.
    t.add(kDefineEditText, textField(53, 1, 300, 22, 14, rgb(0.70f, 0.70f, 0.80f), 1, texts[3]));

    place(t, 2, 1, w::Matrix::scale(4, 4), "Background");
    place(t, 10, 2, w::Matrix::translate(px(400), px(50)), "Logo");
    place(t, 11, 3, w::Matrix::translate(px(480), px(180)), "TitleLabel");
    place(t, 20, 4, w::Matrix::translate(px(480), px(250)), "PlayButton");
    place(t, 30, 5, w::Matrix::translate(px(480), px(330)), "OptionsButton");
    place(t, 30, 6, w::Matrix::translate(px(480), px(410)), "CreditsButton");
    place(t, 30, 7, w::Matrix::translate(px(480), px(490)), "QuitButton");
    place(t, 40, 8, w::Matrix::translate(px(920), px(290)), "NewsButton");
    place(t, 52, 9, w::Matrix::translate(px(40), px(650)), "Footer");
    place(t, 53, 10, w::Matrix::translate(px(940), px(692)));
    t.showFrame();
    return w::movie(10, 1280, 720, 30, 1, t, w::Compression::Zlib);
}

w::Bytes optionsMenu(const TrueType& type) {
    const std::vector<std::string> texts = {"Options"};
    w::TagList t;
    t.add(kSetBackgroundColor, w::setBackground(rgb(0.06f, 0.07f, 0.10f)));
    t.add(kDefineFont3, type.defineFont3(1, "DejaVu Sans", texts));
    t.add(kDefineShape3,
          verticalGradientShape(2, 320, 180, rgb(0.06f, 0.16f, 0.18f), rgb(0.10f, 0.30f, 0.28f)));
    t.add(kDefineEditText, textField(3, 1, 400, 28, 20, rgb(1, 1, 1), 0, texts[0]));
    // The panel behind the list, shown four times as large.
    t.add(kDefineShape3, plateShape(4, 0, 0, 140, 100, 8, rgb(0.02f, 0.05f, 0.06f, 0.70f)));
    // The list the game fills: an empty sprite.
    w::TagList list;
    list.showFrame();
    t.add(kDefineSprite, w::defineSprite(5, 1, list));
    defineButton(t, 10, 200, 56, {rgb(0.45f, 0.20f, 0.15f), rgb(0.20f, 0.08f, 0.05f)});

    place(t, 2, 1, w::Matrix::scale(4, 4), "Background");
    place(t, 3, 2, w::Matrix::translate(px(440), px(90)), "TitleLabel");
    place(t, 4, 3, w::Matrix::scale(4, 4, px(360), px(150)), "ListPanel");
    place(t, 5, 4, w::Matrix::translate(px(400), px(180)), "OptionsList");
    place(t, 10, 5, w::Matrix::translate(px(540), px(600)), "BackButton");
    t.showFrame();
    return w::movie(10, 1280, 720, 30, 1, t, w::Compression::None);
}

w::Bytes introLogo(const TrueType& type) {
    const std::vector<std::string> texts = {"Example Studio"};
    w::TagList t;
    t.add(kSetBackgroundColor, w::setBackground(rgb(0, 0, 0)));
    t.add(kDefineFont3, type.defineFont3(1, "DejaVu Sans", texts));
    w::ShapeBuilder black(3);
    black.setFill1(black.solidFill(rgb(0, 0, 0)));
    black.rectangle(0, 0, px(16), px(9));
    t.add(kDefineShape3, black.defineShape(2, box(0, 0, 16, 9)));
    t.add(kDefineBitsLossless2, emblemBitmap(3, 160));
    t.add(kDefineShape3, bitmapShape(4, 3, 160, 160));
    t.add(kDefineEditText, textField(5, 1, 300, 40, 30, rgb(0.95f, 0.75f, 0.25f), 0, texts[0]));

    place(t, 2, 1, w::Matrix::scale(120, 120), "Background");
    place(t, 4, 2, w::Matrix::scale(3, 3, px(720), px(300)), "Emblem");
    place(t, 5, 3, w::Matrix::translate(px(810), px(820)), "StudioLabel");
    t.showFrame();
    return w::movie(10, 1920, 1080, 60, 1, t, w::Compression::Lzma);
}

bool write(const std::string& path, const w::Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (f) return true;
    std::fprintf(stderr, "make_example_movies: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_example_movies <examples directory> [font.ttf]\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/movies/";
    const std::string fontPath =
        argc == 3 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    TrueType type;
    if (!type.load(fontPath)) {
        std::fprintf(stderr, "make_example_movies: cannot read the font %s\n", fontPath.c_str());
        return 1;
    }
    bool ok = write(dir + "MainMenu.swf", mainMenu(type));
    ok = write(dir + "OptionsMenu.swf", optionsMenu(type)) && ok;
    ok = write(dir + "IntroLogo.swf", introLogo(type)) && ok;
    return ok ? 0 : 1;
}
