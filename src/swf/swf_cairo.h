// Owners of cairo's and pixman's objects: each handle releases what it holds
// when it goes out of scope, so a drawing that is refused midway (SwfError)
// leaks nothing and needs no try/catch. CairoSaved pairs cairo_save with its
// cairo_restore in the same way.
#pragma once

#include <cairo.h>
#include <pixman.h>

#include <memory>

namespace swf {

struct CairoContextRelease {
    void operator()(cairo_t* p) const { cairo_destroy(p); }
};
struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
};
struct CairoPatternRelease {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct CairoFontOptionsRelease {
    void operator()(cairo_font_options_t* p) const { cairo_font_options_destroy(p); }
};
struct PixmanImageRelease {
    void operator()(pixman_image_t* p) const { pixman_image_unref(p); }
};

using CairoContext = std::unique_ptr<cairo_t, CairoContextRelease>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoPatternRelease>;
using CairoFontOptions = std::unique_ptr<cairo_font_options_t, CairoFontOptionsRelease>;
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageRelease>;

// cairo_save now, cairo_restore when the scope ends.
class CairoSaved {
public:
    explicit CairoSaved(cairo_t* cr) : cr_(cr) { cairo_save(cr_); }
    ~CairoSaved() { cairo_restore(cr_); }
    CairoSaved(const CairoSaved&) = delete;
    CairoSaved& operator=(const CairoSaved&) = delete;

private:
    cairo_t* cr_;
};

}  // namespace swf
