/*
 * Turns single lines of a scene bundle into typed records, for two kinds of caller. The scene
 * loader picks the reader for a line's kind itself and gets node, navigation and text lines as
 * views, so a load copies little. readBundleLine picks the reader from the line's kind, calls
 * those same readers and returns owned records, so both callers see the same values. Problems go
 * as warnings into an optional list and do not stop the reading. The functions share no state
 * beyond constant tables, so lines can be read in any order.
 */
#include "bundle_line_reader.h"

#include <cstdint>

#include "bundle_text_escapes.h"
#include "field_numbers.h"
#include "number_text.h"
#include "tab_field_cursor.h"
#include "text_lines.h"

namespace shim {
namespace {

// Both counts include the kind field: a node line has the kind and ten values, a navigation line
// the kind, the target and four links.
constexpr std::size_t kNodeFields = 11;
constexpr std::size_t kNavigationFields = 6;

// The list is optional: the loader passes null. Callers build the message either way, so a null
// list saves only the storing.
void report(std::vector<LineProblem>* problems, std::string message) {
    if (problems != nullptr) problems->push_back({ProblemSeverity::Warning, std::move(message)});
}

// The fields of a line of kind `kind` that has fewer than `wanted`.
void reportMissingFields(std::vector<LineProblem>* problems, std::string_view line,
                         const char* kind, std::size_t wanted, const char* missingReadAs) {
    // The array is sized for the longest kind, so `wanted` must not exceed kNodeFields.
    std::string_view fields[kNodeFields];
    const std::size_t present = splitTabFields(line, fields, wanted);
    if (present >= wanted) return;
    report(problems, std::string("the ") + kind + " line has " + std::to_string(present) +
                         " of its " + std::to_string(wanted) +
                         " fields (the missing ones read as " + missingReadAs + ")");
}

// A number field written in some other form than a plain number.
void checkNumberField(std::vector<LineProblem>* problems, std::string_view what,
                      std::string_view field, bool integer, double readAs) {
    // Tests how the field is written, not its value. The message shows `readAs`, the value the
    // line reader took from the field, so the author sees what the scene will really use.
    if (integer ? isPlainInteger(field) : isPlainReal(field)) return;
    report(problems, std::string(what) + " '" + std::string(field) + "' is not a number (read as " +
                         realText(readAs) + ")");
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "#RRGGBB" (opaque) or "#RRGGBBAA", as 0xRRGGBBAA.
bool readColor(std::string_view text, std::uint32_t& rgba) {
    // The length is tested first, so text[0] is never read from an empty field.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (!isHexDigit(text[i])) return false;
    }
    // Only hex digits get this far, at most eight of them, so the value fits 32 bits.
    const std::uint32_t value = parseCUnsigned32(text.substr(1), 16);
    // Six digits are moved up one byte to make room for a full alpha: "#FF8000" parses as 0xFF8000
    // and becomes 0xFF8000FF. Eight digits already hold the alpha in the low byte.
    rgba = text.size() == 7 ? (value << 8) | 0xFFu : value;
    return true;
}

// A plain, finite number.
bool readPlainReal(std::string_view text, double& value) {
    // The spelling is checked before parsing, and the result must still be finite, which a plainly
    // written number can fail by being too large. `value` may already be overwritten when this
    // returns false.
    if (!isPlainReal(text)) return false;
    value = parseCDouble(text);
    return std::isfinite(value);
}

// Reads "x,y,w,h". `box` is written only after all four parts and the size check have passed, so a
// failure leaves the caller's box as it was.
bool readBox(std::string_view text, TextBox& box) {
    double parts[4];
    for (int i = 0; i < 4; ++i) {
        // The first three parts end at the next comma and the fourth takes all that is left. In
        // "10,20,300,40" the parts are 10, 20, 300 and 40; a further comma would stay inside the
        // fourth part's text.
        const std::size_t comma = i < 3 ? text.find(',') : text.size();
        if (comma == std::string_view::npos || !readPlainReal(text.substr(0, comma), parts[i])) {
            return false;
        }
        text.remove_prefix(i < 3 ? comma + 1 : text.size());
    }
    // A width or height of 0 is accepted; x and y may be negative.
    if (parts[2] < 0.0 || parts[3] < 0.0) return false;
    box = TextBox{parts[0], parts[1], parts[2], parts[3]};
    return true;
}

// Gives the index of the matching word as the enum value, so each word table must list its words
// in the order of the enumerators' values. The match is exact, including case, and `value` keeps
// its old content when no word matches.
template <class Enum, std::size_t N>
bool readWord(std::string_view text, const std::string_view (&words)[N], Enum& value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (text == words[i]) {
            value = static_cast<Enum>(i);
            return true;
        }
    }
    return false;
}

constexpr std::string_view kAlignWords[] = {"left", "center", "right"};
constexpr std::string_view kVerticalAlignWords[] = {"top", "middle", "bottom"};
constexpr std::string_view kWrapWords[] = {"off", "on"};
constexpr std::string_view kPlayModeWords[] = {"once", "loop"};

}  // namespace

