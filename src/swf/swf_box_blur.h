// The box blur of the display filters: one pass along one axis of a plane
// of bytes (an alpha plane, or premultiplied ARGB pixels blurred channel by
// channel), with a running sum over the window, so a pass costs the same
// whatever the blur's width.
//
// A blur of B pixels averages, around each pixel, a box B pixels wide
// centred on that pixel's centre: every pixel wholly inside the box counts
// once, the two pixels the box's ends fall in count for the part of them it
// covers, and the sum is divided by B. For an odd whole B that is the
// B pixels from -(B-1)/2 to +(B-1)/2, the window the file format describes
// for its filters (always centred on a pixel); any other B (4, 2.5) keeps
// that centre and takes fractions of the two outer pixels, so a blur grows
// smoothly with its value instead of jumping from one odd width to the next
// or shifting half a pixel. A box of at most one pixel changes nothing.
// Samples beyond the plane are 0; each result is rounded to the nearest
// byte, as every pass writes bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swf {

// `height` rows `stride` bytes apart, each of `width` samples of `channels`
// interleaved bytes.
struct BytePlane {
    std::uint8_t* data = nullptr;
    int width = 0, height = 0, channels = 1;
    std::ptrdiff_t stride = 0;
};

// One pass of a blur `width` pixels wide along x (`horizontal`) or y, from
// `from` into `to`, planes of the same shape that do not overlap.
void boxBlurPass(const BytePlane& from, const BytePlane& to, double width, bool horizontal);

}  // namespace swf
