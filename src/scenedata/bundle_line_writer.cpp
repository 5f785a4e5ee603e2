/*
 * Turns a bundle record into its line, or into a reason why it has none. writeBundleLine picks the
 * lineOf overload for the record's type; that overload checks the fields first, then joins them
 * with TABs. The finished line is read again with readBundleLine and compared with the record, so
 * the checks in lineOf serve to give an exact reason and the comparison has the last word. No
 * state is kept between calls.
 */
#include "bundle_line_writer.h"

#include <type_traits>

#include "bundle_line_reader.h"
#include "bundle_text_escapes.h"
#include "field_numbers.h"

namespace shim {
namespace {

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
// pass for a value below 0x20.
bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The last fields of a line, kept as written: TABs between them are theirs.
const char* restFieldsProblem(std::string_view text) {
    for (const char c : text) {
        if (c != '\t' && isControl(c)) {
            return "a control character (a line end or other) cannot be written in a field";
        }
    }
    return nullptr;
}

std::string colorText(std::uint32_t rgba) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "#";
    // The loop takes four bits at a time from the top, and the last shift decides whether alpha is
    // written. 0xFF0000FF stops at shift 8 and gives "#FF0000"; 0xFF000080 goes on to shift 0 and
    // gives "#FF000080".
    const int lastShift = (rgba & 0xFFu) == 0xFFu ? 8 : 0;  // opaque: #RRGGBB
    for (int shift = 28; shift >= lastShift; shift -= 4) out += kHex[(rgba >> shift) & 0xFu];
    return out;
}

// Checks each named field; the first problem found, or null.
const char* firstProblem(std::initializer_list<std::string_view> fields) {
    for (const std::string_view field : fields) {
        if (const char* problem = plainFieldProblem(field)) return problem;
    }
    return nullptr;
}

// An empty rest adds no TAB, so a record without further fields ends right after its last named
// field.
void appendRest(std::string& line, const std::string& extra) {
    if (!extra.empty()) line += '\t' + extra;
}

// Each kind's line, or the reason it cannot be written.
WrittenLine lineOf(const NodeLine& n) {
    if (const char* p = firstProblem({n.reserved1, n.reserved2, n.name, n.image})) return {"", p};
    if (const char* p = restFieldsProblem(n.extra)) return {"", p};
    // An empty field still gets its TAB, since the reader finds fields by position and a missing
    // TAB would move all later ones.
    std::string line = "N\t" + integerText(n.depth) + '\t' + n.reserved1 + '\t' + n.reserved2 +
                       '\t' + n.name + '\t' + n.image + '\t' + integerText(n.totalFrames) + '\t' +
                       realText(n.x) + '\t' + realText(n.y) + '\t' + realText(n.scaleX) + '\t' +
                       realText(n.scaleY);
    appendRest(line, n.extra);
    return {line, ""};
}

WrittenLine lineOf(const NavigationLine& v) {
    if (const char* p = firstProblem({v.target, v.up, v.down, v.left, v.right})) return {"", p};
    if (const char* p = restFieldsProblem(v.extra)) return {"", p};
    std::string line =
        "V\t" + v.target + '\t' + v.up + '\t' + v.down + '\t' + v.left + '\t' + v.right;
    appendRest(line, v.extra);
    return {line, ""};
}

WrittenLine lineOf(const TextLine& t) {
    if (const char* p = plainFieldProblem(t.path)) return {"", p};
    // The label needs no check for TABs and line ends because escaping replaces them. Other
    // control characters go into the line as they are.
    return {"T\t" + t.path + '\t' + escapeBundleText(t.text), ""};
}

WrittenLine lineOf(const TextStyleLine& s) {
    if (const char* p = plainFieldProblem(s.path)) return {"", p};
    std::string line = "S\t" + s.path;
    const std::string settings = styleSettingsText(s.style);
    // A style with nothing set adds no TAB, which would otherwise stand for an empty setting.
    if (!settings.empty()) line += '\t' + settings;
    // Unread settings go after the known ones, wherever they stood in the line they came from.
    for (const std::string& setting : s.unread) {
        if (const char* p = plainFieldProblem(setting)) return {"", p};
        TextStyle scratch;
        std::string why;
        // Here success of readStyleSetting is the bad case: "size=24" kept as unread would come
        // back in the style instead, and the record would differ. The scratch style and the reason
        // are thrown away.
        if (setting.empty() || readStyleSetting(setting, scratch, why)) {
            return {"", "a setting kept as unread must be one the reader cannot use"};
        }
        line += '\t' + setting;
    }
    return {line, ""};
}

WrittenLine lineOf(const MethodAliasLine& m) {
    if (const char* p = firstProblem({m.gameName, m.target})) return {"", p};
    if (const char* p = restFieldsProblem(m.extra)) return {"", p};
    std::string line = "M\t" + m.gameName + '\t' + m.target;
    appendRest(line, m.extra);
    return {line, ""};
}

WrittenLine lineOf(const PlayLine& p) {
    if (const char* problem = plainFieldProblem(p.path)) return {"", problem};
    if (const char* problem = restFieldsProblem(p.extra)) return {"", problem};
    std::string line = "P\t" + p.path + '\t' + realText(p.fps) + '\t' +
                       (p.mode == PlayMode::Loop ? "loop" : "once");
    appendRest(line, p.extra);
    return {line, ""};
}

WrittenLine lineOf(const RawLine& r) {
    if (r.text.find('\n') != std::string::npos) return {"", "a line cannot hold a line feed"};
    // Comments and unknown kinds pass, while text such as "N" followed by a TAB and fields is
    // refused, as it would come back as a node. A carriage return at the end is let through here;
    // appendLine in scene_data_document.cpp protects it.
    if (!std::holds_alternative<RawLine>(readBundleLine(r.text))) {
        return {"", "the line would be read as a line of a known kind"};
    }
    return {r.text, ""};
}

}  // namespace

