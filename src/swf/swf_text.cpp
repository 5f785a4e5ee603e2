/*
 * Parses font and text tag bodies into plain structs, and turns a text field's initial string into
 * styled bytes. The four read functions consume a SwfBitReader front to back, so the order of
 * their reads is the format itself. Both font readers pass their offset tables to readGlyphs,
 * which gives each glyph a reader over its own bytes. styledTextOf works on an already parsed
 * SwfEditText, scanning its HTML once and keeping text, colours and alignments the same length.
 */
#include "swf_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace swf {
namespace {

// Glyph outlines addressed by an offset table: offsets[i] is where glyph i
// starts, counted from `start` (the table's first byte); each glyph ends
// where the next begins, the last at `end`.
void readGlyphs(SwfBitReader& in, const std::vector<std::uint32_t>& offsets,
                const std::uint8_t* start, std::size_t end, SwfFont& font) {
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::size_t from = offsets[i];
        const std::size_t to = i + 1 < offsets.size() ? offsets[i + 1] : end;
        // Checked before the subtraction below: the sizes are unsigned, so an offset that runs
        // backwards would wrap to a huge length. Equal offsets pass and give a glyph of zero
        // bytes.
        if (from > to || to > end) in.fail("glyph " + std::to_string(i) + " has bad offsets");
        SwfBitReader glyph(start + from, to - from, in.where() + " glyph " + std::to_string(i));
        font.glyphs.push_back(readGlyphShape(glyph));
    }
}

}  // namespace

SwfFont readDefineFont(SwfBitReader& in) {
    SwfFont font;
    font.version = 1;
    font.id = in.u16();
    if (in.atEnd()) return font;
    // Both are captured before the first offset is read; taken later, every glyph would be cut
    // from the wrong place.
    const std::uint8_t* start = in.current();
    const std::size_t size = in.remaining();
    const std::uint16_t first = in.u16();
    // The outlines follow the table directly, so the first offset is also the table's size in
    // bytes: a first offset of 6 means three 16-bit entries, two of them still to read.
    const std::size_t count = first / 2;
    std::vector<std::uint32_t> offsets{first};
    for (std::size_t i = 1; i < count; ++i) offsets.push_back(in.u16());
    readGlyphs(in, offsets, start, size, font);
    // readGlyphs works on the raw bytes and leaves `in` at the end of the table, so the outlines
    // still have to be stepped over.
    in.skip(in.remaining());
    return font;
}

SwfFont readDefineFont2(SwfBitReader& in, int version) {
    SwfFont font;
    font.version = version;
    font.emSquare = version >= 3 ? 20480 : 1024;
    font.id = in.u16();
    const std::uint8_t flags = in.u8();
    font.hasLayout = (flags & 0x80) != 0;
    const bool wideOffsets = (flags & 0x08) != 0;
    const bool wideCodes = (flags & 0x04) != 0;
    font.italic = (flags & 0x02) != 0;
    font.bold = (flags & 0x01) != 0;
    in.u8();  // language
    const std::uint8_t nameLength = in.u8();
    const std::uint8_t* name = in.bytes(nameLength);
    font.name.assign(reinterpret_cast<const char*>(name), nameLength);
    while (!font.name.empty() && font.name.back() == '\0') font.name.pop_back();
    const std::uint16_t count = in.u16();
    const std::uint8_t* start = in.current();
    const std::size_t available = in.remaining();
    if (count == 0) {
        // A font without outlines (a device font): nothing else is needed.
        in.skip(in.remaining());
        return font;
    }
    std::vector<std::uint32_t> offsets;
    for (std::uint16_t i = 0; i < count; ++i) offsets.push_back(wideOffsets ? in.u32() : in.u16());
    const std::uint32_t codeTableOffset = wideOffsets ? in.u32() : in.u16();
    const std::size_t tableEnd = static_cast<std::size_t>(in.current() - start);
    // The code table cannot start inside the offset table: three narrow glyphs use 3 * 2 + 2 = 8
    // bytes, so 8 is the smallest offset accepted. The lower bound also keeps the skip below from
    // wrapping around.
    if (codeTableOffset > available || codeTableOffset < tableEnd) {
        in.fail("code table offset " + std::to_string(codeTableOffset) + " outside the tag");
    }
    readGlyphs(in, offsets, start, codeTableOffset, font);
    in.skip(codeTableOffset - tableEnd);
    // Codes, and the advances below, are stored in glyph order, so one index means the same glyph
    // in `glyphs`, `codes` and `advances`. Without layout `advances` stays empty.
    for (std::uint16_t i = 0; i < count; ++i) font.codes.push_back(wideCodes ? in.u16() : in.u8());
    if (font.hasLayout) {
        font.ascent = in.s16();
        font.descent = in.s16();
        font.leading = in.s16();
        for (std::uint16_t i = 0; i < count; ++i) font.advances.push_back(in.s16());
        // Bounds and kerning follow; they do not change how glyphs are drawn.
    }
    in.skip(in.remaining());
    return font;
}