NodeLineView readNodeLine(std::string_view line) {
    // The fields are read in line order, each number in the pass that finds
    // the field's end.
    TabFieldCursor fields(line);
    fields.skip();  // the kind
    NodeLineView node;
    node.depth = fields.cInt32();
    node.reserved1 = fields.text();
    node.reserved2 = fields.text();
    node.name = fields.text();
    node.image = fields.text();
    node.totalFrames = fields.cInt32();
    node.x = fields.cDouble();
    node.y = fields.cDouble();
    node.scaleX = fields.cDouble();
    node.scaleY = fields.cDouble();
    // Whatever follows the tenth value is kept as one uninterpreted piece.
    node.extra = fields.rest();
    return node;
}

NavigationLineView readNavigationLine(std::string_view line) {
    TabFieldCursor fields(line);
    fields.skip();  // the kind
    NavigationLineView links;
    links.target = fields.text();
    links.up = fields.text();
    links.down = fields.text();
    links.left = fields.text();
    links.right = fields.text();
    links.extra = fields.rest();
    return links;
}

// Splits by hand instead of with the field cursor, because only the first TAB after the path
// separates: later TABs belong to the text. "T", TAB, "menu", TAB, "Play" gives the path "menu"
// and the escaped text "Play". Both are views into `line`, and `out` is untouched on failure.
bool readTextLine(std::string_view line, TextLineView& out) {
    // The first two characters are the kind and its TAB. Without this test, substr(2) would throw
    // on a line of fewer than two characters.
    if (line.size() < 3) return false;
    const std::string_view afterKind = line.substr(2);
    const std::size_t tab = afterKind.find('\t');
    if (tab == std::string_view::npos) return false;
    out.path = afterKind.substr(0, tab);
    out.escapedText = afterKind.substr(tab + 1);
    return true;
}

