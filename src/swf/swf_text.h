// Fonts and texts: the glyph outlines of DefineFont, DefineFont2 and
// DefineFont3, static text (DefineText, DefineText2) with each record's
// style resolved, and text fields (DefineEditText).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "swf_bit_reader.h"
#include "swf_records.h"
#include "swf_shape.h"

namespace swf {

struct SwfFont {
    std::uint16_t id = 0;
    int version = 1;
    std::string name;
    bool bold = false, italic = false;
    // Glyph outlines are in a square of this many units per em (1024, or
    // 20480 for DefineFont3); text height scales it.
    double emSquare = 1024;
    std::vector<SwfShape> glyphs;
    std::vector<std::uint16_t> codes;  // character of each glyph (DefineFont2/3)
    bool hasLayout = false;
    std::int16_t ascent = 0, descent = 0, leading = 0;
    std::vector<std::int16_t> advances;
};

struct SwfGlyphEntry {
    std::uint32_t index = 0;
    std::int32_t advance = 0;  // twips
};

// One run of glyphs; font, colour, position and height are the values in
// force for the run (later records inherit what earlier ones set).
struct SwfTextRecord {
    std::uint16_t fontId = 0;
    SwfColor color;
    std::int32_t x = 0, y = 0;  // twips, of the first glyph's origin
    std::uint16_t height = 0;   // twips
    std::vector<SwfGlyphEntry> glyphs;
};

struct SwfStaticText {
    std::uint16_t id = 0;
    int version = 1;
    SwfRect bounds;
    SwfMatrix matrix;
    std::vector<SwfTextRecord> records;
};

// The text height of an edit text that names no font (and so no height):
// 12 pixels, in twips.
constexpr std::uint16_t kFieldHeightWithoutFont = 12 * 20;

struct SwfEditText {
    std::uint16_t id = 0;
    SwfRect bounds;
    bool wordWrap = false, multiline = false, password = false, readOnly = false;
    bool autoSize = false, noSelect = false, border = false, html = false, useOutlines = false;
    bool hasFont = false, hasColor = false, hasLayout = false, hasText = false;
    std::uint16_t fontId = 0;
    std::string fontClass;
    std::uint16_t fontHeight = 0;  // twips
    SwfColor color;
    std::uint16_t maxLength = 0;
    std::uint8_t align = 0;  // 0 left, 1 right, 2 centre, 3 justify
    std::uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    std::int16_t leading = 0;
    std::string variableName;
    std::string initialText;
};

SwfFont readDefineFont(SwfBitReader& in);
// DefineFont2 (version 2) or DefineFont3 (version 3).
SwfFont readDefineFont2(SwfBitReader& in, int version);
// DefineText (version 1) or DefineText2 (version 2, colours with alpha).
SwfStaticText readDefineText(SwfBitReader& in, int version);
SwfEditText readDefineEditText(SwfBitReader& in);

// The text a field shows at first, as plain text: an HTML field's tags
// dropped (a <br> or the end of a <p> is a line break) and its entities
// &lt; &gt; &amp; &quot; &apos; &nbsp; decoded.
std::string plainTextOf(const SwfEditText& field);

// The same with the colour of each of its bytes: `color`, unless an HTML
// field's <font color="#RRGGBB"> says another until its </font> (the
// alpha stays `color`'s); and the alignment of each byte's paragraph, as a
// <p align="left|right|center|justify"> says (0, 1, 2, 3; -1: the field's).
struct SwfStyledText {
    std::string text;
    std::vector<SwfColor> colors;     // one per byte of `text`
    std::vector<std::int8_t> aligns;  // one per byte of `text`
};
SwfStyledText styledTextOf(const SwfEditText& field, const SwfColor& color);

}  // namespace swf
