// Writing small movies: the project's own movies for the reader's and the
// importer's tests and for the example game. A host library beside the
// tools, independent of the reader (it shares no code with it, so a reader
// test checks the reader against a second, separate account of the format).
//
// Lengths are twips (1/20 pixel) unless a name says pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swfwriter {

using Bytes = std::vector<std::uint8_t>;

// Bit fields most significant bit first; bytes little-endian.
class BitWriter {
public:
    void ub(int bits, std::uint32_t value);
    void sb(int bits, std::int32_t value);
    void fb(int bits, double value);  // 16.16 fixed point
    void align();
    void u8(std::uint32_t v);
    void u16(std::uint32_t v);
    void u32(std::uint32_t v);
    void bytes(const Bytes& b);
    void string(const std::string& s);  // with its terminating zero
    const Bytes& data();

private:
    Bytes out_;
    int bitPos_ = 0;
};

// Bits needed for a signed / unsigned value.
int signedBits(std::int32_t v);
int unsignedBits(std::uint32_t v);

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1;
    std::int32_t tx = 0, ty = 0;
    static Matrix translate(std::int32_t x, std::int32_t y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scale(double sx, double sy, std::int32_t x = 0, std::int32_t y = 0) {
        return {sx, 0, 0, sy, x, y};
    }
};

struct ColorTransform {
    std::int32_t multR = 256, multG = 256, multB = 256, multA = 256;
    std::int32_t addR = 0, addG = 0, addB = 0, addA = 0;
};

struct Rect {
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

void writeRect(BitWriter& w, const Rect& r);
void writeMatrix(BitWriter& w, const Matrix& m);
void writeColorTransform(BitWriter& w, const ColorTransform& c, bool withAlpha);

struct GradientStop {
    std::uint8_t ratio;
    Color color;
};

// A shape's styles and outline. Styles are added to the current style
// group; newStyles() starts another group (DefineShape2 and later), whose
// indices start again at 1. Edges take the fills and line selected last.
class ShapeBuilder {
public:
    explicit ShapeBuilder(int version) : version_(version) { groups_.emplace_back(); }

    int solidFill(Color c);
    // kind 0x10 linear, 0x12 radial, 0x13 focal; spread 0 pad, 1 reflect,
    // 2 repeat; interpolation 0 normal, 1 linear RGB.
    int gradientFill(std::uint8_t kind, const Matrix& m, const std::vector<GradientStop>& stops,
                     int spread = 0, int interpolation = 0, double focal = 0);
    // kind 0x40 repeating, 0x41 clipped, 0x42/0x43 the same unsmoothed.
    int bitmapFill(std::uint8_t kind, std::uint16_t bitmapId, const Matrix& m);
    int lineStyle(std::uint16_t width, Color c);
    // LineStyle2 (DefineShape4): caps 0 round, 1 none, 2 square; joins 0
    // round, 1 bevel, 2 miter. A fill of -1 uses the colour.
    // The scale flags keep the width from following the horizontal or the
    // vertical scale of the shape's placement; pixel hinting snaps the line
    // to whole pixels.
    int lineStyle2(std::uint16_t width, Color c, int startCap, int join, int endCap,
                   double miterLimit = 3, bool noClose = false, int fillOfGroup = -1,
                   bool noHScale = false, bool noVScale = false, bool pixelHinting = false);
    // DefineShape4's winding-rule flag: fill non-zero instead of even-odd.
    void setNonZeroWinding(bool on) { nonZeroWinding_ = on; }
    void newStyles();

    void moveTo(std::int32_t x, std::int32_t y);
    void setFill0(int index);
    void setFill1(int index);
    void setLine(int index);
    void lineTo(std::int32_t x, std::int32_t y);
    void curveTo(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y);
    // A closed rectangle with the current styles (fill on the right, fill1).
    void rectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

    // The tag body of DefineShape<version> with this id and bounds.
    Bytes defineShape(std::uint16_t id, const Rect& bounds) const;
    // A glyph outline (no styles; fill 1 is the glyph).
    Bytes glyph() const;
    // The edge records alone, with the bit counts of the styles added (a
    // morph shape's start or end edges).
    Bytes edges() const;

private:
    struct Op {
        enum Kind { Change, Line, Curve } kind;
        bool move = false, f0 = false, f1 = false, line = false;
        std::int32_t a = 0, b = 0, c = 0, d = 0;  // move x, y; or deltas
        std::uint32_t fill0 = 0, fill1 = 0, lineStyle = 0;
        int newGroup = -1;
    };
    struct Group {
        std::vector<Bytes> fills;
        std::vector<Bytes> lines;
    };
    Bytes fillStyle(std::uint8_t kind, const Color& c, const Matrix& m,
                    const std::vector<GradientStop>& stops, int spread, int interpolation,
                    double focal, std::uint16_t bitmapId) const;
    void writeColor(BitWriter& w, const Color& c) const;
    void writeGroup(BitWriter& w, const Group& g) const;
    void writeRecords(BitWriter& w, bool withStyles) const;
    Op& pendingChange();

