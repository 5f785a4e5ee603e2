// Content drawn apart from the drawing it belongs to (what a mask clips, an
// object with a blend mode or filters): onto its own recording surface, in
// the device space of the context it is composited onto, with the pixels
// it inked. cairo's own groups are not used: a recording surface measures
// them as unbounded, and the importer crops every image to what was inked.
#pragma once

#include <cairo.h>

#include <functional>

#include "swf_cairo.h"

namespace swf {

struct SwfLayer {
    CairoSurface surface;                     // a recording surface, or an image
    int x = 0, y = 0, width = 0, height = 0;  // device pixels; width 0: nothing inked
    int sourceX = 0, sourceY = 0;             // where the surface's origin lies
    bool empty() const { return width <= 0 || height <= 0; }
};

// Draws onto a new layer whose user space is `cr`'s, within `reach` pixels
// of `cr`'s clip (what filters spread over the clip needs from beyond it),
// or, kUnclipped, all of it (to measure what content inks).
constexpr int kUnclipped = -1;
SwfLayer drawLayer(cairo_t* cr, const std::function<void(cairo_t*)>& draw, int reach = 0);

// Paints a layer onto `cr` with an operator, at `alpha`, within the layer's
// pixels.
void compositeLayer(cairo_t* cr, const SwfLayer& layer, cairo_operator_t op, double alpha);

// The layer drawn at `alpha` into an image `margin` pixels larger on every
// side (what filters draw beyond the object), or null when that is beyond
// the image limits (then a SwfError).
SwfLayer layerImage(const SwfLayer& layer, int margin, double alpha = 1);
// The same image cut to the pixels that are not transparent.
SwfLayer cropped(SwfLayer image);

// What `cr`'s target holds in a device rectangle, as an image (a recording
// surface replayed so far): a backdrop to blend with by hand, or to draw
// clipped content onto. Throws SwfError beyond the image limits.
SwfLayer backdropImage(cairo_t* cr, int x, int y, int width, int height);
// Puts an image back onto `cr`'s target in its rectangle, replacing what
// was there (where `coverage` is given, only as far as it covers).
void replaceWith(cairo_t* cr, const SwfLayer& image, const SwfLayer* coverage = nullptr);

// The device rectangle of what `cr` draws onto: the inked pixels of a
// recording surface, the clip of any other. False when it is empty.
bool targetRect(cairo_t* cr, int& x, int& y, int& width, int& height);

}  // namespace swf
