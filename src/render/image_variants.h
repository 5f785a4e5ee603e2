// Denser variants of an image: "X@2x.png" ... "X@4x.png" beside "X.png",
// the same picture drawn at k times the scale and exactly k times the size
// (yoxi_import --density writes them). On a display larger than the stage,
// a node's image is drawn from the variant that matches its on-screen scale,
// in the 1x image's place, so it stays sharp.
#pragma once

#include <string>

namespace shim {

// The densest variant looked for.
constexpr int kMaxImageDensity = 4;

// Whether a node's image text names an image file (it ends in ".png"); any
// other names a directory of frame files.
bool namesImageFile(const std::string& image);

struct ImageVariant {
    std::string path;
    int density = 1;  // image pixels per 1x pixel
};

// The file to draw for the image `path` shown at `scale` display pixels per
// image pixel: the smallest variant whose density covers the scale, else the
// densest there is; `path` itself (density 1) when the scale is at most 1,
// the path does not end in ".png" or it has no variant. Which variants of a
// path exist is looked up once, on its first request above scale 1, and
// remembered for the run, as textures are: nothing is probed per draw.
ImageVariant imageVariantFor(const std::string& path, float scale);

// The parts of imageVariantFor, for callers that remember them: which
// variants of a ".png" path exist (bit k for "X@kx.png"; looked up once per
// path and remembered), the density chosen among them for a scale (1 when
// the scale is at most 1 or there is none), and a variant's path.
unsigned imageVariantsOf(const std::string& path);
int imageDensityFor(unsigned variants, float scale);
std::string imageVariantPath(const std::string& path, int density);

// Tests only: forgets what was looked up.
void resetImageVariantsForTesting();

}  // namespace shim