SwfStaticText readDefineText(SwfBitReader& in, int version) {
    SwfStaticText text;
    text.version = version;
    text.id = in.u16();
    text.bounds = readRect(in);
    text.matrix = readMatrix(in);
    const int glyphBits = in.u8();
    const int advanceBits = in.u8();
    // Carries the values in force from record to record. Glyphs are added only to the copy made
    // for each record, so this one's list stays empty and no run repeats the glyphs of the one
    // before.
    SwfTextRecord style;
    while (true) {
        const std::uint8_t flags = in.u8();
        if (flags == 0) break;
        if ((flags & 0x80) == 0) in.fail("text record without its type bit");
        if (flags & 0x08) style.fontId = in.u16();
        if (flags & 0x04) style.color = version >= 2 ? readRgba(in) : readRgb(in);
        if (flags & 0x01) style.x = in.s16();
        if (flags & 0x02) style.y = in.s16();
        // Governed by the font flag but stored after the colour and position, so it cannot be read
        // together with the font id.
        if (flags & 0x08) style.height = in.u16();
        SwfTextRecord record = style;
        const int count = in.u8();
        // Up to 255 advances of 32 bits each: summed wide, and the next
        // record's start kept in range, whatever the movie declares.
        std::int64_t advanced = 0;
        for (int i = 0; i < count; ++i) {
            SwfGlyphEntry g;
            g.index = in.ub(glyphBits);
            g.advance = in.sb(advanceBits);
            advanced += g.advance;
            record.glyphs.push_back(g);
        }
        in.align();
        // Stored before style.x moves: a record at x 100 with advances 200 and 150 keeps 100, and
        // a following one without an X starts at 450.
        text.records.push_back(record);
        // A record without an X continues where the previous one ended.
        style.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            std::int64_t{style.x} + advanced, std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max()));
    }
    return text;
}

SwfEditText readDefineEditText(SwfBitReader& in) {
    SwfEditText t;
    t.id = in.u16();
    t.bounds = readRect(in);
    const std::uint8_t f1 = in.u8();
    const std::uint8_t f2 = in.u8();
    t.hasText = (f1 & 0x80) != 0;
    t.wordWrap = (f1 & 0x40) != 0;
    t.multiline = (f1 & 0x20) != 0;
    t.password = (f1 & 0x10) != 0;
    t.readOnly = (f1 & 0x08) != 0;
    t.hasColor = (f1 & 0x04) != 0;
    const bool hasMaxLength = (f1 & 0x02) != 0;
    t.hasFont = (f1 & 0x01) != 0;
    const bool hasFontClass = (f2 & 0x80) != 0;
    t.autoSize = (f2 & 0x40) != 0;
    t.hasLayout = (f2 & 0x20) != 0;
    t.noSelect = (f2 & 0x10) != 0;
    t.border = (f2 & 0x08) != 0;
    t.html = (f2 & 0x02) != 0;
    t.useOutlines = (f2 & 0x01) != 0;
    // The optional fields carry no markers of their own: the flags alone tell which follow, and a
    // skipped or swapped read would shift all later ones, up to the variable name and text.
    if (t.hasFont) t.fontId = in.u16();
    if (hasFontClass) t.fontClass = in.string();
    if (t.hasFont || hasFontClass) t.fontHeight = in.u16();
    if (t.hasColor) t.color = readRgba(in);
    if (hasMaxLength) t.maxLength = in.u16();
    if (t.hasLayout) {
        t.align = in.u8();
        t.leftMargin = in.u16();
        t.rightMargin = in.u16();
        t.indent = in.u16();
        t.leading = in.s16();
    }
    t.variableName = in.string();
    if (t.hasText) t.initialText = in.string();
    return t;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of a tag's attribute `name` (the tag in lower case): name = "v",
// 'v' or v, spaces around the '=' allowed; empty if the tag has none.
std::string attributeOf(const std::string& tag, const std::string& name) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (std::size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !space(tag[at - 1])) continue;  // part of another word
        std::size_t i = at + name.size();
        while (i < tag.size() && space(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && space(tag[i])) ++i;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
            const std::size_t close = tag.find(tag[i], i + 1);
            return tag.substr(i + 1, (close == std::string::npos ? tag.size() : close) - i - 1);
        }
        std::size_t e = i;
        while (e < tag.size() && !space(tag[e])) ++e;
        return tag.substr(i, e - i);
    }
    return {};
}

