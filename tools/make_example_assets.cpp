// make_example_assets: draws the example game's scene images and writes its
// stand-in movie files. The output is committed under examples/; run this
// again only to change the pictures:
//
//   make_example_assets <examples directory>
//
// Images are simple flat shapes (gradients, rounded plates, a logo emblem), so
// they stay a few KB each. Movie stand-ins are deterministic pseudo-random
// bytes behind an "FWS" signature: the library only looks at their size and
// the CRC-32 of their first 4096 bytes.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "png_writer.h"

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

class Image {
public:
    Image(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h * 4, 0) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Source-over blend of a colour with coverage `cover` (0..1).
    void blend(int x, int y, Rgba c, float cover = 1.0f) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || cover <= 0.0f) return;
        unsigned char* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 4];
        const float a = c.a * (cover > 1.0f ? 1.0f : cover);
        const float da = p[3] / 255.0f;
        const float oa = a + da * (1.0f - a);
        auto channel = [&](unsigned char d, float s) {
            if (oa <= 0.0f) return static_cast<unsigned char>(0);
            const float v = (s * a + (d / 255.0f) * da * (1.0f - a)) / oa;
            return static_cast<unsigned char>(std::lround(v * 255.0f));
        };
        p[0] = channel(p[0], c.r);
        p[1] = channel(p[1], c.g);
        p[2] = channel(p[2], c.b);
        p[3] = static_cast<unsigned char>(std::lround(oa * 255.0f));
    }

    void verticalGradient(Rgba top, Rgba bottom) {
        for (int y = 0; y < h_; ++y) {
            const Rgba c = mix(top, bottom, h_ > 1 ? float(y) / float(h_ - 1) : 0.0f);
            for (int x = 0; x < w_; ++x) blend(x, y, c);
        }
    }

    // Filled rounded rectangle, whole pixels (flat rows compress well).
    void roundedRect(int x0, int y0, int x1, int y1, int radius, Rgba c) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const int dx = x < x0 + radius ? x0 + radius - x
                                               : (x >= x1 - radius ? x - (x1 - radius - 1) : 0);
                const int dy = y < y0 + radius ? y0 + radius - y
                                               : (y >= y1 - radius ? y - (y1 - radius - 1) : 0);
                if (dx * dx + dy * dy <= radius * radius) blend(x, y, c);
            }
        }
    }

    void disc(float cx, float cy, float radius, Rgba c) {
        for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y) {
            for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                blend(x, y, c, radius + 0.5f - d);
            }
        }
    }

    // A diamond (square turned 45 degrees).
    void diamond(float cx, float cy, float radius, Rgba c) {
        for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y) {
            for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
                const float d = std::fabs(x + 0.5f - cx) + std::fabs(y + 0.5f - cy);
                blend(x, y, c, radius + 0.5f - d);
            }
        }
    }

    bool save(const std::string& path) const { return pngwriter::writePng(path, w_, h_, px_, 9); }

private:
    int w_, h_;
    std::vector<unsigned char> px_;
};

// A button plate: frame 1 plain, frame 2 highlighted (the focus look).
Image buttonPlate(int w, int h, Rgba body, Rgba border, bool highlighted) {
    Image img(w, h);
    const Rgba edge = highlighted ? Rgba{1.0f, 0.85f, 0.35f, 1.0f} : border;
    img.roundedRect(0, 0, w, h, h / 4, edge);
    const int inset = highlighted ? 4 : 3;
    const Rgba fill = highlighted ? mix(body, {1, 1, 1, 1}, 0.25f) : body;
    img.roundedRect(inset, inset, w - inset, h - inset, h / 4 - inset / 2, fill);
    // A lighter band across the top half gives the plate some depth.
    img.roundedRect(inset + 2, inset + 2, w - inset - 2, h / 2, h / 8,
                    {1, 1, 1, highlighted ? 0.18f : 0.10f});
    return img;
}

Image logo(int w, int h, Rgba a, Rgba b) {
    Image img(w, h);
    img.roundedRect(0, h / 5, w, h - h / 5, h / 5, {0.05f, 0.05f, 0.12f, 0.75f});
    const float step = w / 6.0f;
    for (int i = 0; i < 5; ++i) {
        const Rgba c = mix(a, b, i / 4.0f);
        img.diamond(step * (i + 1), h / 2.0f, h * 0.36f, c);
    }
    return img;
}

