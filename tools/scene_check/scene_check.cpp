#include "scene_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "case_match.h"
#include "file_bytes.h"
#include "game_movies.h"
#include "game_path.h"
#include "image_check.h"
#include "number_text.h"
#include "object_node.h"
#include "scene_bundle.h"
#include "scene_registry.h"
#include "text_encoding.h"
#include "text_format.h"
#include "text_lines.h"
#include "texture_cache.h"
#include "tree_release.h"
#include "utf.h"

namespace authoring {
namespace {

std::string text(std::string_view view) { return std::string(view.data(), view.size()); }

std::string joinPath(const std::string& directory, const std::string& relative) {
    if (directory.empty() || directory == ".") return relative;
    if (directory.back() == '/' || directory.back() == '\\') return directory + relative;
    return directory + "/" + relative;
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The whole field is a number of the kind the format asks for (the library
// reads any text, stopping at the first character that does not fit).
bool isInteger(std::string_view field) {
    std::size_t i = (!field.empty() && (field[0] == '-' || field[0] == '+')) ? 1 : 0;
    if (i == field.size()) return false;
    for (; i < field.size(); ++i)
        if (!isDigit(field[i])) return false;
    return true;
}

bool isUnsignedDecimal(std::string_view field) {
    return !field.empty() && field[0] != '-' && field[0] != '+' && isInteger(field);
}

bool isHex32(std::string_view field) {
    if (field.size() > 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X'))
        field.remove_prefix(2);
    if (field.empty() || field.size() > 8) return false;
    for (const char c : field) {
        if (!isDigit(c) && !((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

bool isReal(std::string_view field) {
    std::size_t i = (!field.empty() && (field[0] == '-' || field[0] == '+')) ? 1 : 0;
    std::size_t digits = 0;
    while (i < field.size() && isDigit(field[i])) ++i, ++digits;
    if (i < field.size() && field[i] == '.') {
        ++i;
        while (i < field.size() && isDigit(field[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        ++i;
        if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
        const std::size_t start = i;
        while (i < field.size() && isDigit(field[i])) ++i;
        if (i == start) return false;
    }
    return i == field.size();
}

std::size_t fieldCount(std::string_view line) {
    std::size_t count = 1;
    for (const char c : line) count += c == '\t';
    return count;
}

// What holds for any text file of the format: UTF-8 (a file saved as UTF-16
// reads as nothing at all, so it is not read further: false), the byte-order
// mark, and line ends made of a CR alone. `lines` names what the library
// would miss ("rows", "lines").
bool checkTextFile(const std::string& file, std::string_view bytes, const char* lines,
                   Reporter& report) {
    const std::string utf16 = utf16Description(bytes);
    if (!utf16.empty()) {
        report.error(file, 0,
                     shim::formatText("the file is %s, not UTF-8: the library reads it as 8-bit "
                                      "text and finds none of its %s (save it as UTF-8)",
                                      utf16.c_str(), lines));
        return false;
    }
    if (shim::startsWithByteOrderMark(bytes))
        report.warning(file, 1, "the file starts with a UTF-8 byte-order mark (skipped)");
    int number = 0;
    bool reportedEncoding = false;
    shim::forEachLine(bytes, [&](std::string_view line) {
        ++number;
        if (line.find('\r') != std::string_view::npos)
            report.error(file, number,
                         "carriage return without a line feed (a CR-only line end): the text "
                         "after it belongs to this line");
        const std::size_t bad = reportedEncoding ? std::string_view::npos : firstNonUtf8Byte(line);
        if (bad != std::string_view::npos) {
            reportedEncoding = true;
            report.error(file, number,
                         shim::formatText("byte 0x%02X at column %zu is not UTF-8: names and "
                                          "texts are read as UTF-8, so the file seems saved in "
                                          "another encoding (save it as UTF-8)",
                                          static_cast<unsigned char>(line[bad]), bad + 1));
        }
    });
    return true;
}

struct RegistryRow {
    int line = 0;
    shim::SceneRecord record;
};

const char* const kRegistryFields = "name, size, CRC-32, width, height, frame rate, doc";

void checkRowNumbers(const std::string& file, int number, const std::string_view* fields,
                     std::size_t present, Reporter& report) {
    struct Numeric {
        std::size_t index;
        const char* what;
        bool (*valid)(std::string_view);
        const char* kind;
    };
    static const Numeric kNumeric[] = {
        {1, "movie size", isUnsignedDecimal, "decimal number"},
        {2, "CRC-32", isHex32, "hexadecimal number of up to 8 digits"},
        {3, "stage width", isInteger, "whole number"},
        {4, "stage height", isInteger, "whole number"},
        {5, "frame rate", isReal, "number"},
    };
    for (const Numeric& n : kNumeric) {
        if (n.index >= present || n.valid(fields[n.index])) continue;
        report.error(
            file, number,
            shim::formatText(
                "%s '%s' is not a %s (read as %s)", n.what, text(fields[n.index]).c_str(), n.kind,
                n.index == 2
                    ? shim::formatText("%08X", static_cast<unsigned>(
                                                   shim::parseCUnsigned32(fields[n.index], 16)))
                          .c_str()
                    : shim::formatText("%g", shim::parseCDouble(fields[n.index])).c_str()));
    }
}

const char* const kRegistryFile = "uiassets/scenes.tsv";

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The movie file named like the scene ("MainMenu.swf" anywhere for the
// scene MainMenu, in any case), or null.
const MovieFile* movieNamedLike(const std::string& scene, const GameMovies& movies) {
    const std::string wanted = lowerCase(scene + ".swf");
    for (const MovieFile& movie : movies.movies) {
        const std::size_t slash = movie.path.rfind('/');
        if (lowerCase(movie.path.substr(slash == std::string::npos ? 0 : slash + 1)) == wanted)
            return &movie;
    }
    return nullptr;
}

// A row stands for a movie the game hands over: one of the game directory's
// movie files should have its size and CRC-32.
void checkRowMovie(const std::string& file, int number, const shim::SceneRecord& record,
                   const GameMovies& movies, Reporter& report) {
    for (const MovieFile& movie : movies.movies)
        if (movie.size == record.movieSize && movie.crc == record.crc) return;
    const MovieFile* named = movieNamedLike(record.name, movies);
    report.error(
        file, number,
        named != nullptr
            ? shim::formatText(
                  "row '%s' matches no movie under the game directory: %s has size "
                  "%u and CRC-32 %08X, the row says %u and %08X (make rows with "
                  "yoxi_scene_row)",
                  record.name.c_str(), named->path.c_str(), static_cast<unsigned>(named->size),
                  static_cast<unsigned>(named->crc), static_cast<unsigned>(record.movieSize),
                  static_cast<unsigned>(record.crc))
            : shim::formatText("row '%s' matches no movie under the game directory: none has "
                               "size %u and CRC-32 %08X (make rows with yoxi_scene_row)",
                               record.name.c_str(), static_cast<unsigned>(record.movieSize),
                               static_cast<unsigned>(record.crc)));
}

struct RegistryCheck {
    std::vector<RegistryRow> rows;
    bool read = false;  // the file was found and is text the library can read
};

RegistryCheck checkRegistry(const std::string& gameDirectory, const GameMovies& movies,
                            Reporter& report) {
    const std::string file = kRegistryFile;
    std::string bytes;
    if (!readFileBytes(joinPath(gameDirectory, file), bytes)) {
        report.error(file, 0,
                     shim::formatText("not found in '%s': give the game directory (the one "
                                      "holding uiassets/)",
                                      gameDirectory.c_str()));
        return {};
    }
    if (!checkTextFile(file, bytes, "rows", report)) return {};
    if (movies.movies.empty()) {
        report.warning(file, 0,
                       "no movie files (.swf) under the game directory: the rows' sizes and "
                       "CRC-32s are not compared with any movie");
    }

    std::vector<RegistryRow> rows;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> lineOfIdentity;
    std::unordered_map<std::string, int> lineOfName;
    int number = 0;
    shim::forEachLine(bytes, [&](std::string_view line) {
        ++number;
        if (!shim::isSceneRow(line)) return;
        std::string_view fields[7];
        const std::size_t present = fieldCount(line);
        shim::splitTabFields(line, fields, 7);
        const shim::SceneRecord record = shim::parseSceneRow(line);
        if (present < 6) {
            report.error(file, number,
                         shim::formatText("registry row has %zu field%s, expected 7: %s", present,
                                          present == 1 ? "" : "s", kRegistryFields));
        }
        checkRowNumbers(file, number, fields, present, report);
        const std::size_t hash = record.name.find_first_not_of(' ');
        if (hash != std::string::npos && hash > 0 && record.name[hash] == '#') {
            report.warning(file, number,
                           "the line starts with spaces before '#': it is a scene row, not a "
                           "comment (comments start with # in the first column)");
        }
        if (record.name.empty()) {
            report.warning(file, number,
                           "the row has no scene name: its movie is recognised but no bundle is "
                           "loaded");
        } else {
            const auto named = lineOfName.emplace(record.name, number);
            if (!named.second) {
                report.warning(file, number,
                               shim::formatText("scene name '%s' is also registered at line %d",
                                                record.name.c_str(), named.first->second));
            }
        }
        const auto identity =
            lineOfIdentity.emplace(std::make_pair(record.movieSize, record.crc), number);
        if (!identity.second) {
            report.error(
                file, number,
                shim::formatText("this row never matches: line %d has the same movie size and "
                                 "CRC-32 (%u, %08X) and comes first",
                                 identity.first->second, static_cast<unsigned>(record.movieSize),
                                 static_cast<unsigned>(record.crc)));
        }
        if (present >= 5 && (record.width <= 0 || record.height <= 0)) {
            report.error(
                file, number,
                shim::formatText("stage size %dx%d: both sides must be above 0",
                                 static_cast<int>(record.width), static_cast<int>(record.height)));
        }
        if (present >= 6 && !(record.frameRate > 0.0f)) {
            report.error(file, number, "frame rate must be above 0");
        }
        if (identity.second && !movies.movies.empty())
            checkRowMovie(file, number, record, movies, report);
        rows.push_back(RegistryRow{number, record});
    });
    if (rows.empty()) report.warning(file, 0, "no scene rows");
    return RegistryCheck{std::move(rows), true};
}

struct NamedNode {
    int line;
    bool onStage;  // a direct child of the root
};

struct NavigationLine {
    int line;
    std::string target;
    bool targetFound;
    std::string links[4];
};

void checkNodeLine(const std::string& file, int number, std::string_view line, Reporter& report) {
    const std::size_t present = fieldCount(line);
    if (present < 11) {
        report.error(
            file, number,
            shim::formatText("node line has %zu fields, expected 11: N, depth, -, -, name, "
                             "image, frames, x, y, scaleX, scaleY (missing numbers read as 0)",
                             present));
    } else if (present > 11) {
        report.warning(
            file, number,
            shim::formatText("node line has %zu fields, expected 11: the ones after scaleY "
                             "are ignored",
                             present));
    }
    std::string_view fields[11];
    shim::splitTabFields(line, fields, 11);
    struct Numeric {
        std::size_t index;
        const char* what;
        bool integer;
    };
    static const Numeric kNumeric[] = {{1, "depth", true},   {6, "frame count", true},
                                       {7, "x", false},      {8, "y", false},
                                       {9, "scaleX", false}, {10, "scaleY", false}};
    for (const Numeric& n : kNumeric) {
        if (n.index >= present) continue;
        const std::string_view field = fields[n.index];
        const bool scale = n.index >= 9;
        if (n.integer ? isInteger(field) : isReal(field)) {
            if (scale && shim::parseCDouble(field) == 0.0)
                report.warning(file, number,
                               shim::formatText("%s is 0: the node is invisible", n.what));
            continue;
        }
        const std::string consequence =
            scale && shim::parseCDouble(field) == 0.0 ? ": the node is invisible" : "";
        if (field.empty()) {
            report.error(
                file, number,
                shim::formatText("%s is empty (read as 0)%s", n.what, consequence.c_str()));
        } else {
            report.error(file, number,
                         shim::formatText("%s '%s' is not a%s number (read as %g)%s", n.what,
                                          text(field).c_str(), n.integer ? " whole" : "",
                                          n.integer ? static_cast<double>(shim::parseCInt32(field))
                                                    : shim::parseCDouble(field),
                                          consequence.c_str()));
        }
    }
    if (1 < present && shim::parseCInt32(fields[1]) < 0)
        report.error(file, number, "depth below 0 (read as 0)");
    if (6 < present && shim::parseCInt32(fields[6]) < 0)
        report.error(file, number, "frame count below 0");
}

// A "T" line: a path to a node read before it, then the text.
void checkTextLine(const std::string& file, int number, std::string_view line,
                   const shim::YoxiObjectNode& root, Reporter& report) {
    const std::size_t pathStart = line.size() > 2 ? 2 : line.size();
    const std::size_t tab = line.find('\t', pathStart);
    if (tab == std::string_view::npos) {
        report.error(file, number,
                     "text line has no text field: T, name path, text (the line is ignored)");
        return;
    }
    const std::string_view path = line.substr(pathStart, tab - pathStart);
    shim::NodeRef node;
    std::string_view rest = path;
    while (true) {
        const std::size_t dot = rest.find('.');
        node = (node ? *node : root).findChild(shim::utf8ToUtf16(text(rest.substr(0, dot))));
        if (!node || dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    if (!node) {
        report.error(file, number,
                     shim::formatText("text line names no node '%s' read before it: put text "
                                      "lines after the node lines",
                                      text(path.substr(0, 200)).c_str()));
    }
}

// The stage of a scene, from its registry row.
struct Stage {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Where a node lies on the stage, accumulated from its ancestors as the
// library draws it: a parent's scale scales the child's position and scale.
struct Placement {
    double x = 0.0;
    double y = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
};

struct PlacedNode {
    int line;
    std::string name;
    Placement at;
    PngSize image;  // the image shown at frame 1, when known
    bool hasImage;
    bool hasChildren;
};

Placement placeOnStage(const shim::YoxiObjectNode& node, const shim::YoxiObjectNode* parent,
                       const std::vector<PlacedNode>& placed,
                       const std::unordered_map<const shim::YoxiObjectNode*, std::size_t>& index) {
    Placement from;
    const auto found = parent != nullptr ? index.find(parent) : index.end();
    if (found != index.end()) from = placed[found->second].at;
    return Placement{node.x * from.scaleX + from.x, node.y * from.scaleY + from.y,
                     node.scaleX * from.scaleX, node.scaleY * from.scaleY};
}

void checkScaleSigns(const std::string& file, int number, const shim::YoxiObjectNode& node,
                     Reporter& report) {
    const struct {
        const char* what;
        double value;
        const char* side;
    } scales[] = {{"scaleX", node.scaleX, "left of x"}, {"scaleY", node.scaleY, "above y"}};
    for (const auto& scale : scales) {
        if (!(scale.value < 0.0)) continue;
        report.warning(file, number,
                       shim::formatText("%s is %g: a negative scale draws the image mirrored, "
                                        "%s, and turns the node's box inside out for the focus "
                                        "search (use a scale above 0)",
                                        scale.what, scale.value, scale.side));
    }
}

// The box of a node in stage units: its image's, or for a node without an
// image the 200 x 40 box the focus search gives it. Nodes with children
// but no image of their own are containers and have no box.
void checkOnStage(const std::string& file, const PlacedNode& node, const Stage& stage,
                  Reporter& report) {
    if (stage.width <= 0 || stage.height <= 0) return;
    if (!(node.at.scaleX > 0.0) || !(node.at.scaleY > 0.0)) return;  // reported at the scale
    double width = 200.0, height = 40.0;
    if (node.hasImage) {
        if (!node.image.known) return;
        width = node.image.width;
        height = node.image.height;
    } else if (node.hasChildren) {
        return;
    }
    const double x0 = node.at.x, y0 = node.at.y;
    const double x1 = x0 + width * node.at.scaleX, y1 = y0 + height * node.at.scaleY;
    if (x1 > 0.0 && y1 > 0.0 && x0 < stage.width && y0 < stage.height) return;
    report.warning(
        file, node.line,
        shim::formatText("%s lies wholly outside the %dx%d stage (its box runs from "
                         "%g,%g to %g,%g): it is never seen",
                         node.name.empty() ? "the node" : ("node '" + node.name + "'").c_str(),
                         static_cast<int>(stage.width), static_cast<int>(stage.height), x0, y0, x1,
                         y1));
}

void checkBundle(const std::string& gameDirectory, const std::string& file, const Stage& stage,
                 ImageChecker& images, Reporter& report) {
    std::string bytes;
    if (!readFileBytes(joinPath(gameDirectory, file), bytes)) return;  // reported at the row
    const std::size_t mark = report.size();
    if (!checkTextFile(file, bytes, "lines", report)) return;

    shim::NodeRef root = shim::makeObjectNode();
    root->name = u"root";
    shim::SceneBundleLoader loader(root);
    std::unordered_map<const shim::YoxiObjectNode*, int> lineOfNode;
    std::vector<PlacedNode> placed;
    std::unordered_map<const shim::YoxiObjectNode*, std::size_t> placedIndex;
    std::unordered_map<std::string, NamedNode> nodeByName;  // first node of each name
    std::vector<NavigationLine> navigation;
    std::int32_t previousDepth = -1;
    int number = 0;
    shim::forEachLine(bytes, [&](std::string_view line) {
        ++number;
        const bool node =
            line.size() >= 1 && line[0] == 'N' && (line.size() == 1 || line[1] == '\t');
        const bool links =
            line.size() >= 1 && line[0] == 'V' && (line.size() == 1 || line[1] == '\t');
        const bool label =
            line.size() >= 1 && line[0] == 'T' && (line.size() == 1 || line[1] == '\t');
        if (label) {
            loader.addLine(line);
            checkTextLine(file, number, line, *root, report);
            return;
        }
        if (!node && !links) {
            if (!line.empty() && line[0] != '#') {
                std::string_view kind[1];
                shim::splitTabFields(line, kind, 1);
                report.warning(
                    file, number,
                    kind[0].empty()
                        ? std::string("line starts with a TAB: it is ignored")
                        : shim::formatText("line is ignored: its kind '%s' is not N, V or T "
                                           "(start comments with #)",
                                           text(kind[0].substr(0, 40)).c_str()));
            }
            loader.addLine(line);
            return;
        }
        if (links) {
            loader.addLine(line);
            const std::size_t present = fieldCount(line);
            if (present < 6) {
                report.error(
                    file, number,
                    shim::formatText("navigation line has %zu fields, expected 6: V, control, "
                                     "up, down, left, right",
                                     present));
            } else if (present > 6) {
                report.warning(
                    file, number,
                    shim::formatText("navigation line has %zu fields, expected 6: the ones "
                                     "after the right link are ignored",
                                     present));
            }
            std::string_view fields[6];
            shim::splitTabFields(line, fields, 6);
            NavigationLine nav{number, text(fields[1]), false, {}};
            nav.targetFound = root->findChild(shim::utf8ToUtf16(nav.target)) != nullptr;
            for (int i = 0; i < 4; ++i) nav.links[i] = text(fields[2 + i]);
            navigation.push_back(std::move(nav));
            return;
        }
        checkNodeLine(file, number, line, report);
        loader.addLine(line);
        shim::YoxiObjectNode* added = loader.lastNode();
        if (added == nullptr) return;
        lineOfNode[added] = number;
        std::string_view fields[11];
        shim::splitTabFields(line, fields, 11);
        const std::int32_t depth = std::max<std::int32_t>(0, shim::parseCInt32(fields[1]));
        const auto parent = added->parent.lock();
        const bool onStage = parent == root;
        if (depth > 0 && onStage) {
            report.error(
                file, number,
                previousDepth < 0
                    ? shim::formatText("depth %d on the first node line: the node becomes a "
                                       "control on the stage",
                                       static_cast<int>(depth))
                    : shim::formatText("depth %d after depth %d skips a level: the node becomes "
                                       "a control on the stage",
                                       static_cast<int>(depth), static_cast<int>(previousDepth)));
        }
        previousDepth = depth;
        const std::string name = shim::utf16ToUtf8(added->name);
        if (!name.empty() && parent) {
            for (const auto& sibling : parent->children) {
                if (sibling.get() == added) break;
                if (sibling->name == added->name) {
                    const auto first = lineOfNode.find(sibling.get());
                    report.warning(
                        file, number,
                        shim::formatText("a sibling named '%s' comes first (line %d): the game "
                                         "and the navigation find only that one",
                                         name.c_str(),
                                         first == lineOfNode.end() ? 0 : first->second));
                    break;
                }
            }
            nodeByName.emplace(name, NamedNode{number, onStage});
        }
        if (name.find('.') != std::string::npos) {
            report.error(file, number,
                         shim::formatText("node name '%s' holds a dot: value paths split names "
                                          "at dots, so the game's path '%s' looks for '%s' "
                                          "inside '%s' and never reaches this node",
                                          name.c_str(), name.c_str(),
                                          name.substr(name.rfind('.') + 1).c_str(),
                                          name.substr(0, name.rfind('.')).c_str()));
        }
        checkScaleSigns(file, number, *added, report);
        PlacedNode here{number, name,  placeOnStage(*added, parent.get(), placed, placedIndex),
                        {},     false, false};
        if (fields[5] != "-" && !fields[5].empty()) {
            here.hasImage = true;
            here.image = images.check(file, number, text(fields[5]), shim::parseCInt32(fields[6]));
        }
        if (parent && parent != root) placed[placedIndex[parent.get()]].hasChildren = true;
        placedIndex[added] = placed.size();
        placed.push_back(std::move(here));
    });
    if (loader.nodeCount() == 0) report.warning(file, 0, "no node lines: the scene is empty");
    for (const PlacedNode& node : placed) checkOnStage(file, node, stage, report);

    static const char* const kLinkNames[4] = {"up", "down", "left", "right"};
    for (const NavigationLine& nav : navigation) {
        if (!nav.targetFound) {
            const auto found = nodeByName.find(nav.target);
            if (found == nodeByName.end()) {
                report.error(
                    file, nav.line,
                    shim::formatText("navigation line names no node '%s'", nav.target.c_str()));
            } else if (!found->second.onStage) {
                report.error(
                    file, nav.line,
                    shim::formatText("navigation line names '%s', a nested node (line %d): only "
                                     "depth-0 controls take links",
                                     nav.target.c_str(), found->second.line));
            } else {
                report.error(
                    file, nav.line,
                    shim::formatText("navigation line comes before the node line of '%s' (line "
                                     "%d) and has no effect: put navigation lines at the end",
                                     nav.target.c_str(), found->second.line));
            }
        }
        for (int i = 0; i < 4; ++i) {
            const std::string& link = nav.links[i];
            if (link == "-" || link.empty()) continue;
            if (nav.targetFound && link == nav.target) {
                report.warning(file, nav.line,
                               shim::formatText("the %s link of '%s' names the node itself: that "
                                                "arrow key keeps the focus where it is",
                                                kLinkNames[i], link.c_str()));
                continue;
            }
            if (root->findChild(shim::utf8ToUtf16(link)) != nullptr) continue;
            const auto found = nodeByName.find(link);
            report.warning(
                file, nav.line,
                found == nodeByName.end()
                    ? shim::formatText("%s link '%s' names no control: the nearest control "
                                       "in that direction is used",
                                       kLinkNames[i], link.c_str())
                    : shim::formatText("%s link '%s' names a nested node (line %d): links "
                                       "move only between depth-0 controls",
                                       kLinkNames[i], link.c_str(), found->second.line));
        }
    }
    shim::releaseTree(root);
    report.sortFrom(mark);
}

// The scenes of the bundle files under uiassets/scenes/ ("A" for A.scene,
// "sub/B" for sub/B.scene), sorted. Links to folders are not followed.
std::vector<std::string> bundleScenes(const std::string& gameDirectory) {
    namespace fs = std::filesystem;
    constexpr std::size_t kMaxEntries = 200000;
    std::vector<std::string> scenes;
    std::error_code error;
    const fs::path folder = fs::path(joinPath(gameDirectory, "uiassets/scenes"));
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    std::size_t entries = 0;
    for (; !error && it != fs::recursive_directory_iterator() && ++entries <= kMaxEntries;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code statError;
        if (name.size() <= 6 || name.compare(name.size() - 6, 6, ".scene") != 0 ||
            !it->is_regular_file(statError))
            continue;
        const std::string relative = it->path().lexically_relative(folder).generic_string();
        scenes.push_back(relative.substr(0, relative.size() - 6));
    }
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

}  // namespace

std::vector<Finding> checkGame(const CheckOptions& options) {
    std::vector<Finding> findings;
    Reporter report(findings);
    const GameMovies movies = findGameMovies(options.gameDirectory);
    const RegistryCheck registry = checkRegistry(options.gameDirectory, movies, report);
    ImageChecker images(options.gameDirectory, report);
    std::unordered_map<std::string, bool> checkedScene;
    std::unordered_map<std::string, bool> checkedBundles;  // relative paths
    for (const RegistryRow& row : registry.rows) {
        const std::string& scene = row.record.name;
        if (scene.empty() || !checkedScene.emplace(scene, true).second) continue;
        bool wanted = options.scenes.empty();
        for (const std::string& s : options.scenes) wanted = wanted || s == scene;
        if (!wanted) continue;
        const std::string bundle = shim::sceneBundlePath(scene);
        if (const char* refusal = shim::gamePathRefusal(bundle)) {
            report.error(kRegistryFile, row.line,
                         shim::formatText("scene name '%s' makes the bundle path %s, which is "
                                          "refused (%s): nothing outside the game directory is "
                                          "read",
                                          scene.c_str(), bundle.c_str(), refusal));
            continue;
        }
        std::string actual = bundle;
        if (!isRegularFile(joinPath(options.gameDirectory, bundle))) {
            actual = matchIgnoringCase(options.gameDirectory, bundle);
            if (actual.empty() || !isRegularFile(joinPath(options.gameDirectory, actual))) {
                const bool spaced = scene.front() == ' ' || scene.back() == ' ';
                report.error(kRegistryFile, row.line,
                             shim::formatText("bundle %s not found%s", bundle.c_str(),
                                              spaced ? " (the scene name begins or ends with a "
                                                       "space, which is part of the name)"
                                                     : ""));
                continue;
            }
            report.warning(kRegistryFile, row.line,
                           shim::formatText("bundle %s is found only as %s (the case differs): "
                                            "Windows and Wine open it, other systems do not",
                                            bundle.c_str(), actual.c_str()));
        }
        checkedBundles.emplace(actual, true);
        checkBundle(options.gameDirectory, actual, Stage{row.record.width, row.record.height},
                    images, report);
    }
    for (const std::string& s : options.scenes) {
        if (!checkedScene.count(s))
            report.error(kRegistryFile, 0,
                         shim::formatText("no registry row names scene '%s'", s.c_str()));
    }
    if (images.decodedBytes() > shim::kImageBudgetBytes) {
        report.warning(
            kRegistryFile, 0,
            shim::formatText("the scenes' images take %llu MiB decoded, beyond the "
                             "%llu MiB the library decodes in one process: images "
                             "drawn after that are refused",
                             static_cast<unsigned long long>(images.decodedBytes() >> 20),
                             static_cast<unsigned long long>(shim::kImageBudgetBytes >> 20)));
    }
    if (!options.scenes.empty() || !registry.read) return findings;

    std::unordered_map<std::string, bool> named;
    for (const RegistryRow& row : registry.rows) named.emplace(row.record.name, true);
    for (const std::string& scene : bundleScenes(options.gameDirectory)) {
        if (named.count(scene) || checkedBundles.count(shim::sceneBundlePath(scene))) continue;
        report.warning(shim::sceneBundlePath(scene), 0,
                       shim::formatText("no registry row names scene '%s', so the library "
                                        "never loads this bundle",
                                        scene.c_str()));
    }
    for (const MovieFile& movie : movies.movies) {
        bool matched = false;
        for (const RegistryRow& row : registry.rows)
            matched =
                matched || (row.record.movieSize == movie.size && row.record.crc == movie.crc);
        if (matched) continue;
        report.warning(
            movie.path, 0,
            shim::formatText("no registry row matches this movie (size %u, CRC-32 "
                             "%08X): the game plays it as an empty scene (make its "
                             "row with yoxi_scene_row or yoxi_import)",
                             static_cast<unsigned>(movie.size), static_cast<unsigned>(movie.crc)));
    }
    return findings;
}

}  // namespace authoring
