// Drawing display filters onto an object's pixels: the blurs are box blurs
// repeated per pass, one axis at a time (swf_box_blur.h);
// shadows, glows and bevels are blurred, tinted copies of the object's
// alpha composited with it as the filter's flags say; colour matrices and
// convolutions work on each pixel's straight colour.
//
// The format caps a blur at 255 px and 15 passes; a movie's values beyond
// are taken at those caps. The work of a filter list is counted before any
// of it is done: for each filter its passes over the object's pixels
// (taking its alpha, tinting, moving and combining the effect), plus the
// bytes blurred per pass and axis, plus pixels times taps of a convolution.
// Past what is left of kMaxFilterWork for the drawing, or of
// kMaxFilterWorkPerRenderer for all the drawings of one renderer (all the
// images of one movie's import), the drawing is a SwfError instead of
// minutes of drawing.
//
// Filters whose effect is transparent whatever they are given (a shadow or
// glow of a colour of no alpha, a bevel of no strength, a gradient all of
// whose colours have no alpha) leave the object as it is, or clear it when
// it is knocked out or hidden: they are not drawn, and when the list clears
// the object, what comes before is not drawn either.
#pragma once

#include <cstdint>
#include <vector>

#include "swf_filter.h"

typedef struct _cairo_surface cairo_surface_t;

namespace swf {

constexpr double kMaxBlur = 255;
constexpr int kMaxPasses = 15;
constexpr double kMaxFilterWork = 4e8;
constexpr double kMaxFilterWorkPerRenderer = 2e9;

// What the filters may still take, in the units above: of the drawing
// being drawn and of all the renderer's drawings; and what they took.
struct FilterWork {
    double drawing = kMaxFilterWork;
    double all = kMaxFilterWorkPerRenderer;
    double done = 0;
};

// How far (pixels) the filters may draw beyond the object's own pixels.
int filterMargin(const std::vector<SwfFilter>& filters);
// How far (pixels) beyond a pixel the filters look to draw it: the margin
// and the reach of convolution kernels.
int filterSight(const std::vector<SwfFilter>& filters);

// Whether the filters leave nothing of whatever object they are given (they
// end by clearing it, and nothing after makes colour out of nothing): the
// object need not be drawn.
bool filtersShowNothing(const std::vector<SwfFilter>& filters);

// Counts the work of the filters on an image of width x height pixels
// against `work` (a SwfError past what is left of it), before the image is
// made.
void chargeFilterWork(const std::vector<SwfFilter>& filters, int width, int height, int inset,
                      FilterWork& work);

// Applies the filters in order to a premultiplied ARGB32 image surface, in
// place: the object's pixels `inset` pixels in from every side (the image
// has room for what the filters draw beyond). Their work was charged
// (chargeFilterWork).
void applyFilters(cairo_surface_t* image, const std::vector<SwfFilter>& filters, int inset);

}  // namespace swf