// Applies one key=value setting to `style`. On failure it returns false, fills `why` and leaves
// `style` unchanged, so an earlier good value for the same key survives; a later good one replaces
// it. After "size=24", "size=abc" keeps 24 and "size=30" gives 30.
bool readStyleSetting(std::string_view setting, TextStyle& style, std::string& why) {
    // Splits at the first '=', so further ones belong to the value. Without any, the key is the
    // whole setting, and the test below refuses it before keys are compared.
    const std::size_t equals = setting.find('=');
    const std::string_view key = setting.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : setting.substr(equals + 1);
    // Returns false so that each branch can set the reason and leave in one statement.
    const auto unreadable = [&](const char* expected) {
        why = "the value '" + std::string(value) + "' of " + std::string(key) + " is not " +
              expected + " (the setting is ignored)";
        return false;
    };
    if (equals == std::string_view::npos) {
        why = "the setting '" + std::string(setting) + "' has no '=' (it is ignored)";
        return false;
    }
    std::uint32_t rgba = 0;
    if (key == "size") {
        double size = 0.0;
        if (!readPlainReal(value, size) || size <= 0.0) return unreadable("a number above 0");
        style.size = size;
    } else if (key == "color" || key == "focus-color") {
        if (!readColor(value, rgba)) return unreadable("a colour #RRGGBB or #RRGGBBAA");
        (key == "color" ? style.color : style.focusColor) = rgba;
    } else if (key == "highlight") {
        if (value == "none") {
            // "none" is stored as a setting of its own, which differs from a highlight that was
            // never given: the loader turns the first into LabelHighlight::None and leaves the
            // usual look for the second.
            style.highlight = StyleHighlight{true, 0};
        } else if (readColor(value, rgba)) {
            style.highlight = StyleHighlight{false, rgba};
        } else {
            return unreadable("a colour #RRGGBBAA or none");
        }
    } else if (key == "align") {
        TextAlign align{};
        if (!readWord(value, kAlignWords, align)) return unreadable("left, center or right");
        style.align = align;
    } else if (key == "valign") {
        TextVerticalAlign align{};
        if (!readWord(value, kVerticalAlignWords, align))
            return unreadable("top, middle or bottom");
        style.verticalAlign = align;
    } else if (key == "box") {
        TextBox box;
        if (!readBox(value, box)) return unreadable("x,y,w,h (four numbers, w and h not below 0)");
        style.box = box;
    } else if (key == "wrap") {
        // Read as a plain index into kWrapWords, where 1 is "on".
        int on = 0;
        if (!readWord(value, kWrapWords, on)) return unreadable("on or off");
        style.wrap = on == 1;
    } else {
        why = "unknown style key '" + std::string(key) + "' (the setting is ignored)";
        return false;
    }
    return true;
}

TextStyleLine readTextStyleLine(std::string_view line, std::vector<LineProblem>* problems) {
    TabFieldCursor fields(line);
    fields.skip();  // the kind
    TextStyleLine out;
    out.path = std::string(fields.text());
    std::string why;
    // Empty fields, as left by two TABs in a row, are skipped without a warning. A setting that
    // cannot be used is kept in `unread` as written, and reading goes on with the next one.
    while (!fields.rest().empty()) {
        const std::string_view setting = fields.text();
        if (setting.empty()) continue;
        if (!readStyleSetting(setting, out.style, why)) {
            out.unread.emplace_back(setting);
            report(problems, why);
        }
    }
    return out;
}

MethodAliasLine readMethodAliasLine(std::string_view line, std::vector<LineProblem>* problems) {
    TabFieldCursor fields(line);
    fields.skip();  // the kind
    MethodAliasLine out;
    out.gameName = std::string(fields.text());
    out.target = std::string(fields.text());
    out.extra = std::string(fields.rest());
    if (out.gameName.empty()) report(problems, "the method alias names no method of the game");
    // A lone "=" announces a property but names none, so it counts as missing. The record is
    // returned even when a warning was given.
    if (out.target.empty() || out.target == "=") {
        report(problems, "the method alias '" + out.gameName +
                             "' names neither a built-in method nor =property");
    }
    return out;
}

PlayLine readPlayLine(std::string_view line, std::vector<LineProblem>* problems) {
    TabFieldCursor fields(line);
    fields.skip();  // the kind
    PlayLine out;
    out.path = std::string(fields.text());
    const std::string_view fps = fields.text();
    out.fps = parseCDouble(fps);
    const std::string_view mode = fields.text();
    out.extra = std::string(fields.rest());
    // Written as a negated comparison so that NaN is caught too. The parsed rate stays in the
    // record, and the loader tests it again before playing.
    if (!isPlainReal(fps) || !(out.fps > 0.0)) {
        report(problems, "the frame rate '" + std::string(fps) +
                             "' is not a number above 0 (the node does not play)");
    }
    // An unknown or empty mode leaves `out.mode` at its initial value. The message looks up that
    // mode's word by its enum value, which must therefore be a valid index into kPlayModeWords.
    if (!readWord(mode, kPlayModeWords, out.mode)) {
        report(problems, "the play mode '" + std::string(mode) + "' is neither once nor loop (" +
                             std::string(kPlayModeWords[static_cast<int>(out.mode)]) + " is used)");
    }
    return out;
}

