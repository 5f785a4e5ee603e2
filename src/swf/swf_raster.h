// Drawing a movie's content with cairo, anti-aliased, in premultiplied
// alpha: shapes and morph shapes (solid, gradient and bitmap fills, line
// styles, style groups in order, the format's fill rules), static text from
// glyph outlines, text fields' initial texts (from their embedded font's
// glyphs, else in a plain font of the system), bitmaps, buttons (their up
// state or any other) and sprites (9-slice when scaled with a grid), with
// colour transforms, masks (clip depth), blend modes and filters applied.
// swf_features lists what is drawn and what is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "swf_filtering.h"
#include "swf_movie.h"
#include "swf_outline.h"

typedef struct _cairo cairo_t;

namespace swf {

struct SwfLayer;

// Premultiplied RGBA pixels, rows top to bottom, and where the image's
// top-left pixel lies in the coordinates it was drawn in (pixels).
struct SwfImage {
    int x = 0, y = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

enum class SwfButtonState { Up, Over, Down };

class SwfRenderer {
public:
    explicit SwfRenderer(const SwfMovie& movie) : movie_(movie) {}

    // Which state buttons show, and which frame sprites show (0-based; a
    // sprite with fewer frames shows its last).
    SwfButtonState buttonState = SwfButtonState::Up;
    std::size_t spriteFrame = 0;
    // Device pixels per stage pixel: filters' blurs and offsets and the
    // widths of strokes that refuse to scale are stage pixels.
    double deviceScale = 1;
    // The stage's background colour when the drawing is the stage's with
    // it: what alpha and erase take away from the stage shows it again.
    bool hasStageBackground = false;
    SwfColor stageBackground;
    // Gradient fills are composited in one piece through their coverage:
    // the pixels cairo's own fill gives, without its pixman call per row.
    // False fills them with cairo_fill (the reference the tests compare to).
    bool gradientsInOnePiece = true;

    // Draws one placement (its character with its matrix and colour
    // transform) under `parent` (twips to the context's user space).
    void drawPlacement(cairo_t* cr, const SwfPlacement& p, const SwfMatrix& parent,
                       const SwfColorTransform& parentCx) const;
    // Draws placements in order, applying masks among them.
    void drawPlacements(cairo_t* cr, const std::vector<SwfPlacement>& list, const SwfMatrix& parent,
                        const SwfColorTransform& parentCx) const;
    // Draws a sprite's placement `p` under `parent` showing `shown` (one of
    // its frames' placements, or some of them) as its content, as the
    // placement draws it: its matrix (in nine slices when it scales a sprite
    // with a scaling grid), colour transform, blend mode and filters.
    void drawSpriteFrame(cairo_t* cr, const SwfPlacement& p, const std::vector<SwfPlacement>& shown,
                         const SwfMatrix& parent, const SwfColorTransform& parentCx) const;
    // Draws a character at `m`, and of a sprite or button `frame` / `state`.
    void drawCharacter(cairo_t* cr, std::uint16_t id, const SwfMatrix& m,
                       const SwfColorTransform& cx) const;