// The colour of a <font> tag's color="#rrggbb" (lower case), if it has one.
bool fontColorOf(const std::string& tag, SwfColor& color) {
    const std::string value = attributeOf(tag, "color");
    if (value.size() != 7 || value[0] != '#') return false;
    int v[6];
    for (int k = 0; k < 6; ++k) {
        v[k] = hexDigit(value[1 + k]);
        if (v[k] < 0) return false;
    }
    // Written only once all six digits are valid, so a failure leaves the caller's colour alone;
    // styledTextOf relies on that and ignores the result. For #ff8000: 15 * 16 + 15 = 255, 8 * 16
    // + 0 = 128, and 0.
    color.r = static_cast<std::uint8_t>(v[0] * 16 + v[1]);
    color.g = static_cast<std::uint8_t>(v[2] * 16 + v[3]);
    color.b = static_cast<std::uint8_t>(v[4] * 16 + v[5]);
    return true;
}

// A <p> tag's align: 0 left, 1 right, 2 center, 3 justify (drawn as left,
// as a field's own justify is); -1, the field's, without one.
std::int8_t paragraphAlignOf(const std::string& tag) {
    // The position in this list is the returned code, the same numbering as SwfEditText's `align`,
    // so the order must not change.
    static const char* const kAligns[] = {"left", "right", "center", "justify"};
    const std::string value = attributeOf(tag, "align");
    for (int k = 0; k < 4; ++k)
        if (value == kAligns[k]) return static_cast<std::int8_t>(k);
    return -1;
}

}  // namespace

SwfStyledText styledTextOf(const SwfEditText& field, const SwfColor& color) {
    SwfStyledText out;
    if (!field.html) {
        out.text = field.initialText;
        out.colors.assign(out.text.size(), color);
        out.aligns.assign(out.text.size(), -1);
        return out;
    }
    const std::string& in = field.initialText;
    std::vector<SwfColor> fonts{color};  // the colours of the open <font> tags
    std::int8_t align = -1;              // of the open <p>
    // All output of the HTML scan goes through here, which keeps the three lists the same length:
    // a non-breaking space is two UTF-8 bytes and gets two colours and two alignments.
    auto put = [&](const std::string& bytes) {
        out.text += bytes;
        out.colors.insert(out.colors.end(), bytes.size(), fonts.back());
        out.aligns.insert(out.aligns.end(), bytes.size(), align);
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '<') {
            const std::size_t end = in.find('>', i);
            if (end == std::string::npos) break;  // an unclosed tag shows nothing
            std::string tag = in.substr(i + 1, end - i - 1);
            // Lowers attribute values too, which the colour and alignment lookups need. Only this
            // copy changes, so the shown text keeps its case. The cast avoids a negative argument,
            // which std::tolower does not allow.
            for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (tag.rfind("br", 0) == 0 || tag == "/p") put("\n");
            // Reset after the line break is added, so the break still carries the alignment of the
            // paragraph it ends.
            if (tag == "/p") align = -1;
            const bool paragraph = tag == "p" || (tag.size() > 1 && tag[0] == 'p' &&
                                                  std::isspace(static_cast<unsigned char>(tag[1])));
            if (paragraph) align = paragraphAlignOf(tag);
            if (tag.rfind("font", 0) == 0) {
                // A font tag without a usable colour repeats the current one, so its closing tag
                // removes its own entry and not an outer tag's.
                SwfColor c = fonts.back();
                fontColorOf(tag, c);
                // Open tags are bounded by the text's length; a hostile field
                // of a million <font> tags costs one colour each.
                fonts.push_back(c);
            } else if (tag == "/font" && fonts.size() > 1) {
                // The first entry, the caller's colour, is never popped, so `fonts.back()` stays
                // valid however many closing tags there are.
                fonts.pop_back();
            }
            i = end;
            continue;
        }
        if (in[i] == '&') {
            static const std::pair<const char*, const char*> kEntities[] = {
                {"&lt;", "<"},    {"&gt;", ">"},   {"&amp;", "&"},
                {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", "\xC2\xA0"}};
            bool decoded = false;
            for (const auto& e : kEntities) {
                const std::size_t n = std::char_traits<char>::length(e.first);
                if (in.compare(i, n, e.first) == 0) {
                    put(e.second);
                    // Together with the loop's increment this passes the whole entity: &lt; has 4
                    // characters, so 3 are added here. The decoded character is not scanned again,
                    // so &amp;lt; shows as &lt;.
                    i += n - 1;
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        put(std::string(1, in[i]));
    }
    // A paragraph's end at the very end is no extra line.
    while (!out.text.empty() && out.text.back() == '\n') {
        out.text.pop_back();
        out.colors.pop_back();
        out.aligns.pop_back();
    }
    return out;
}

std::string plainTextOf(const SwfEditText& field) { return styledTextOf(field, SwfColor{}).text; }

}  // namespace swf
