#include "swf_box_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace swf {
namespace {

// Weights in 16.16 fixed point: `full` for the 2 * reach + 1 pixels wholly
// inside the box, `edge` for the two it ends in (0 when it ends on their
// borders). As 2 * reach + 1 <= width, a weighted sum stays below 2^25:
// 32 bits hold it.
struct Box {
    int reach = 0;
    std::uint32_t full = 0, edge = 0;
};

constexpr int kShift = 16;
constexpr std::uint32_t kHalf = std::uint32_t{1} << (kShift - 1);

Box boxOf(double width) {
    const double half = (width - 1) / 2;
    Box b;
    b.reach = static_cast<int>(std::floor(half));
    const double one = static_cast<double>(std::uint32_t{1} << kShift) / width;
    b.full = static_cast<std::uint32_t>(std::lround(one));
    b.edge = static_cast<std::uint32_t>(std::lround((half - b.reach) * one));
    return b;
}

inline std::uint8_t weighted(std::uint32_t inside, std::uint32_t ends, const Box& b) {
    const std::uint32_t v = (inside * b.full + ends * b.edge + kHalf) >> kShift;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 255));
}

// Along x, a row's samples of one channel at a time copied between zeros
// (the samples beyond the plane), so the running sum needs no bounds.
void horizontalPass(const BytePlane& from, const BytePlane& to, const Box& b) {
    const int n = from.width, ch = from.channels, r = b.reach;
    const std::size_t pad = static_cast<std::size_t>(r) + 1;
    std::vector<std::uint32_t> line(static_cast<std::size_t>(n) + 2 * pad, 0);
    std::uint32_t* at = line.data() + pad;  // at[x], zeros within `pad` either side
    for (int y = 0; y < from.height; ++y) {
        const std::uint8_t* in = from.data + y * from.stride;
        std::uint8_t* out = to.data + y * to.stride;
        for (int c = 0; c < ch; ++c) {
            for (int x = 0; x < n; ++x) at[x] = in[static_cast<std::ptrdiff_t>(x) * ch + c];
            std::uint32_t sum = 0;  // the samples x - reach .. x + reach
            for (int x = -r; x <= r; ++x) sum += at[x];
            if (b.edge == 0) {
                for (int x = 0; x < n; ++x) {
                    out[static_cast<std::ptrdiff_t>(x) * ch + c] = weighted(sum, 0, b);
                    sum += at[x + r + 1] - at[x - r];
                }
            } else {
                for (int x = 0; x < n; ++x) {
                    out[static_cast<std::ptrdiff_t>(x) * ch + c] =
                        weighted(sum, at[x - r - 1] + at[x + r + 1], b);
                    sum += at[x + r + 1] - at[x - r];
                }
            }
        }
    }
}

// Along y, a running sum per byte of a row, the rows read in order (a row
// of zeros beyond the plane).
void verticalPass(const BytePlane& from, const BytePlane& to, const Box& b) {
    const int n = from.height, r = b.reach;
    const std::size_t len = static_cast<std::size_t>(from.width) * from.channels;
    const std::vector<std::uint8_t> zeros(len, 0);
    auto row = [&](int y) -> const std::uint8_t* {
        return y >= 0 && y < n ? from.data + y * from.stride : zeros.data();
    };
    std::vector<std::uint32_t> sum(len, 0);
    for (int y = 0; y <= r && y < n; ++y) {
        const std::uint8_t* in = row(y);
        for (std::size_t i = 0; i < len; ++i) sum[i] += in[i];
    }
    for (int y = 0; y < n; ++y) {
        std::uint8_t* out = to.data + y * to.stride;
        if (b.edge == 0) {
            for (std::size_t i = 0; i < len; ++i) out[i] = weighted(sum[i], 0, b);
        } else {
            const std::uint8_t* above = row(y - r - 1);
            const std::uint8_t* below = row(y + r + 1);
            for (std::size_t i = 0; i < len; ++i) {
                out[i] = weighted(sum[i], std::uint32_t{above[i]} + below[i], b);
            }
        }
        const std::uint8_t* entering = row(y + r + 1);
        const std::uint8_t* leaving = row(y - r);
        for (std::size_t i = 0; i < len; ++i) sum[i] += std::uint32_t{entering[i]} - leaving[i];
    }
}

}  // namespace

void boxBlurPass(const BytePlane& from, const BytePlane& to, double width, bool horizontal) {
    if (!(width > 1)) {
        for (int y = 0; y < from.height; ++y) {
            std::memcpy(to.data + y * to.stride, from.data + y * from.stride,
                        static_cast<std::size_t>(from.width) * from.channels);
        }
        return;
    }
    const Box b = boxOf(width);
    if (horizontal) {
        horizontalPass(from, to, b);
    } else {
        verticalPass(from, to, b);
    }
}

}  // namespace swf