    // Counters for the report: shapes drawn, and the text fields (by
    // character id) whose text was drawn from glyph outlines or in a plain
    // font.
    mutable int shapesDrawn = 0;
    // Gradient fills composited in one piece (gradientsInOnePiece).
    mutable int gradientFillsInOnePiece = 0;
    mutable std::set<std::uint16_t> fieldsWithGlyphs, fieldsWithPlainFont;
    // The work the filters of all the drawings from now on may take
    // together (swf_filtering.h; kMaxFilterWorkPerRenderer unless set), and
    // the work they took so far.
    void setFilterWorkLimit(double work) { filterWork_.all = work; }
    double filterWorkDone() const { return filterWork_.done; }

private:
    struct Mode {
        bool mask = false;        // every fill opaque: the shape's coverage only
        int level = 0;            // nesting, against sprites that contain themselves
        std::uint16_t ratio = 0;  // of the placement being drawn (morph shapes)
        bool onStage = true;      // the enclosing layer is the stage, not an object's
        // What the sprite drawn at this level shows instead of its frame's
        // display list (drawSpriteFrame); not passed to its content.
        const std::vector<SwfPlacement>* shown = nullptr;
    };
    // One placement with its blend mode (and filters).
    void placed(cairo_t* cr, const SwfPlacement& p, const SwfMatrix& parent,
                const SwfColorTransform& cx, Mode mode) const;
    // A placement's character under `parent`, in nine slices when it is a
    // sprite with a scaling grid placed scaled.
    void content(cairo_t* cr, const SwfPlacement& p, const SwfMatrix& parent,
                 const SwfColorTransform& cx, Mode mode) const;
    void placements(cairo_t* cr, const std::vector<SwfPlacement>& list, const SwfMatrix& parent,
                    const SwfColorTransform& cx, Mode mode) const;
    // Placements and what `mask` (a placement with a clip depth) shows of
    // them.
    void masked(cairo_t* cr, const SwfPlacement& mask, const std::vector<SwfPlacement>& list,
                const SwfMatrix& parent, const SwfColorTransform& cx, Mode mode) const;
    // Whether drawing the placements blends anything with what lies below
    // them in the enclosing layer (a blend mode past "layer" on a placement
    // or inside a plain sprite or button among them).
    bool blendsWithBelow(const std::vector<SwfPlacement>& list,
                         std::vector<std::uint16_t>& seen) const;
    // The placements a button shows in the state being drawn.
    std::vector<SwfPlacement> buttonPlacements(std::uint16_t id) const;
    // Shows the stage's background where the stage lost its content.
    void showBackground(cairo_t* cr, int x, int y, int width, int height) const;
    void character(cairo_t* cr, std::uint16_t id, const SwfMatrix& m, const SwfColorTransform& cx,
                   Mode mode) const;
    void shape(cairo_t* cr, const SwfShape& s, const SwfMatrix& m, const SwfColorTransform& cx,
               Mode mode) const;
    void text(cairo_t* cr, const SwfStaticText& t, const SwfMatrix& m, const SwfColorTransform& cx,
              Mode mode) const;
    void editText(cairo_t* cr, const SwfEditText& t, const SwfMatrix& m,
                  const SwfColorTransform& cx, Mode mode) const;
    // Strokes the runs of one line style in the shape's user space.
    void strokeRuns(cairo_t* cr, const std::vector<SwfContour>& runs, const SwfLineStyle& style,
                    const SwfColorTransform& cx) const;
    void bitmap(cairo_t* cr, const SwfBitmap& b, const SwfMatrix& m, const SwfColorTransform& cx,
                bool mask) const;
    // Each drawing call may draw at most kMaxCharactersPerDrawing characters
    // (sprites placing each other twice over, level after level, would
    // otherwise draw billions); the sprites and buttons being drawn are kept
    // so that one placing itself is not drawn inside itself.
    // Shapes' edges are budgeted in the same way (kMaxEdgesPerDrawing).
    void startDrawing() const;
    mutable std::uint32_t charactersLeft_ = 0;
    mutable std::size_t edgesLeft_ = 0;
    // Of the drawing (reset to kMaxFilterWork), of all the drawings, done.
    mutable FilterWork filterWork_;
    // Blending with what lies below copies it; a copy of a layer being
    // recorded replays all it holds so far, so thousands of them would take
    // time quadratic in the drawing. Past these the drawing blends as if
    // over nothing below (masked content) or draws subtract as difference.
    bool mayCopyBackdrop(cairo_t* cr, const SwfLayer& rect) const;
    mutable int backdropReplaysLeft_ = 0;
    mutable std::size_t backdropPixelsLeft_ = 0;
    // Gradient fills recorded into a layer keep their coverage image there
    // until the layer is drawn (fillGradient); past this many pixels of
    // them in one drawing, gradients are recorded as plain fills.
    mutable std::size_t coveragePixelsLeft_ = 0;
    mutable std::vector<std::uint16_t> drawing_;

    const SwfMovie& movie_;
};

// The most shape edges one drawing call draws, shapes drawn again counted
// again: eight shapes of the most edges a shape may hold.
constexpr std::size_t kMaxEdgesPerDrawing = 1u << 20;

// The placements of a display list, lowest depth first.
std::vector<SwfPlacement> placementsOf(const SwfDisplayList& list);

// The largest image drawn: a Direct3D 11 texture's side, and the pixel
// count of the largest bitmap the reader decodes. A few bytes of movie can
// describe a shape of any size; beyond these the drawing is a SwfError.
constexpr int kMaxImageSide = 16384;
constexpr std::size_t kMaxImagePixels = 16u << 20;

// Throws SwfError when an image of this size is beyond the limits above.
void checkImageSize(double width, double height);

// Runs `draw` on a context whose user space is pixels and returns what it
// inked, cropped to the inked pixels (empty image when nothing was drawn).
// Throws SwfError when that is larger than the limits above.
SwfImage rasterize(const std::function<void(cairo_t*)>& draw);
// The same into a fixed pixel rectangle (x, y, width, height), with the
// same limits.
SwfImage rasterize(const std::function<void(cairo_t*)>& draw, int x, int y, int width, int height);

// A frame of the main timeline (0-based) on the stage, at the stage's size
// times `scale`; with the movie's background colour when asked.
SwfImage renderFrame(const SwfMovie& movie, std::size_t frame, double scale = 1,
                     bool withBackground = false);

// Straight (not premultiplied) RGBA, as PNG files hold it.
std::vector<std::uint8_t> unpremultiplied(const SwfImage& image);

}  // namespace swf