BundleLine readBundleLine(std::string_view line, std::vector<LineProblem>* problems) {
    switch (bundleLineKind(line)) {
        case BundleLineKind::Node: {
            reportMissingFields(problems, line, "node", kNodeFields, "empty text or 0");
            const NodeLineView view = readNodeLine(line);
            if (problems != nullptr) {
                // Fields the line has; the missing ones are reported above.
                std::string_view f[kNodeFields];
                const std::size_t present = splitTabFields(line, f, kNodeFields);
                // One row per field after the kind, in line order; rows with a null name are the
                // text fields, which need no number check. The rows must stay in step with the
                // order in readNodeLine.
                const struct {
                    const char* what;
                    bool integer;
                    double readAs;
                } numbers[] = {{"the depth", true, static_cast<double>(view.depth)},
                               {nullptr, false, 0},
                               {nullptr, false, 0},
                               {nullptr, false, 0},
                               {nullptr, false, 0},
                               {"the frame count", true, static_cast<double>(view.totalFrames)},
                               {"x", false, view.x},
                               {"y", false, view.y},
                               {"scaleX", false, view.scaleX},
                               {"scaleY", false, view.scaleY}};
                // f[0] is the kind, so field i belongs to row i - 1: the frame count is f[6] and
                // numbers[5].
                for (std::size_t i = 1; i < present; ++i) {
                    const auto& n = numbers[i - 1];
                    if (n.what != nullptr)
                        checkNumberField(problems, n.what, f[i], n.integer, n.readAs);
                }
            }
            // The texts are copied, so the record does not depend on the line's buffer.
            return NodeLine{view.depth,
                            std::string(view.reserved1),
                            std::string(view.reserved2),
                            std::string(view.name),
                            std::string(view.image),
                            view.totalFrames,
                            view.x,
                            view.y,
                            view.scaleX,
                            view.scaleY,
                            std::string(view.extra)};
        }
        case BundleLineKind::Navigation: {
            reportMissingFields(problems, line, "navigation", kNavigationFields, "empty text");
            const NavigationLineView v = readNavigationLine(line);
            return NavigationLine{std::string(v.target), std::string(v.up),
                                  std::string(v.down),   std::string(v.left),
                                  std::string(v.right),  std::string(v.extra)};
        }
        case BundleLineKind::Text: {
            TextLineView view;
            if (readTextLine(line, view)) {
                return TextLine{std::string(view.path), unescapeBundleText(view.escapedText)};
            }
            report(problems,
                   "the text line has no TAB between its path and its text (the line is ignored)");
            // Leaves the switch, so the unreadable text line comes back as a raw line.
            break;
        }
        case BundleLineKind::Style: return readTextStyleLine(line, problems);
        case BundleLineKind::Method: return readMethodAliasLine(line, problems);
        case BundleLineKind::Play: return readPlayLine(line, problems);
        case BundleLineKind::Other:
            // Blank lines and lines starting with '#' pass without a warning. With no TAB in the
            // line, the whole line is reported as its kind.
            if (!line.empty() && line[0] != '#') {
                const std::string_view kind = line.substr(0, line.find('\t'));
                report(problems, kind.empty()
                                     ? std::string("the line starts with a TAB (it is ignored)")
                                     : "the line kind '" + std::string(kind) +
                                           "' is not known (the line is ignored)");
            }
            break;
    }
    // Reached by lines of other kinds and by text lines that could not be split; the record keeps
    // their exact text.
    return RawLine{std::string(line)};
}

}  // namespace shim