const char* plainFieldProblem(std::string_view text) {
    for (const char c : text) {
        // TAB and line ends are also control characters, so they must be tested before isControl
        // to get their own reasons.
        if (c == '\t') return "a TAB cannot be written in a field (it would split the line)";
        if (c == '\n' || c == '\r') return "a line end cannot be written in a field";
        if (isControl(c)) return "a control character cannot be written in a field";
    }
    return nullptr;
}

std::string styleSettingsText(const TextStyle& style) {
    // Both tables are indexed by enumerator value, so their order must follow TextAlign and
    // TextVerticalAlign, and a new enumerator needs an entry here.
    static const char* const kAlign[] = {"left", "center", "right"};
    static const char* const kVerticalAlign[] = {"top", "middle", "bottom"};
    std::string out;
    const auto add = [&out](const std::string& setting) {
        if (!out.empty()) out += '\t';
        out += setting;
    };
    // Presence is what counts, not the value: a size set to 0 is written as "size=0", an unset one
    // is left out.
    if (style.size) add("size=" + realText(*style.size));
    if (style.color) add("color=" + colorText(*style.color));
    if (style.focusColor) add("focus-color=" + colorText(*style.focusColor));
    if (style.highlight) {
        add("highlight=" +
            (style.highlight->none ? std::string("none") : colorText(style.highlight->rgba)));
    }
    if (style.align) add(std::string("align=") + kAlign[static_cast<int>(*style.align)]);
    if (style.verticalAlign) {
        add(std::string("valign=") + kVerticalAlign[static_cast<int>(*style.verticalAlign)]);
    }
    if (style.box) {
        add("box=" + realText(style.box->x) + ',' + realText(style.box->y) + ',' +
            realText(style.box->width) + ',' + realText(style.box->height));
    }
    // The outer test asks whether wrap is set, the inner one for its value, so a wrap set to false
    // is written as "wrap=off" and not dropped.
    if (style.wrap) add(*style.wrap ? "wrap=on" : "wrap=off");
    return out;
}

WrittenLine writeBundleLine(const BundleLine& record) {
    // The visitor is compiled for each alternative of BundleLine, so a record type added there
    // without a lineOf overload does not build.
    WrittenLine written = std::visit([](const auto& r) { return lineOf(r); }, record);
    // Whatever the rules above let through, a line that reads back as another
    // record is never written (a number the reader cannot take back, a style
    // value out of range, ...).
    if (written.ok() && !(readBundleLine(written.text) == record)) {
        // A style size of NaN ends here, because TextStyle compares with plain ==, and NaN is
        // unequal to itself.
        written = {"", "the line would not read back as the same record"};
    }
    return written;
}

}  // namespace shim