Image emblem(int size) {
    Image img(size, size);
    const float c = size / 2.0f;
    img.disc(c, c, size * 0.48f, {0.95f, 0.75f, 0.25f, 1.0f});
    img.disc(c, c, size * 0.40f, {0.10f, 0.10f, 0.18f, 1.0f});
    img.diamond(c, c, size * 0.30f, {0.35f, 0.70f, 0.95f, 1.0f});
    img.diamond(c, c, size * 0.14f, {0.95f, 0.95f, 1.0f, 1.0f});
    return img;
}

// Deterministic bytes of a given size behind an "FWS" signature.
std::vector<unsigned char> movieBytes(std::size_t size, std::uint32_t seed) {
    std::vector<unsigned char> bytes(size);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<unsigned char>(state >> 24);
    }
    const char signature[] = {'F', 'W', 'S', 10};
    for (std::size_t i = 0; i < 4 && i < size; ++i)
        bytes[i] = static_cast<unsigned char>(signature[i]);
    return bytes;
}

bool failed = false;

void makeDir(const std::string& path) { mkdir(path.c_str(), 0755); }

void save(const Image& img, const std::string& path) {
    if (!img.save(path)) {
        std::fprintf(stderr, "make_example_assets: cannot write %s\n", path.c_str());
        failed = true;
    }
}

void writeMovie(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "make_example_assets: cannot write %s\n", path.c_str());
        failed = true;
    }
    if (f != nullptr) std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example_assets <examples directory>\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string scenes = root + "/uiassets/scenes";
    makeDir(root + "/uiassets");
    makeDir(scenes);
    makeDir(root + "/movies");

    // Main menu: background, logo, four plates and a news panel.
    const std::string mm = scenes + "/MainMenu";
    makeDir(mm);
    Image background(320, 180);
    background.verticalGradient({0.08f, 0.10f, 0.25f, 1}, {0.30f, 0.12f, 0.35f, 1});
    save(background, mm + "/background.png");
    save(logo(480, 120, {0.35f, 0.70f, 0.95f, 1}, {0.95f, 0.45f, 0.75f, 1}), mm + "/logo.png");
    for (const char* dir : {"/play", "/button", "/news"}) makeDir(mm + dir);
    for (int frame = 1; frame <= 2; ++frame) {
        const bool hi = frame == 2;
        const std::string n = "/" + std::to_string(frame) + ".png";
        save(buttonPlate(320, 64, {0.10f, 0.45f, 0.30f, 1}, {0.05f, 0.20f, 0.15f, 1}, hi),
             mm + "/play" + n);
        save(buttonPlate(320, 64, {0.20f, 0.25f, 0.45f, 1}, {0.08f, 0.10f, 0.20f, 1}, hi),
             mm + "/button" + n);
        save(buttonPlate(200, 140, {0.35f, 0.20f, 0.40f, 1}, {0.12f, 0.06f, 0.15f, 1}, hi),
             mm + "/news" + n);
    }

    // Options menu: background, a panel behind the list, a back button.
    const std::string om = scenes + "/OptionsMenu";
    makeDir(om);
    Image optionsBackground(320, 180);
    optionsBackground.verticalGradient({0.06f, 0.16f, 0.18f, 1}, {0.10f, 0.30f, 0.28f, 1});
    save(optionsBackground, om + "/background.png");
    Image panel(140, 100);
    panel.roundedRect(0, 0, 140, 100, 8, {0.02f, 0.05f, 0.06f, 0.70f});
    save(panel, om + "/panel.png");
    makeDir(om + "/back");
    for (int frame = 1; frame <= 2; ++frame) {
        save(buttonPlate(200, 56, {0.45f, 0.20f, 0.15f, 1}, {0.20f, 0.08f, 0.05f, 1}, frame == 2),
             om + "/back/" + std::to_string(frame) + ".png");
    }

    // Intro: black backdrop and the studio emblem.
    const std::string il = scenes + "/IntroLogo";
    makeDir(il);
    Image black(16, 9);
    black.verticalGradient({0, 0, 0, 1}, {0, 0, 0, 1});
    save(black, il + "/background.png");
    save(emblem(160), il + "/emblem.png");

    // Movie stand-ins (the main menu's movie is kept as it is when present).
    const std::string mainMenuMovie = root + "/movies/MainMenu.swf";
    if (std::FILE* existing = std::fopen(mainMenuMovie.c_str(), "rb")) {
        std::fclose(existing);
    } else {
        writeMovie(mainMenuMovie, movieBytes(6000, 1));
    }
    writeMovie(root + "/movies/OptionsMenu.swf", movieBytes(4321, 2));
    writeMovie(root + "/movies/IntroLogo.swf", movieBytes(9000, 3));
    return failed ? 1 : 0;
}