    int version_;
    bool nonZeroWinding_ = false;
    std::vector<Group> groups_;
    std::vector<Op> ops_;
    std::int32_t x_ = 0, y_ = 0;
};

// A morph shape's style at its start and end: solid (kind 0x00), a
// gradient (0x10 linear, 0x12 radial) with as many stops at either end, or
// a bitmap (0x40 to 0x43) placed by either matrix; lines of a width and
// colour at either end.
struct MorphFill {
    std::uint8_t kind = 0x00;
    Color start, end;
    Matrix startMatrix, endMatrix;
    std::vector<GradientStop> startStops, endStops;
    std::uint16_t bitmapId = 0;
};
struct MorphLine {
    std::uint16_t startWidth = 20, endWidth = 20;
    Color start, end;
    // DefineMorphShape2's LineStyle2 caps (0 round, 1 none, 2 square) and
    // join (0 round, 1 bevel, 2 miter with its limit).
    int startCap = 0, join = 0, endCap = 0;
    double miterLimit = 3;
};
// DefineMorphShape (version 1) or DefineMorphShape2 (2, lines written as
// LineStyle2 with their caps and join). `start` and `end` hold the edges,
// with as many fill and line styles as given here (their colours unused).
Bytes defineMorphShape(std::uint16_t id, int version, const Rect& startBounds,
                       const Rect& endBounds, const std::vector<MorphFill>& fills,
                       const std::vector<MorphLine>& lines, const ShapeBuilder& start,
                       const ShapeBuilder& end);

// One tag stream (the main timeline or a sprite's).
class TagList {
public:
    void add(std::uint16_t code, const Bytes& body, bool forceLong = false);
    void showFrame() { add(1, {}); }
    const Bytes& bytes() const { return out_; }

private:
    Bytes out_;
};

struct Place {
    std::uint16_t depth = 1;
    int character = -1;  // -1: none
    bool hasMatrix = true;
    Matrix matrix;
    bool hasColorTransform = false;
    ColorTransform colorTransform;
    std::string name;  // empty: none
    std::uint16_t clipDepth = 0;
    int ratio = -1;
    bool move = false;
    // PlaceObject3 extras (any of them makes the tag a PlaceObject3).
    std::string className;
    int blendMode = -1;
    int blurFilters = 0;         // number of blur filters in a filter list
    std::vector<Bytes> filters;  // more filters after those (the functions below)
    int visible = -1;
};

// Filters for Place::filters and ButtonRecord::filters: each its id and
// fields. Lengths in pixels, angles in radians; hideObject clears the
// composite-source flag.
Bytes blurFilter(double blurX, double blurY, int passes);
Bytes dropShadowFilter(Color c, double blurX, double blurY, double angle, double distance,
                       double strength, bool inner, bool knockout, bool hideObject, int passes);
Bytes glowFilter(Color c, double blurX, double blurY, double strength, bool inner, bool knockout,
                 int passes);
Bytes bevelFilter(Color shadow, Color highlight, double blurX, double blurY, double angle,
                  double distance, double strength, bool inner, bool knockout, bool onTop,
                  int passes);
// Gradient glow (id 4) or gradient bevel (id 7).
Bytes gradientFilter(int id, const std::vector<GradientStop>& stops, double blurX, double blurY,
                     double angle, double distance, double strength, bool inner, bool knockout,
                     bool onTop, int passes);
Bytes colorMatrixFilter(const std::vector<float>& matrix);  // 20 values
Bytes convolutionFilter(int matrixX, int matrixY, float divisor, float bias,
                        const std::vector<float>& matrix, Color defaultColor, bool clamp,
                        bool preserveAlpha);

// Tag bodies with their codes.
std::uint16_t placeTag(const Place& p);  // 26 or 70
Bytes placeObject2or3(const Place& p);
Bytes placeObject1(std::uint16_t character, std::uint16_t depth, const Matrix& m,
                   const ColorTransform* cx = nullptr);
Bytes removeObject(std::uint16_t character, std::uint16_t depth);
Bytes removeObject2(std::uint16_t depth);
Bytes frameLabel(const std::string& label);
Bytes defineSprite(std::uint16_t id, std::uint16_t frames, const TagList& tags);
Bytes setBackground(Color c);
// DefineScalingGrid: the 9-slice grid of a sprite (twips, its own space).
Bytes defineScalingGrid(std::uint16_t id, const Rect& grid);
// SymbolClass / ExportAssets body.
Bytes linkage(const std::vector<std::pair<std::uint16_t, std::string>>& names);

// Bitmaps. `rgba` is straight (not premultiplied) RGBA, rows top down.
// DefineBitsLossless2 format 5 (32-bit, premultiplied as the tag wants) or
// DefineBitsLossless format 5 (alpha dropped).
Bytes defineBitsLossless32(std::uint16_t id, int w, int h, const Bytes& rgba, bool withAlpha);
// Colour-mapped (format 3): palette RGBA entries, one index per pixel.
Bytes defineBitsLosslessMapped(std::uint16_t id, int w, int h, const std::vector<Color>& palette,
                               const Bytes& indices, bool withAlpha);
// 15-bit (format 4, DefineBitsLossless only).
Bytes defineBitsLossless15(std::uint16_t id, int w, int h, const std::vector<std::uint16_t>& px);
// Encoded images (JPEG through stb_image_write at full quality, or PNG).
Bytes encodeJpeg(int w, int h, const Bytes& rgb);
Bytes encodePng(int w, int h, const Bytes& rgba);
// DefineBitsJPEG2 (or DefineBits when tables are split off by the caller).
Bytes defineBitsJpeg2(std::uint16_t id, const Bytes& image);
// DefineBitsJPEG3 with an alpha plane (one byte per pixel).
Bytes defineBitsJpeg3(std::uint16_t id, const Bytes& image, const Bytes& alpha);

// Fonts and text.
struct GlyphDef {
    Bytes outline;  // ShapeBuilder::glyph()
    std::uint16_t code = 0;
    std::int16_t advance = 0;
};
Bytes defineFont1(std::uint16_t id, const std::vector<GlyphDef>& glyphs);
// DefineFont2 (version 2) or DefineFont3 (version 3), with layout.
Bytes defineFont2(std::uint16_t id, int version, const std::string& name,
                  const std::vector<GlyphDef>& glyphs, bool wideOffsets = false);
struct TextRun {
    int font = -1;  // -1: keep
    std::uint16_t height = 0;
    bool hasColor = false;
    Color color;
    bool hasX = false, hasY = false;
    std::int16_t x = 0, y = 0;
    std::vector<std::pair<std::uint32_t, std::int32_t>> glyphs;  // index, advance
};
Bytes defineText(std::uint16_t id, int version, const Rect& bounds, const Matrix& m,
                 const std::vector<TextRun>& runs);
struct EditText {
    std::uint16_t id = 0;
    Rect bounds;
    int font = -1;
    std::uint16_t height = 240;
    bool hasColor = true;
    Color color;
    int align = -1;  // -1: no layout
    // The layout's margins, first-line indent and extra line spacing (with
    // an alignment only).
    std::uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    std::int16_t leading = 0;
    std::string variable;
    bool hasText = true;
    std::string text;
    bool multiline = false, wordWrap = false, readOnly = true, html = false;
    bool password = false;     // shown as asterisks
    bool useOutlines = false;  // drawn from the embedded font's glyphs
    bool border = false;       // a white background and a black frame
    int maxLength = -1;
};
Bytes defineEditText(const EditText& e);

struct ButtonRecord {
    bool up = false, over = false, down = false, hit = false;
    std::uint16_t character = 0;
    std::uint16_t depth = 1;
    Matrix matrix;
    ColorTransform colorTransform;
    // DefineButton2 only.
    std::vector<Bytes> filters;
    int blendMode = -1;
};
// DefineButton (version 1) or DefineButton2 (version 2).
Bytes defineButton(std::uint16_t id, int version, const std::vector<ButtonRecord>& records);

enum class Compression { None, Zlib, Lzma };
// The whole movie file: header, frame size (pixels), rate, frame count and
// the tags (an End tag is added).
Bytes movie(int version, int widthPx, int heightPx, double fps, std::uint16_t frames,
            const TagList& tags, Compression compression);

}  // namespace swfwriter
