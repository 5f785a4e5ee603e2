// Drawing display filters onto an object's pixels: the blurs are box blurs
// repeated per pass, one axis at a time (swf_box_blur.h);
// shadows, glows and bevels are blurred, tinted copies of the object's
// alpha composited with it as the filter's flags say; colour matrices and
// convolutions work on each pixel's straight colour.
//
// The format caps a blur at 255 px and 15 passes; a movie's values beyond
// are taken at those caps, and a filter list whose work (bytes blurred per
// pass and axis, pixels times taps of a convolution) exceeds kMaxFilterWork
// is a SwfError instead of minutes of drawing.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "swf_filter.h"

namespace swf {

constexpr double kMaxBlur = 255;
constexpr int kMaxPasses = 15;
constexpr double kMaxFilterWork = 4e8;

// How far (pixels) the filters may draw beyond the object's own pixels.
int filterMargin(const std::vector<SwfFilter>& filters);
// How far (pixels) beyond a pixel the filters look to draw it: the margin
// and the reach of convolution kernels.
int filterSight(const std::vector<SwfFilter>& filters);

// Applies the filters in order to a premultiplied ARGB32 image surface, in
// place: the object's pixels `inset` pixels in from every side (the image
// has room for what the filters draw beyond). `work` is what the drawing
// has left of kMaxFilterWork.
void applyFilters(cairo_surface_t* image, const std::vector<SwfFilter>& filters, int inset,
                  double& work);

}  // namespace swf
