#include "swf_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "swf_error.h"
#include "swf_raster.h"

namespace swf {
namespace {

// A layer's largest side: twice an image's, so that content reaching well
// beyond what a mask or a blend shows still draws.
constexpr int kMaxLayerSide = 2 * kMaxImageSide;

// The pixel rectangle around an extent of doubles, kept within what an int
// holds (a hostile matrix can place ink anywhere).
void pixelRect(double x, double y, double w, double h, int& ox, int& oy, int& ow, int& oh) {
    constexpr double kFar = 1 << 28;
    const double x0 = std::clamp(std::floor(x), -kFar, kFar);
    const double y0 = std::clamp(std::floor(y), -kFar, kFar);
    const double x1 = std::clamp(std::ceil(x + w), -kFar, kFar);
    const double y1 = std::clamp(std::ceil(y + h), -kFar, kFar);
    ox = static_cast<int>(x0);
    oy = static_cast<int>(y0);
    ow = static_cast<int>(x1 - x0);
    oh = static_cast<int>(y1 - y0);
}

}  // namespace

SwfLayer drawLayer(cairo_t* cr, const std::function<void(cairo_t*)>& draw, int reach) {
    SwfLayer layer;
    layer.surface.reset(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    {
        const CairoContext c(cairo_create(layer.surface.get()));
        // Only what lies within `reach` of the clip can show: the layer
        // keeps the clip (the stage's, through any layers between), so an
        // object far beyond it is not drawn, blurred or composited whole.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        {
            const CairoSaved saved(cr);
            cairo_identity_matrix(cr);
            cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        }
        if (reach != kUnclipped && std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) &&
            std::isfinite(y1)) {
            cairo_rectangle(c.get(), x0 - reach, y0 - reach, x1 - x0 + 2.0 * reach,
                            y1 - y0 + 2.0 * reach);
            cairo_clip(c.get());
        }
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_set_matrix(c.get(), &m);
        cairo_set_antialias(c.get(), cairo_get_antialias(cr));
        draw(c.get());
    }
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(layer.surface.get(), &x, &y, &w, &h);
    if (w > 0 && h > 0) pixelRect(x, y, w, h, layer.x, layer.y, layer.width, layer.height);
    // A layer is composited whole, whatever part of it finally shows, and
    // cairo handed one reaching half a million pixels away (a hostile or
    // broken matrix) spent 22 GB on it. No menu's layer comes near this side.
    if (layer.width > kMaxLayerSide || layer.height > kMaxLayerSide) {
        throw SwfError("a layer of " + std::to_string(layer.width) + "x" +
                       std::to_string(layer.height) + " pixels exceeds the limit of " +
                       std::to_string(kMaxLayerSide) + " pixels a side");
    }
    return layer;
}

void compositeLayer(cairo_t* cr, const SwfLayer& layer, cairo_operator_t op, double alpha) {
    if (layer.empty()) return;
    const CairoSaved saved(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, layer.x, layer.y, layer.width, layer.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, layer.surface.get(), layer.sourceX, layer.sourceY);
    cairo_set_operator(cr, op);
    cairo_paint_with_alpha(cr, alpha);
}

namespace {

// A transparent image layer of a device rectangle.
SwfLayer imageLayer(int x, int y, int width, int height) {
    SwfLayer out;
    out.x = out.sourceX = x;
    out.y = out.sourceY = y;
    out.width = width;
    out.height = height;
    checkImageSize(width, height);
    out.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(out.surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw SwfError("out of memory for an image of " + std::to_string(width) + "x" +
                       std::to_string(height) + " pixels");
    }
    return out;
}

}  // namespace

SwfLayer layerImage(const SwfLayer& layer, int margin, double alpha) {
    SwfLayer out = imageLayer(layer.x - margin, layer.y - margin, layer.width + 2 * margin,
                              layer.height + 2 * margin);
    const CairoContext c(cairo_create(out.surface.get()));
    cairo_set_source_surface(c.get(), layer.surface.get(), layer.sourceX - out.x,
                             layer.sourceY - out.y);
    cairo_paint_with_alpha(c.get(), alpha);
    return out;
}

SwfLayer cropped(SwfLayer image) {
    cairo_surface_t* s = image.surface.get();
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t{y} * stride);
        for (int x = 0; x < image.width; ++x) {
            if ((row[x] >> 24) == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) {
        image.width = image.height = 0;
        return image;
    }
    image.x += x0;
    image.y += y0;
    image.width = x1 - x0 + 1;
    image.height = y1 - y0 + 1;
    return image;
}

SwfLayer backdropImage(cairo_t* cr, int x, int y, int width, int height) {
    SwfLayer out = imageLayer(x, y, width, height);
    const CairoContext c(cairo_create(out.surface.get()));
    cairo_set_source_surface(c.get(), cairo_get_group_target(cr), -x, -y);
    cairo_set_operator(c.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(c.get());
    return out;
}

void replaceWith(cairo_t* cr, const SwfLayer& image, const SwfLayer* coverage) {
    if (coverage == nullptr) {
        compositeLayer(cr, image, CAIRO_OPERATOR_SOURCE, 1);
        return;
    }
    const CairoSaved saved(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, image.x, image.y, image.width, image.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, image.surface.get(), image.sourceX, image.sourceY);
    // SOURCE through a mask: the image where the mask covers, what was
    // there where it does not, in proportion between.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_mask_surface(cr, coverage->surface.get(), coverage->sourceX, coverage->sourceY);
}

bool targetRect(cairo_t* cr, int& x, int& y, int& width, int& height) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    double x0 = 0, y0 = 0, w = 0, h = 0;
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_RECORDING) {
        cairo_recording_surface_ink_extents(target, &x0, &y0, &w, &h);
    } else {
        const CairoSaved saved(cr);
        cairo_identity_matrix(cr);
        double x1 = 0, y1 = 0;
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        w = x1 - x0;
        h = y1 - y0;
    }
    if (w <= 0 || h <= 0) return false;
    pixelRect(x0, y0, w, h, x, y, width, height);
    return true;
}

}  // namespace swf
