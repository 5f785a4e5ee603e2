/*
 * Checks the scene registry, the scene bundles and their images in a game directory, and gives the
 * findings as a list, as text lines or as JSON. checkGame reads the registry first, then checks
 * the bundle of each wanted scene name once. Bundle lines are examined as raw text and also fed to
 * the library's own loader, so the findings about nesting and names follow the tree that the
 * loader builds. All checks add to one list through a shared Reporter, and one ImageChecker serves
 * all scenes so that an image used twice is checked once. Line numbers start at 1, and 0 marks a
 * finding about a whole file.
 */
#include "scene_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "file_bytes.h"
#include "movie_identity.h"
#include "number_text.h"
#include "object_node.h"
#include "png_check.h"
#include "scene_bundle.h"
#include "scene_images.h"
#include "scene_registry.h"
#include "text_format.h"
#include "text_lines.h"
#include "tree_release.h"
#include "utf.h"

namespace authoring {
namespace {

// A view into a line has no terminating null, so it is copied to a string before c_str() can pass
// it to a %s format.
std::string text(std::string_view view) { return std::string(view.data(), view.size()); }

// For an empty directory or "." the relative path is returned as it is, which keeps the file names
// in the findings short. A directory that already ends in a slash of either kind gets no second
// one.
std::string joinPath(const std::string& directory, const std::string& relative) {
    if (directory.empty() || directory == ".") return relative;
    if (directory.back() == '/' || directory.back() == '\\') return directory + relative;
    return directory + "/" + relative;
}

// stat follows symbolic links, so a link to a regular file passes as well.
bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The whole field is a number of the kind the format asks for (the library
// reads any text, stopping at the first character that does not fit).
bool isInteger(std::string_view field) {
    // One leading sign is skipped. An empty field and a sign alone both leave no digits and are
    // refused by the next test.
    std::size_t i = (!field.empty() && (field[0] == '-' || field[0] == '+')) ? 1 : 0;
    if (i == field.size()) return false;
    for (; i < field.size(); ++i)
        if (!isDigit(field[i])) return false;
    return true;
}

// The signs are tested here because isInteger accepts them.
bool isUnsignedDecimal(std::string_view field) {
    return !field.empty() && field[0] != '-' && field[0] != '+' && isInteger(field);
}

// The 0x prefix is dropped only when something follows it, so "0x" alone fails on its 'x'. The
// limit of 8 digits applies after the prefix: "0x1234ABCD" passes, and any accepted value fits in
// 32 bits.
bool isHex32(std::string_view field) {
    if (field.size() > 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X'))
        field.remove_prefix(2);
    if (field.empty() || field.size() > 8) return false;
    for (const char c : field) {
        if (!isDigit(c) && !((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// Reads an optional sign, digits with an optional point, and an optional exponent, then requires
// that the field is used up. "5.", ".5" and "-1.5e3" pass; "." has no digit and "1e" has no
// exponent digits, so both are refused, as are words such as "inf" and numbers with blanks around
// them.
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

// Counts separators plus one, so empty fields count too: two TABs in a row between two words make
// 3 fields, and an empty line has 1.
std::size_t fieldCount(std::string_view line) {
    std::size_t count = 1;
    for (const char c : line) count += c == '\t';
    return count;
}

// Collects findings in the order they are reported. It keeps only a reference to the list, which
// must outlive it.
class Reporter {
public:
    explicit Reporter(std::vector<Finding>& out) : out_(out) {}
    void add(const std::string& file, int line, Severity severity, std::string message) {
        out_.push_back(Finding{file, line, severity, std::move(message)});
    }
    void error(const std::string& file, int line, std::string message) {
        add(file, line, Severity::Error, std::move(message));
    }
    void warning(const std::string& file, int line, std::string message) {
        add(file, line, Severity::Warning, std::move(message));
    }

private:
    std::vector<Finding>& out_;
};

// What holds for any text file of the format: the byte-order mark and line
// ends made of a CR alone.
void checkTextFile(const std::string& file, std::string_view bytes, Reporter& report) {
    if (shim::startsWithByteOrderMark(bytes))
        report.warning(file, 1, "the file starts with a UTF-8 byte-order mark (skipped)");
    // Counted inside the callback, once per line delivered, so the first line is 1. The registry
    // and bundle checks number their lines in the same way, which keeps all findings of a file
    // consistent.
    int number = 0;
    shim::forEachLine(bytes, [&](std::string_view line) {
        ++number;
        if (line.find('\r') != std::string_view::npos)
            report.error(file, number,
                         "carriage return without a line feed (a CR-only line end): the text "
                         "after it belongs to this line");
    });
}

// A parsed row together with its line, so that a missing bundle can later be reported where the
// scene is registered.
struct RegistryRow {
    int line = 0;
    shim::SceneRecord record;
};

const char* const kRegistryFields = "name, size, CRC-32, width, height, frame rate, doc";

// Checks the text of the numeric columns against a strict form and shows in the message the value
// the library's parser takes from it. Columns the row does not have are skipped, since the caller
// reports a row that is too short.
void checkRowNumbers(const std::string& file, int number, const std::string_view* fields,
                     std::size_t present, Reporter& report) {
    struct Numeric {
        std::size_t index;
        const char* what;
        bool (*valid)(std::string_view);
        const char* kind;
    };
    // The index counts fields from 0, the scene name being field 0. The movie size may have no
    // sign, while the stage sides may: a negative side passes here and is caught by the range
    // check in checkRegistry.
    static const Numeric kNumeric[] = {
        {1, "movie size", isUnsignedDecimal, "decimal number"},
        {2, "CRC-32", isHex32, "hexadecimal number of up to 8 digits"},
        {3, "stage width", isInteger, "whole number"},
        {4, "stage height", isInteger, "whole number"},
        {5, "frame rate", isReal, "number"},
    };
    for (const Numeric& n : kNumeric) {
        if (n.index >= present || n.valid(fields[n.index])) continue;
        // The inner formatText results are temporaries whose c_str() stays valid until this whole
        // statement ends, which covers the outer call. The CRC-32 is shown as 8 hexadecimal
        // digits, the other columns as plain numbers.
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

// Returns every scene row, including those with findings, so that a bad number in a row does not
// keep its bundle from being checked. An unreadable registry gives no rows at all.
std::vector<RegistryRow> checkRegistry(const std::string& gameDirectory, Reporter& report) {
    const std::string file = joinPath(gameDirectory, "uiassets/scenes.tsv");
    std::string bytes;
    if (!readFileBytes(file, bytes)) {
        report.error(file, 0, "not found: give the game directory (the one holding uiassets/)");
        return {};
    }
    checkTextFile(file, bytes, report);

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
        // Six fields are enough to pass: the last one, doc, may be missing without a finding.
        if (present < 6) {
            report.error(file, number,
                         shim::formatText("registry row has %zu field%s, expected 7: %s", present,
                                          present == 1 ? "" : "s", kRegistryFields));
        }
        checkRowNumbers(file, number, fields, present, report);
        // Looks for the first character that is not a space. For a name such as "  #menu" that is
        // position 2 and a '#', which hints at a comment that was indented by mistake.
        const std::size_t hash = record.name.find_first_not_of(' ');
        if (hash != std::string::npos && hash > 0 && record.name[hash] == '#') {
            report.warning(file, number,
                           "the line starts with spaces before '#': it is a scene row, not a "
                           "comment (comments start with # in the first column)");
        }
        // Empty names stay out of lineOfName, so several unnamed rows are not reported as
        // duplicates of each other.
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
        // The key is made of the parsed numbers, not their text, so rows that spell the same size
        // and CRC-32 differently still clash.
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
        // The count is tested first so that a row without these columns is not reported a second
        // time for sides it never gave.
        if (present >= 5 && (record.width <= 0 || record.height <= 0)) {
            report.error(
                file, number,
                shim::formatText("stage size %dx%d: both sides must be above 0",
                                 static_cast<int>(record.width), static_cast<int>(record.height)));
        }
        // Written as "not above 0" so that a NaN, for which every comparison is false, is caught
        // as well.
        if (present >= 6 && !(record.frameRate > 0.0f)) {
            report.error(file, number, "frame rate must be above 0");
        }
        // A movie of the game under the example layout: compare its identity.
        const std::string movie = joinPath(gameDirectory, "movies/" + record.name + ".swf");
        // A movie that is not at this place gives no finding; the comparison is made only when the
        // file exists and can be read.
        std::string movieBytes;
        if (!record.name.empty() && isRegularFile(movie) && readFileBytes(movie, movieBytes)) {
            const auto size = static_cast<std::uint32_t>(movieBytes.size());
            const std::uint32_t crc = shim::movieCrc32(movieBytes.data(), size);
            if (size != record.movieSize || crc != record.crc) {
                report.error(
                    file, number,
                    shim::formatText("movies/%s.swf has size %u and CRC-32 %08X, the row says %u "
                                     "and %08X: the row never matches it (make rows with "
                                     "yoxi_scene_row)",
                                     record.name.c_str(), static_cast<unsigned>(size),
                                     static_cast<unsigned>(crc),
                                     static_cast<unsigned>(record.movieSize),
                                     static_cast<unsigned>(record.crc)));
            }
        }
        rows.push_back(RegistryRow{number, record});
    });
    if (rows.empty()) report.warning(file, 0, "no scene rows");
    return rows;
}

// Image checks, each file once per run (the first line that names it gets
// the findings).
class ImageChecker {
public:
    // The Reporter is kept by reference and must outlive the checker; the directory is the
    // checker's own copy.
    ImageChecker(std::string gameDirectory, Reporter& report)
        : gameDirectory_(std::move(gameDirectory)), report_(report) {}

    // The ending decides how the name is read: ".png", in lower case only, means a single file,
    // and anything else a directory with frames 1.png, 2.png and so on. `frames` plays no part for
    // a single file.
    void check(const std::string& file, int number, const std::string& image, std::int32_t frames) {
        const std::string path = joinPath(gameDirectory_, image);
        if (image.size() >= 4 && image.compare(image.size() - 4, 4, ".png") == 0) {
            if (!isRegularFile(path)) {
                report_.error(file, number,
                              shim::formatText("image '%s' not found", image.c_str()));
                return;
            }
            checkPng(file, number, image, path);
            return;
        }
        if (!isDirectory(path)) {
            report_.error(
                file, number,
                isRegularFile(path)
                    ? shim::formatText("image '%s' is a file but does not end in \".png\": it is "
                                       "read as a frame directory and nothing is drawn",
                                       image.c_str())
                    : shim::formatText("frame directory '%s' not found", image.c_str()));
            return;
        }
        // The count is held between 1 and the library's probe limit: a count of 0 or less still
        // looks for 1.png, and a huge one cannot make the loop run on without end.
        const std::int32_t wanted =
            frames < 1 ? 1 : (frames > shim::kMaxProbedFrames ? shim::kMaxProbedFrames : frames);
        // Only the first five missing names are listed, while missingCount goes on counting. With
        // a count of 8 and only 1.png present, 7 are missing: the message lists 2.png to 6.png
        // followed by "...".
        std::string missing;
        int missingCount = 0;
        for (std::int32_t n = 1; n <= wanted; ++n) {
            const std::string frame = image + "/" + std::to_string(n) + ".png";
            if (isRegularFile(joinPath(gameDirectory_, frame))) {
                checkPng(file, number, frame, joinPath(gameDirectory_, frame));
            } else if (++missingCount <= 5) {
                missing += (missing.empty() ? "" : ", ") + std::to_string(n) + ".png";
            }
        }
        // With no frame at all there is nothing to show, which is an error; a partly filled
        // directory is only a warning.
        if (missingCount == wanted) {
            report_.error(file, number,
                          shim::formatText("frame directory '%s' holds none of the frames 1 to %d",
                                           image.c_str(), static_cast<int>(wanted)));
        } else if (missingCount > 0) {
            report_.warning(
                file, number,
                shim::formatText("frame count %d is larger than the frames in '%s' (missing: "
                                 "%s%s)",
                                 static_cast<int>(frames), image.c_str(), missing.c_str(),
                                 missingCount > 5 ? ", ..." : ""));
        }
    }

private:
    void checkPng(const std::string& file, int number, const std::string& image,
                  const std::string& path) {
        // emplace returns false for a path seen before, so the file is not read again. The key is
        // the path's text, which means that two spellings of one file count as two files.
        if (!checked_.emplace(path, true).second) return;
        for (const std::string& problem : pngProblems(path))
            report_.error(file, number, "image '" + image + "' " + problem);
    }

    std::string gameDirectory_;
    Reporter& report_;
    std::unordered_map<std::string, bool> checked_;
};

// What the navigation check needs in order to explain a failed lookup: where the name first
// appears and whether it is a control on the stage or a nested node.
struct NamedNode {
    int line;
    bool onStage;  // a direct child of the root
};

// A navigation line set aside until the whole bundle is read. targetFound is the exception: it
// records whether the control existed when the line was reached, because a later node line does
// not make the line take effect.
struct NavigationLine {
    int line;
    std::string target;
    bool targetFound;
    std::string links[4];
};

// Looks only at the text of the line: the number of fields and the form of each number. Nesting,
// names and images need the tree and are checked in checkBundle once the loader has taken the
// line.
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
    // Fields 2 to 5 are left out: two of them are placeholders, and the name and image are text.
    static const Numeric kNumeric[] = {{1, "depth", true},   {6, "frame count", true},
                                       {7, "x", false},      {8, "y", false},
                                       {9, "scaleX", false}, {10, "scaleY", false}};
    for (const Numeric& n : kNumeric) {
        if (n.index >= present) continue;
        const std::string_view field = fields[n.index];
        const bool scale = n.index >= 9;
        // A well-formed number can still be a problem, but only for the two scales: 0 is an
        // ordinary x or y, while a scale of 0 hides the node.
        if (n.integer ? isInteger(field) : isReal(field)) {
            if (scale && shim::parseCDouble(field) == 0.0)
                report.warning(file, number,
                               shim::formatText("%s is 0: the node is invisible", n.what));
            continue;
        }
        // A scale that cannot be read may also come out as 0. A scaleX of "abc" is therefore
        // reported both as not a number and as making the node invisible.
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
    // These tests use the parsed value, so they also apply to fields already reported as
    // malformed: a depth of "-2x" gets both findings.
    if (1 < present && shim::parseCInt32(fields[1]) < 0)
        report.error(file, number, "depth below 0 (read as 0)");
    if (6 < present && shim::parseCInt32(fields[6]) < 0)
        report.error(file, number, "frame count below 0");
}

// A text line: a TAB after the path, and a path whose every step names a
// node read before the line (each step the first child of that name, as the
// loader and the game look it up).
void checkTextLine(const std::string& file, int number, std::string_view line,
                   const shim::YoxiObjectNode& root, Reporter& report) {
    // Drops the kind letter and its TAB. A line holding only "T" gives an empty view here, which
    // then counts as having no TAB.
    const std::string_view afterKind = line.size() > 2 ? line.substr(2) : std::string_view();
    const std::size_t tab = afterKind.find('\t');
    if (tab == std::string_view::npos) {
        report.error(file, number,
                     "text line has no TAB between the node path and the text: it is ignored");
        return;
    }
    const std::string_view path = afterKind.substr(0, tab);
    // Empty until the first step is found: the first step is looked up under the root, and each
    // later one under the node found before it. "menu.play" thus looks for "menu" on the stage and
    // then for "play" among its children.
    shim::NodeRef at;
    std::string_view rest = path;
    while (true) {
        const std::size_t dot = rest.find('.');
        // Without a further dot, substr takes all that is left, which is the last step of the
        // path.
        const std::string_view step = rest.substr(0, dot);
        at = at ? at->findChild(shim::utf8ToUtf16(step.data(), step.size()))
                : root.findChild(shim::utf8ToUtf16(step.data(), step.size()));
        // The loop must end at the first step that is not found: with `at` empty, the next step
        // would be searched from the root again and could match an unrelated node.
        if (!at || dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    if (!at) {
        // The path is cut to 80 bytes so that a stray long line does not fill the message.
        report.error(file, number,
                     shim::formatText("text line names no node '%s' (node lines before it, names "
                                      "joined by '.'): it is ignored",
                                      text(path.substr(0, 80)).c_str()));
    }
}

// Reads one bundle in a single pass that checks each line and hands it to the loader, then goes
// over the navigation lines with the finished tree. Every line goes to the loader in file order,
// ignored ones included, and the checks on text lines and navigation targets use the tree as it
// stands at that point.
void checkBundle(const std::string& gameDirectory, const std::string& scene, ImageChecker& images,
                 Reporter& report) {
    const std::string file = joinPath(gameDirectory, shim::sceneBundlePath(scene));
    std::string bytes;
    if (!readFileBytes(file, bytes)) return;  // reported at the registry row
    checkTextFile(file, bytes, report);

    shim::NodeRef root = shim::makeObjectNode();
    root->name = u"root";
    shim::SceneBundleLoader loader(root);
    // The raw pointers stay usable as keys because the tree is held through `root` until the end
    // of the function.
    std::unordered_map<const shim::YoxiObjectNode*, int> lineOfNode;
    std::unordered_map<std::string, NamedNode> nodeByName;  // first node of each name
    std::vector<NavigationLine> navigation;
    // -1 means that no node line has been read yet, which selects the message for a first node
    // that is already nested.
    std::int32_t previousDepth = -1;
    int number = 0;
    shim::forEachLine(bytes, [&](std::string_view line) {
        ++number;
        // The letter counts as a kind only when it is the whole first field: "N" alone or "N"
        // followed by a TAB is a node line, while "Name" is an unknown kind.
        const bool node =
            line.size() >= 1 && line[0] == 'N' && (line.size() == 1 || line[1] == '\t');
        const bool links =
            line.size() >= 1 && line[0] == 'V' && (line.size() == 1 || line[1] == '\t');
        const bool label =
            line.size() >= 1 && line[0] == 'T' && (line.size() == 1 || line[1] == '\t');
        // The path is checked before the loader takes the line, against the nodes read so far; a
        // node defined further down does not count.
        if (label) {
            checkTextLine(file, number, line, *root, report);
            loader.addLine(line);
            return;
        }
        // Empty lines and comments pass without a finding; any other unknown kind gets a warning,
        // since a mistyped letter would otherwise drop the line unnoticed.
        if (!node && !links) {
            if (!line.empty() && line[0] != '#') {
                std::string_view kind[1];
                shim::splitTabFields(line, kind, 1);
                report.warning(
                    file, number,
                    kind[0].empty()
                        ? std::string("line starts with a TAB: it is ignored")
                        : shim::formatText("line is ignored: its kind '%s' is neither N, V nor T "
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
            // Looked up now and not after the pass, because the answer would change once a later
            // node line adds the control.
            nav.targetFound = root->findChild(shim::utf8ToUtf16(nav.target)) != nullptr;
            for (int i = 0; i < 4; ++i) nav.links[i] = text(fields[2 + i]);
            navigation.push_back(std::move(nav));
            return;
        }
        checkNodeLine(file, number, line, report);
        loader.addLine(line);
        // Everything below describes the node that this line produced, so it has to come after
        // addLine.
        shim::YoxiObjectNode* added = loader.lastNode();
        if (added == nullptr) return;
        lineOfNode[added] = number;
        std::string_view fields[11];
        shim::splitTabFields(line, fields, 11);
        // A negative depth is taken as 0, matching the reading that checkNodeLine reports.
        const std::int32_t depth = std::max<std::int32_t>(0, shim::parseCInt32(fields[1]));
        const auto parent = added->parent.lock();
        const bool onStage = parent == root;
        // A node that asks for a depth above 0 but hangs directly under the root did not get the
        // parent its depth calls for. Depth 2 right after depth 0 is such a case, as there is no
        // node at depth 1 to hold it.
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
            // Stops at the new node itself, so only siblings that come earlier are compared, and
            // the first match is the one that lookups by name return.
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
            // Names are gathered from all depths and the first node keeps its entry. This map
            // serves only to word the messages; whether a link works is decided by
            // root->findChild.
            nodeByName.emplace(name, NamedNode{number, onStage});
        }
        // A "-" or an empty field means that the node has no image of its own.
        if (fields[5] != "-" && !fields[5].empty())
            images.check(file, number, text(fields[5]), shim::parseCInt32(fields[6]));
    });
    if (loader.nodeCount() == 0) report.warning(file, 0, "no node lines: the scene is empty");

    static const char* const kLinkNames[4] = {"up", "down", "left", "right"};
    // Runs after the pass because a link may name a control whose node line comes after the
    // navigation line.
    for (const NavigationLine& nav : navigation) {
        // Three causes are told apart: the name is nowhere in the bundle, it belongs to a nested
        // node, or it is a control on the stage. In the last case the control was absent when the
        // line was read, so its node line must come later.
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
        // Unlike the target, the four links are looked up in the finished tree. A link that leads
        // nowhere is only a warning, because the nearest control in that direction takes its
        // place.
        for (int i = 0; i < 4; ++i) {
            const std::string& link = nav.links[i];
            if (link == "-" || link.empty()) continue;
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
    // The tree is released only here, since the link checks above still search it.
    shim::releaseTree(root);
}

std::string jsonString(const std::string& value) {
    std::string out = "\"";
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += shim::formatText("\\u%04x", u);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

// The registry comes first because its rows say which bundles exist. The Reporter and the
// ImageChecker are shared by all scenes, so the findings form one list in the order of the checks.
std::vector<Finding> checkGame(const CheckOptions& options) {
    std::vector<Finding> findings;
    Reporter report(findings);
    const std::vector<RegistryRow> rows = checkRegistry(options.gameDirectory, report);
    const std::string registryFile = joinPath(options.gameDirectory, "uiassets/scenes.tsv");
    ImageChecker images(options.gameDirectory, report);
    // Holds every scene name in the registry, including those that the options leave out. The last
    // loop relies on this to find requested names that have no row.
    std::unordered_map<std::string, bool> checkedScene;
    for (const RegistryRow& row : rows) {
        const std::string& scene = row.record.name;
        // The name is entered before the filter below is applied; entering only the wanted scenes
        // would serve the first use but lose the full list of names. Rows that repeat a name are
        // skipped here, so a bundle is checked once.
        if (scene.empty() || !checkedScene.emplace(scene, true).second) continue;
        // An empty list in the options selects all scenes.
        bool wanted = options.scenes.empty();
        for (const std::string& s : options.scenes) wanted = wanted || s == scene;
        if (!wanted) continue;
        const std::string bundle = shim::sceneBundlePath(scene);
        // Reported at the first row that names the scene, as the bundle itself has no line to
        // point to.
        if (!isRegularFile(joinPath(options.gameDirectory, bundle))) {
            report.error(registryFile, row.line,
                         shim::formatText("bundle %s not found", bundle.c_str()));
            continue;
        }
        checkBundle(options.gameDirectory, scene, images, report);
    }
    // A requested scene that the registry lacks would otherwise give no finding and look like a
    // successful check.
    for (const std::string& s : options.scenes) {
        if (!checkedScene.count(s))
            report.error(registryFile, 0,
                         shim::formatText("no registry row names scene '%s'", s.c_str()));
    }
    return findings;
}

// Uses the form file:line: severity: message, as in "uiassets/scenes.tsv:3: error: frame rate must
// be above 0". The line part is left out when it is 0.
std::string formatFinding(const Finding& finding) {
    const char* severity = finding.severity == Severity::Error ? "error" : "warning";
    if (finding.line <= 0) return finding.file + ": " + severity + ": " + finding.message;
    return finding.file + ":" + std::to_string(finding.line) + ": " + severity + ": " +
           finding.message;
}

std::string findingsJson(const std::vector<Finding>& findings) {
    int errors = 0;
    // Each comparison adds 1 or 0. The warnings are the remainder, so 5 findings with 2 errors
    // give 3 warnings; a third severity would be counted among them.
    for (const Finding& f : findings) errors += f.severity == Severity::Error;
    std::string out = shim::formatText("{\"errors\":%d,\"warnings\":%d,\"findings\":[", errors,
                                       static_cast<int>(findings.size()) - errors);
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        // The comma goes before every entry but the first, so an empty list gives a valid empty
        // array.
        out += (i == 0 ? "" : ",");
        out += "{\"file\":" + jsonString(f.file) + ",\"line\":" + std::to_string(f.line) +
               ",\"severity\":\"" + (f.severity == Severity::Error ? "error" : "warning") +
               "\",\"message\":" + jsonString(f.message) + "}";
    }
    return out + "]}";
}

}  // namespace authoring
