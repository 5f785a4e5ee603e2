// Probing what `yoxi_import --flatten` draws of a small movie written with
// the movie writer: the stage's first frame with its background colour, read
// at single pixels (premultiplied RGBA).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "swf_movie.h"
#include "swf_raster.h"
#include "swf_writer.h"

namespace swftest {

using Px = std::vector<int>;

// The stage's first frame as `--flatten` draws it (with the background).
inline swf::SwfImage flatten(swfwriter::TagList tags, int width = 100, int height = 100) {
    tags.showFrame();
    const swfwriter::Bytes file =
        swfwriter::movie(10, width, height, 30, 1, tags, swfwriter::Compression::None);
    const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
    return swf::renderFrame(movie, 0, 1, true);
}

// The pixel at stage pixel (x, y); outside the image: {-1, -1, -1, -1}.
inline Px at(const swf::SwfImage& img, int x, int y) {
    if (x < img.x || y < img.y || x >= img.x + img.width || y >= img.y + img.height) {
        return {-1, -1, -1, -1};
    }
    const std::size_t i = (static_cast<std::size_t>(y - img.y) * img.width + (x - img.x)) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

inline ::testing::AssertionResult near(const Px& got, const Px& want, int tolerance = 3) {
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (std::abs(got[i] - want[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got " << got[0] << "," << got[1] << "," << got[2] << "," << got[3]
                   << " want " << want[0] << "," << want[1] << "," << want[2] << ","
                   << (want.size() > 3 ? want[3] : -1) << " (tolerance " << tolerance << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A pixel the drawing decides, and how far each channel may be from it (3;
// 8 where a gradient or a smoothed bitmap is sampled).
struct Probe {
    int x, y;
    Px want;
    int tolerance = 3;
};

inline void expectProbes(const swf::SwfImage& img, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        SCOPED_TRACE("at " + std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_TRUE(near(at(img, p.x, p.y), p.want, p.tolerance));
    }
}

}  // namespace swftest
