// A shape's edges chained into the paths cairo draws: for each fill style
// the closed loops that bound it, for each line style the runs of connected
// edges (closed where a run ends where it starts). Edges are found by an
// index of their ends, so chaining takes n log n steps for n edges however
// many styles the shape has.
#pragma once

#include <cstdint>
#include <vector>

#include "swf_shape.h"

namespace swf {

struct SwfPoint {
    std::int32_t x = 0, y = 0;
    bool operator==(const SwfPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const SwfPoint& o) const { return !(*this == o); }
    bool operator<(const SwfPoint& o) const { return x != o.x ? x < o.x : y < o.y; }
};

struct SwfSegment {
    SwfPoint from, control, to;  // control: of a curve only
    bool curved = false;
};

struct SwfContour {
    std::vector<SwfSegment> segments;
    bool closed = false;  // its last segment ends where its first starts
};

struct SwfOutlines {
    // Index f - 1 for fill style f, l - 1 for line style l.
    std::vector<std::vector<SwfContour>> fills;
    std::vector<std::vector<SwfContour>> lines;
};

SwfOutlines outlinesOf(const SwfShape& shape);

}  // namespace swf
