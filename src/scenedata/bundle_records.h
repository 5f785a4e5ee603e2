// The lines of a scene bundle (uiassets/scenes/<scene>.scene) as records.
//
// Every record holds what its line says, so that writing it and reading the
// line again gives an equal record. Texts that the line gives as they stand
// (names, image paths, reserved fields) are kept as written: a node's name
// field "-" means "no name" and stays "-" here, read through nameGiven().
//
// N and V lines come in two forms: owned (std::string, for the tools) and as
// views into the line (std::string_view, for the library's loader, which
// reads a line without taking heap memory for it).
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace shim {

// The text "-" that marks a node's name or image as not given.
inline bool isNotGivenMark(std::string_view field) { return field.size() == 1 && field[0] == '-'; }

// Two numbers read from the same text: equal, or both not a number.
inline bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// "N": a node. Fields: depth, two reserved fields, name, image, frame count,
// x, y, scaleX, scaleY; `extra` is whatever follows the eleventh field (from
// after its TAB), which the library ignores.
template <class Text>
struct BasicNodeLine {
    std::int32_t depth = 0;
    Text reserved1;
    Text reserved2;
    Text name;   // as written; "-" for none
    Text image;  // as written; "-" for none
    std::int32_t totalFrames = 0;
    double x = 0.0;
    double y = 0.0;
    double scaleX = 0.0;
    double scaleY = 0.0;
    Text extra;

    bool nameGiven() const { return !isNotGivenMark(name); }
    bool imageGiven() const { return !isNotGivenMark(image); }

    template <class Other>
    bool operator==(const BasicNodeLine<Other>& o) const {
        return depth == o.depth && std::string_view(reserved1) == std::string_view(o.reserved1) &&
               std::string_view(reserved2) == std::string_view(o.reserved2) &&
               std::string_view(name) == std::string_view(o.name) &&
               std::string_view(image) == std::string_view(o.image) &&
               totalFrames == o.totalFrames && sameNumber(x, o.x) && sameNumber(y, o.y) &&
               sameNumber(scaleX, o.scaleX) && sameNumber(scaleY, o.scaleY) &&
               std::string_view(extra) == std::string_view(o.extra);
    }
};

// "V": a root child's navigation links, each stored as written ("-" too).
template <class Text>
struct BasicNavigationLine {
    Text target;
    Text up;
    Text down;
    Text left;
    Text right;
    Text extra;  // whatever follows the sixth field

    template <class Other>
    bool operator==(const BasicNavigationLine<Other>& o) const {
        return std::string_view(target) == std::string_view(o.target) &&
               std::string_view(up) == std::string_view(o.up) &&
               std::string_view(down) == std::string_view(o.down) &&
               std::string_view(left) == std::string_view(o.left) &&
               std::string_view(right) == std::string_view(o.right) &&
               std::string_view(extra) == std::string_view(o.extra);
    }
};

using NodeLine = BasicNodeLine<std::string>;
using NodeLineView = BasicNodeLine<std::string_view>;
using NavigationLine = BasicNavigationLine<std::string>;
using NavigationLineView = BasicNavigationLine<std::string_view>;

// "T": a node's initial label. `path` names the node from the scene root,
// parts joined by "."; `text` is the label itself (the line holds it with
// backslash escapes, see bundle_text_escapes.h).
struct TextLine {
    std::string path;
    std::string text;
    bool operator==(const TextLine& o) const { return path == o.path && text == o.text; }
};

// A T line as it stands in the line: the label still escaped.
struct TextLineView {
    std::string_view path;
    std::string_view escapedText;
};

// The settings of an "S" line. Each is optional: a label without it is drawn
// the library's default way. Colours are 0xRRGGBBAA.
enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class TextVerticalAlign : std::uint8_t { Top, Middle, Bottom };

struct TextBox {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    bool operator==(const TextBox& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// The box behind a focused label: a colour, or none at all.
struct StyleHighlight {
    bool none = false;
    std::uint32_t rgba = 0;
    bool operator==(const StyleHighlight& o) const {
        return none == o.none && (none || rgba == o.rgba);
    }
};

struct TextStyle {
    std::optional<double> size;
    std::optional<std::uint32_t> color;
    std::optional<std::uint32_t> focusColor;
    std::optional<StyleHighlight> highlight;
    std::optional<TextAlign> align;
    std::optional<TextVerticalAlign> verticalAlign;
    std::optional<TextBox> box;
    std::optional<bool> wrap;
    bool operator==(const TextStyle& o) const {
        return size == o.size && color == o.color && focusColor == o.focusColor &&
               highlight == o.highlight && align == o.align && verticalAlign == o.verticalAlign &&
               box == o.box && wrap == o.wrap;
    }
};

// "S": a label's style. `unread` keeps, as written, each setting the reader
// could not use (an unknown key or an unreadable value), so that writing the
// line back loses none of them.
struct TextStyleLine {
    std::string path;
    TextStyle style;
    std::vector<std::string> unread;
    bool operator==(const TextStyleLine& o) const {
        return path == o.path && style == o.style && unread == o.unread;
    }
};

// "M": a method alias, in a bundle or in uiassets/methods.tsv. `target` is a
// built-in method's name, or "=" and a property name.
struct MethodAliasLine {
    std::string gameName;
    std::string target;
    std::string extra;  // whatever follows the third field

    bool setsProperty() const { return !target.empty() && target[0] == '='; }
    std::string_view property() const {
        return setsProperty() ? std::string_view(target).substr(1) : std::string_view();
    }
    bool operator==(const MethodAliasLine& o) const {
        return gameName == o.gameName && target == o.target && extra == o.extra;
    }
};

// "P": a node whose frames play at `fps` while the player ticks, once or in
// a loop.
enum class PlayMode : std::uint8_t { Once, Loop };

struct PlayLine {
    std::string path;
    double fps = 0.0;
    PlayMode mode = PlayMode::Once;
    std::string extra;  // whatever follows the fourth field
    bool operator==(const PlayLine& o) const {
        return path == o.path && sameNumber(fps, o.fps) && mode == o.mode && extra == o.extra;
    }
};

// Any other line: empty, a comment ("#..."), or of a kind this library does
// not know. Kept byte for byte.
struct RawLine {
    std::string text;
    bool operator==(const RawLine& o) const { return text == o.text; }
};

using BundleLine = std::variant<NodeLine, NavigationLine, TextLine, TextStyleLine, MethodAliasLine,
                                PlayLine, RawLine>;

// The kind of a line, from its first field: one of the letters below, with
// nothing else in the field. Everything else is Other (a RawLine).
enum class BundleLineKind : std::uint8_t { Node, Navigation, Text, Style, Method, Play, Other };

inline BundleLineKind bundleLineKind(std::string_view line) {
    if (line.empty() || (line.size() > 1 && line[1] != '\t')) return BundleLineKind::Other;
    switch (line[0]) {
        case 'N': return BundleLineKind::Node;
        case 'V': return BundleLineKind::Navigation;
        case 'T': return BundleLineKind::Text;
        case 'S': return BundleLineKind::Style;
        case 'M': return BundleLineKind::Method;
        case 'P': return BundleLineKind::Play;
        default: return BundleLineKind::Other;
    }
}

}  // namespace shim
