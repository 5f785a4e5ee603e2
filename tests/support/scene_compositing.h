// A loaded scene drawn as the library's drawing rules draw it (image at the
// node's position, accumulated scale, children relative to their parent,
// frame 1 of a frame directory), with nearest sampling, into a canvas of
// premultiplied RGBA: what the import tests compare with the movie's own
// drawing.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "object_node.h"
#include "scene_import.h"
#include "swf_raster.h"

namespace scenetest {

// An imported scene's bundle lines as the file holds them.
inline std::string bundleText(const yoxi_import::ImportedScene& s) {
    std::string text;
    for (const std::string& l : s.bundleLines) text += l + "\n";
    return text;
}

// One pixel's channels (all 0 outside the image).
inline std::vector<int> pixelAt(const swf::SwfImage& img, int x, int y) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return {0, 0, 0, 0};
    const std::size_t i = (static_cast<std::size_t>(y) * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

inline void drawNode(const shim::YoxiObjectNode& n, double ox, double oy, double sx, double sy,
                     const std::map<std::string, swf::SwfImage>& images, swf::SwfImage& canvas) {
    const double X = n.x * sx + ox, Y = n.y * sy + oy, SX = n.scaleX * sx, SY = n.scaleY * sy;
    std::string path = n.image;
    if (!path.empty() && path.size() > 4 && path.substr(path.size() - 4) != ".png")
        path += "/1.png";
    const auto it = images.find(path);
    if (it != images.end()) {
        const swf::SwfImage& img = it->second;
        const int x0 = static_cast<int>(std::floor(X)), y0 = static_cast<int>(std::floor(Y));
        const int x1 = static_cast<int>(std::ceil(X + img.width * SX));
        const int y1 = static_cast<int>(std::ceil(Y + img.height * SY));
        for (int y = std::max(0, y0); y < std::min(canvas.height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(canvas.width, x1); ++x) {
                const int u = static_cast<int>(std::floor((x + 0.5 - X) / SX));
                const int v = static_cast<int>(std::floor((y + 0.5 - Y) / SY));
                if (u < 0 || v < 0 || u >= img.width || v >= img.height) continue;
                const std::uint8_t* s =
                    &img.rgba[(static_cast<std::size_t>(v) * img.width + u) * 4];
                std::uint8_t* d =
                    &canvas.rgba[(static_cast<std::size_t>(y) * canvas.width + x) * 4];
                for (int c = 0; c < 4; ++c)
                    d[c] = static_cast<std::uint8_t>(s[c] + d[c] * (255 - s[3]) / 255);
            }
        }
    }
    for (const auto& child : n.children) drawNode(*child, X, Y, SX, SY, images, canvas);
}

// The root's children drawn on a transparent canvas of the stage's size.
inline swf::SwfImage drawScene(const shim::YoxiObjectNode& root, int width, int height,
                               const std::map<std::string, swf::SwfImage>& images) {
    swf::SwfImage canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (const auto& child : root.children) drawNode(*child, 0, 0, 1, 1, images, canvas);
    return canvas;
}

}  // namespace scenetest
