/*
 * Checks the authored UI data of one game directory and gathers everything wrong with it as
 * findings. checkGame drives the run: the registry's rows, the game-wide method aliases, then the
 * bundle of each wanted scene, and last, in a full run, bundles and movies that no row accounts
 * for. One Reporter takes the findings of all these steps; a step notes its size at the start and
 * sorts from there, so each file's findings stay together. BundleCheck feeds a bundle's lines to
 * the library's own loader and looks names up in the growing tree, so lines must arrive in file
 * order and finish() must come last.
 */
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
#include <variant>

#include "case_match.h"
#include "game_movies.h"
#include "game_path.h"
#include "image_check.h"
#include "method_alias_check.h"
#include "object_node.h"
#include "scene_bundle.h"
#include "scene_data.h"
#include "text_encoding.h"
#include "text_format.h"
#include "text_lines.h"
#include "texture_cache.h"
#include "tree_release.h"
#include "utf.h"

namespace authoring {
namespace {

// An empty or "." directory leaves the path as it is, relative to the working directory. A slash
// of either kind at the end is not doubled: "game" and "game/" both give
// "game/uiassets/scenes.tsv".
std::string joinPath(const std::string& directory, const std::string& relative) {
    if (directory.empty() || directory == ".") return relative;
    if (directory.back() == '/' || directory.back() == '\\') return directory + relative;
    return directory + "/" + relative;
}

// stat follows symbolic links, so a link to a file counts as a file. A failing stat, as for a
// missing path, gives false just as a directory does.
bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string lowerCase(std::string text) {
    // The cast to unsigned char is needed: std::tolower is undefined for negative values, which
    // bytes above 0x7F have where char is signed. It works byte by byte, not on whole UTF-8
    // characters.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What the scene-data reader found wrong with a file's lines, as findings
// of the same severity. The checks after it report what the values the
// library reads then do (a row of three fields has a stage of 0 x 0).
template <class Record>
void reportReaderProblems(const shim::DataDocument<Record>& document, Reporter& report) {
    // Findings keep the file and line the reader gave them. A severity other than Error becomes a
    // warning.
    for (const shim::DataProblem& p : document.problems) {
        report.add(p.file, p.line,
                   p.severity == shim::ProblemSeverity::Error ? Severity::Error : Severity::Warning,
                   p.message);
    }
}

// A file saved as UTF-16 reads as nothing at all: reported, and the file is
// not read further (false). `lines` names what the library would miss.
bool checkEncoding(const std::string& file, std::string_view bytes, const char* lines,
                   Reporter& report) {
    // An empty description means the bytes were not recognised as UTF-16. A byte-order mark of
    // UTF-8 is only worth a warning, and reading goes on.
    const std::string utf16 = utf16Description(bytes);
    if (utf16.empty()) {
        if (shim::startsWithByteOrderMark(bytes))
            report.warning(file, 1, "the file starts with a UTF-8 byte-order mark (skipped)");
        return true;
    }
    report.error(file, 0,
                 shim::formatText("the file is %s, not UTF-8: the library reads it as 8-bit text "
                                  "and finds none of its %s (save it as UTF-8)",
                                  utf16.c_str(), lines));
    return false;
}

// What holds for every line of the format, on the lines as the reader read
// them: no CR alone as a line end, and UTF-8 text (the first line that is
// not is reported).
template <class Record>
void checkLineText(const shim::DataDocument<Record>& document, Reporter& report) {
    // Once set, later lines are still searched for a stray carriage return but no longer for bad
    // bytes, so a file in another encoding gives one such error instead of one per line.
    bool reportedEncoding = false;
    for (const shim::DataEntry<Record>& entry : document.entries) {
        const std::string& line = entry.source;
        if (line.find('\r') != std::string::npos)
            report.error(document.file, entry.line,
                         "carriage return without a line feed (a CR-only line end): the text "
                         "after it belongs to this line");
        const std::size_t bad = reportedEncoding ? std::string::npos : firstNonUtf8Byte(line);
        if (bad == std::string::npos) continue;
        reportedEncoding = true;
        // The offset counts from 0 and the column from 1, so a bad byte at offset 4 is shown as
        // column 5; columns count bytes, not characters. Without the cast a signed char of 0xE9
        // would print as 0xFFFFFFE9.
        report.error(document.file, entry.line,
                     shim::formatText("byte 0x%02X at column %zu is not UTF-8: names and texts "
                                      "are read as UTF-8, so the file seems saved in another "
                                      "encoding (save it as UTF-8)",
                                      static_cast<unsigned char>(line[bad]), bad + 1));
    }
}

// Relative to the game directory; also the file name under which findings about rows appear.
const char* const kRegistryFile = "uiassets/scenes.tsv";

// The movie file named like the scene ("MainMenu.swf" anywhere for the
// scene MainMenu, in any case), or null.
const MovieFile* movieNamedLike(const std::string& scene, const GameMovies& movies) {
    // The whole file name has to match, not just a part of it, and the first such movie in the
    // list wins.
    const std::string wanted = lowerCase(scene + ".swf");
    for (const MovieFile& movie : movies.movies) {
        const std::size_t slash = movie.path.rfind('/');
        // Only the part after the last slash is compared: in "ui/MainMenu.swf" the slash is at 2,
        // so the name starts at 3. A path without a slash is compared from 0.
        if (lowerCase(movie.path.substr(slash == std::string::npos ? 0 : slash + 1)) == wanted)
            return &movie;
    }
    return nullptr;
}

// A row stands for a movie the game hands over: one of the game directory's
// movie files should have its size and CRC-32.
void checkRowMovie(const std::string& file, int number, const shim::SceneRecord& record,
                   const GameMovies& movies, Reporter& report) {
    // Size and CRC-32 alone decide the match; the movie's name and folder play no part, so a
    // renamed movie still satisfies its row.
    for (const MovieFile& movie : movies.movies)
        if (movie.size == record.movieSize && movie.crc == record.crc) return;
    // The name match only shapes the message: it lets the author compare the size and CRC-32 of
    // the likely movie with those in the row.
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

// The line number stays with the record so that later findings about the scene's bundle can point
// back at its row.
struct RegistryRow {
    int line = 0;
    shim::SceneRecord record;
};

// The default value, with `read` false, is what a failed check hands back. checkGame then skips
// its last checks, which would otherwise call each bundle and movie unregistered.
struct RegistryCheck {
    std::vector<RegistryRow> rows;
    bool read = false;  // the file was found and is text the library can read
};

// Looks at each row by itself, against the rows before it and against the movies. The rows come
// back in file order, including those with findings, so their bundles are still checked.
RegistryCheck checkRegistry(const std::string& gameDirectory, const GameMovies& movies,
                            Reporter& report) {
    const std::string file = kRegistryFile;
    std::string bytes;
    if (!shim::readDataFile(joinPath(gameDirectory, file), bytes)) {
        report.error(file, 0,
                     shim::formatText("not found in '%s': give the game directory (the one "
                                      "holding uiassets/)",
                                      gameDirectory.c_str()));
        return {};
    }
    if (!checkEncoding(file, bytes, "rows", report)) return {};
    if (movies.movies.empty()) {
        report.warning(file, 0,
                       "no movie files (.swf) under the game directory: the rows' sizes and "
                       "CRC-32s are not compared with any movie");
    }
    // Taken after the findings about the whole file. Those from the reader, the text check and the
    // row loop come in three separate passes, and sorting from this mark merges them.
    const std::size_t mark = report.size();
    const shim::RegistryDocument document = shim::readRegistryText(bytes, file);
    reportReaderProblems(document, report);
    checkLineText(document, report);

    std::vector<RegistryRow> rows;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> lineOfIdentity;
    std::unordered_map<std::string, int> lineOfName;
    for (const auto& entry : document.entries) {
        const auto* row = std::get_if<shim::SceneRecord>(&entry.record);
        // Entries of other kinds hold no scene record, and there is nothing to check on them here.
        if (row == nullptr) continue;
        const shim::SceneRecord& record = *row;
        const int number = entry.line;
        if (entry.source.find('\t') == std::string::npos &&
            entry.source.find(' ') != std::string::npos) {
            report.error(file, number,
                         "the row holds spaces but no TAB: fields are separated by TAB "
                         "characters (an editor may have turned them into spaces), so the whole "
                         "line is read as a scene name");
        }
        // The position of the first character that is not a space. "  #old" gives 2 and is
        // reported; "#" at 0 and a name made only of spaces are not.
        const std::size_t hash = record.name.find_first_not_of(' ');
        if (hash != std::string::npos && hash > 0 && record.name[hash] == '#') {
            report.warning(file, number,
                           "the line starts with spaces before '#': it is a scene row, not a "
                           "comment (comments start with # in the first column)");
        }
        // Empty names are left out of the duplicate check, so several nameless rows are not
        // reported as clashing.
        if (!record.name.empty()) {
            const auto named = lineOfName.emplace(record.name, number);
            if (!named.second) {
                report.warning(file, number,
                               shim::formatText("scene name '%s' is also registered at line %d",
                                                record.name.c_str(), named.first->second));
            }
        }
        // Size and CRC-32 together form the key; two rows that share only one of them do not
        // clash.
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
        if (record.width <= 0 || record.height <= 0) {
            report.error(
                file, number,
                shim::formatText("stage size %dx%d: both sides must be above 0",
                                 static_cast<int>(record.width), static_cast<int>(record.height)));
        }
        // Written as a negated comparison so that a NaN frame rate is reported too; `<= 0` would
        // let it pass.
        if (!(record.frameRate > 0.0f)) report.error(file, number, "frame rate must be above 0");
        // A row that repeats an identity is skipped, since the first row with the same size and
        // CRC-32 has already been compared and would give the same result. Without movies there is
        // nothing to compare with.
        if (identity.second && !movies.movies.empty())
            checkRowMovie(file, number, record, movies, report);
        rows.push_back(RegistryRow{number, record});
    }
    if (rows.empty()) report.warning(file, 0, "no scene rows");
    report.sortFrom(mark);
    return RegistryCheck{std::move(rows), true};
}

// The stage of a scene, from its registry row.
struct Stage {
    // With either side at 0 or below, checkOnStage does nothing, so a bad size is reported once at
    // the row and not again for each node.
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Where a node lies on the stage, accumulated from its ancestors as the
// library draws it: a parent's scale scales the child's position and scale.
struct Placement {
    // The defaults change nothing: a node placed against them keeps its own position and scale,
    // which is what direct children of the root need.
    double x = 0.0;
    double y = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
};

// What finish() needs to judge a node's box after the last line. One is kept per node added, in
// file order.
struct PlacedNode {
    int line;
    std::string name;
    Placement at;
    PngSize image;  // the image shown at frame 1, when known
    // True as soon as the node line gives an image, even if its size could not be found out;
    // image.known tells the two apart.
    bool hasImage;
    bool hasChildren;
};

Placement placeOnStage(const shim::YoxiObjectNode& node, const shim::YoxiObjectNode* parent,
                       const std::vector<PlacedNode>& placed,
                       const std::unordered_map<const shim::YoxiObjectNode*, std::size_t>& index) {
    // The parent's placement already includes its own ancestors, so one step is enough. With the
    // parent at x 100 and scale 2, a child at x 10 with scale 0.5 lands at 10 * 2 + 100 = 120 with
    // scale 1.
    Placement from;
    // The root has no entry in the index, so its children, like a node without a parent, start
    // from the default placement.
    const auto found = parent != nullptr ? index.find(parent) : index.end();
    if (found != index.end()) from = placed[found->second].at;
    return Placement{node.x * from.scaleX + from.x, node.y * from.scaleY + from.y,
                     node.scaleX * from.scaleX, node.scaleY * from.scaleY};
}

// Looks at the node's own scale, not the accumulated one, so a mirrored parent is reported at its
// own line and not again for each descendant.
void checkScaleSigns(const std::string& file, int number, const shim::YoxiObjectNode& node,
                     Reporter& report) {
    const struct {
        const char* what;
        double value;
        const char* side;
    } scales[] = {{"scaleX", node.scaleX, "left of x"}, {"scaleY", node.scaleY, "above y"}};
    for (const auto& scale : scales) {
        // A scale of 0 passes here because the node-line check has its own warning for it.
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
    // These are accumulated scales, so nodes below a mirrored or zero-scaled ancestor are skipped
    // as well. The box test needs x0 < x1 and y0 < y1, which such scales break.
    if (!(node.at.scaleX > 0.0) || !(node.at.scaleY > 0.0)) return;  // reported at the scale
    double width = 200.0, height = 40.0;
    if (node.hasImage) {
        // Without the image's size there is no box to test. Falling through to 200 x 40 would
        // report positions for a box the node does not have.
        if (!node.image.known) return;
        width = node.image.width;
        height = node.image.height;
    } else if (node.hasChildren) {
        return;
    }
    // A 200-wide box at x -150 ends at 50 with scale 1 and is partly seen; with scale 0.5 it ends
    // at -50 and lies outside.
    const double x0 = node.at.x, y0 = node.at.y;
    const double x1 = x0 + width * node.at.scaleX, y1 = y0 + height * node.at.scaleY;
    // The comparisons are strict, so a box that only touches an edge counts as outside: on a
    // 1280-wide stage, x0 = 1280 is reported and 1279 is not.
    if (x1 > 0.0 && y1 > 0.0 && x0 < stage.width && y0 < stage.height) return;
    report.warning(
        file, node.line,
        shim::formatText("%s lies wholly outside the %dx%d stage (its box runs from "
                         "%g,%g to %g,%g): it is never seen",
                         node.name.empty() ? "the node" : ("node '" + node.name + "'").c_str(),
                         static_cast<int>(stage.width), static_cast<int>(stage.height), x0, y0, x1,
                         y1));
}

// A node a T, S or P line names: its name path from the root, each step the
// first child of that name among the nodes read so far; null when a step
// names none.
shim::NodeRef nodeAtPath(const shim::NodeRef& root, const std::string& path) {
    shim::NodeRef node = root;
    std::size_t start = 0;
    while (node) {
        const std::size_t dot = path.find('.', start);
        // For the last step `dot` is npos, and the huge count makes substr take the rest of the
        // string. "menu.play" gives "menu" from 0 to 4, then "play" from 5. Names in the tree are
        // UTF-16, hence the conversion.
        node = node->findChild(shim::utf8ToUtf16(path.substr(start, dot - start)));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return node;
}

// Lets finish() say why a name is not a usable control: nested, or read too late.
struct NamedNode {
    int line;
    bool onStage;  // a direct child of the root
};

// Navigation lines wait for finish() because their links may name controls further down. Whether
// the target existed is settled when the line is read, so that answer is stored with it.
struct PendingNavigation {
    int line;
    shim::NavigationLine record;
    bool targetFound;
};

// The checks of one bundle, line by line, on the records the scene-data
// reader makes of them. The tree is the one the library's loader builds from
// the same lines, so every name is found as the game finds it.
class BundleCheck {
public:
    // Members are initialised in the order they are declared, so file_ must stay above aliases_,
    // and root_ above loader_. aliases_ gets file_ because the parameter has been moved from by
    // then.
    BundleCheck(std::string file, const Stage& stage, ImageChecker& images, Reporter& report)
        : file_(std::move(file)),
          stage_(stage),
          images_(images),
          report_(report),
          aliases_(file_, report),
          root_(shim::makeObjectNode()),
          loader_(root_) {
        root_->name = u"root";
    }
    // The maps below use raw node pointers as keys, which is sound because root_ holds the tree
    // for as long as lines are checked. After the release they are only destroyed, not followed.
    ~BundleCheck() { shim::releaseTree(root_); }
    // A copy would share the tree through root_, and whichever object was destroyed first would
    // release it under the other.
    BundleCheck(const BundleCheck&) = delete;
    BundleCheck& operator=(const BundleCheck&) = delete;

    void line(const shim::DataEntry<shim::BundleLine>& entry) {
        // The loader goes first so that the node made from this line is in the tree, and is
        // lastNode(), when the checks run. The line number must be set before the visit, since the
        // checks report at it.
        loader_.addLine(entry.source);
        number_ = entry.line;
        // Picks the check() overload for the record's type, so each kind of line in BundleLine
        // needs an overload that accepts it.
        std::visit([this](const auto& record) { check(record); }, entry.record);
    }

    // Call once, after the last line. It holds the checks that need the complete tree: the nodes'
    // boxes and the navigation links.
    void finish();
    // A folder of library symbols beside the bundle ("" for none): what the
    // author may place when the movie's first frame gave no nodes.
    void symbolsBeside(std::string folder) { symbols_ = std::move(folder); }

private:
    void check(const shim::NodeLine& node);
    void check(const shim::NavigationLine& navigation);
    void check(const shim::TextLine& text) { pathNode(text.path, "text"); }
    void check(const shim::TextStyleLine& style);
    void check(const shim::PlayLine& play);
    void check(const shim::MethodAliasLine& alias) { aliases_.check(number_, alias); }
    void check(const shim::RawLine& raw);

    // The node a path names, or null after reporting it at this line.
    shim::NodeRef pathNode(const std::string& path, const char* kind) {
        // Searches the tree as it stands at this line, so a node that only appears further down is
        // reported as missing.
        shim::NodeRef node = nodeAtPath(root_, path);
        if (!node) {
            // The path is cut to 200 bytes, which keeps an overlong one from swelling the message.
            report_.error(file_, number_,
                          shim::formatText("%s line names no node '%s' read before it: put %s "
                                           "lines after the node lines",
                                           kind, path.substr(0, 200).c_str(), kind));
        }
        return node;
    }

    std::string file_;
    Stage stage_;
    ImageChecker& images_;
    Reporter& report_;
    MethodAliasCheck aliases_;
    shim::NodeRef root_;
    shim::SceneBundleLoader loader_;
    // Line of the entry in hand, set by line() before a check runs.
    int number_ = 0;
    std::string symbols_;
    // Depth of the latest node line, with negative depths stored as 0. Only -1 means that no node
    // line has been checked yet.
    std::int32_t previousDepth_ = -1;
    // Kept per parent, so equal names clash only among siblings.
    std::unordered_map<const shim::YoxiObjectNode*, std::unordered_map<std::string, int>>
        lineOfChildName_;
    std::unordered_map<std::string, NamedNode> nodeByName_;  // first node of each name
    // Holds the latest style line of each node, not the first.
    std::unordered_map<const shim::YoxiObjectNode*, int> lineOfStyle_;
    std::vector<PendingNavigation> navigation_;
    std::vector<PlacedNode> placed_;
    // Positions in placed_ rather than pointers, because the vector moves its elements when it
    // grows.
    std::unordered_map<const shim::YoxiObjectNode*, std::size_t> placedIndex_;
};

void BundleCheck::check(const shim::NodeLine& line) {
    // The checks below use the node where the library's own values and its place in the tree
    // count, and the record for what the author wrote.
    shim::YoxiObjectNode* added = loader_.lastNode();
    if (added == nullptr) return;
    if (line.depth < 0) report_.error(file_, number_, "depth below 0 (read as 0)");
    if (line.totalFrames < 0) report_.error(file_, number_, "frame count below 0");
    for (const auto& scale :
         {std::make_pair("scaleX", line.scaleX), std::make_pair("scaleY", line.scaleY)}) {
        if (scale.second == 0.0)
            report_.warning(file_, number_,
                            shim::formatText("%s is 0: the node is invisible", scale.first));
    }
    // Clamped in the same way as the message above tells the author, so a negative depth counts as
    // a control on the stage.
    const std::int32_t depth = std::max<std::int32_t>(0, line.depth);
    const auto parent = added->parent.lock();
    const bool onStage = parent == root_;
    // A depth above 0 whose node still hangs on the root shows that the loader found no parent for
    // it, as when depth 2 directly follows the first node at depth 0.
    if (depth > 0 && onStage) {
        report_.error(
            file_, number_,
            previousDepth_ < 0
                ? shim::formatText("depth %d on the first node line: the node becomes a "
                                   "control on the stage",
                                   static_cast<int>(depth))
                : shim::formatText("depth %d after depth %d skips a level: the node becomes "
                                   "a control on the stage",
                                   static_cast<int>(depth), static_cast<int>(previousDepth_)));
    }
    // Updated only after the message above, which quotes the depth before this one.
    previousDepth_ = depth;
    // Left empty when the line gives no name, which makes the sibling and dot checks pass over the
    // node.
    const std::string name = line.nameGiven() ? line.name : std::string();
    if (!name.empty() && parent) {
        // The first line of each name among a parent's children: one lookup
        // per node, however many siblings it has.
        const auto first = lineOfChildName_[parent.get()].emplace(name, number_);
        if (!first.second) {
            report_.warning(file_, number_,
                            shim::formatText("a sibling named '%s' comes first (line %d): the game "
                                             "and the navigation find only that one",
                                             name.c_str(), first.first->second));
        }
        // Covers the whole tree, unlike the map per parent above. finish() uses it only to choose
        // the wording of its messages; whether a control exists is asked of the tree.
        nodeByName_.emplace(name, NamedNode{number_, onStage});
    }
    // The message splits the name at its last dot: for "menu.ok.icon" the game would look for
    // 'icon' inside 'menu.ok'.
    if (name.find('.') != std::string::npos) {
        report_.error(
            file_, number_,
            shim::formatText("node name '%s' holds a dot: value paths split names "
                             "at dots, so the game's path '%s' looks for '%s' "
                             "inside '%s' and never reaches this node",
                             name.c_str(), name.c_str(), name.substr(name.rfind('.') + 1).c_str(),
                             name.substr(0, name.rfind('.')).c_str()));
    }
    checkScaleSigns(file_, number_, *added, report_);
    // The parent was placed by an earlier line, so its accumulated placement is ready. hasChildren
    // starts false and is set by later lines.
    PlacedNode here{number_, name,  placeOnStage(*added, parent.get(), placed_, placedIndex_),
                    {},      false, false};
    if (line.imageGiven() && !line.image.empty()) {
        here.hasImage = true;
        // The checker reports image problems at this line itself; only the size is kept, for the
        // box test in finish().
        here.image = images_.check(file_, number_, line.image, line.totalFrames);
    }
    // A parent other than the root came from an earlier node line and so has an entry. That must
    // hold: for a missing key operator[] would insert index 0 and mark the first node instead.
    if (parent && parent != root_) placed_[placedIndex_[parent.get()]].hasChildren = true;
    // The size before the push is the index the new element will have, so these two lines must
    // keep their order.
    placedIndex_[added] = placed_.size();
    placed_.push_back(std::move(here));
}

void BundleCheck::check(const shim::NavigationLine& line) {
    // The target is looked up now, among the controls read so far, because a navigation line has
    // no effect on a node that comes later.
    navigation_.push_back(PendingNavigation{
        number_, line, root_->findChild(shim::utf8ToUtf16(line.target)) != nullptr});
}

void BundleCheck::check(const shim::TextStyleLine& line) {
    const shim::NodeRef node = pathNode(line.path, "style");
    if (!node) return;
    // Keyed by the node and not by its path, so the comparison rests on which node was really
    // found.
    const auto earlier = lineOfStyle_.emplace(node.get(), number_);
    if (earlier.second) return;
    report_.warning(file_, number_,
                    shim::formatText("the style line at line %d styles the same node, and this "
                                     "one replaces all of its settings: write one style line "
                                     "per node",
                                     earlier.first->second));
    earlier.first->second = number_;
}

void BundleCheck::check(const shim::PlayLine& line) {
    const shim::NodeRef node = pathNode(line.path, "play");
    if (!node) return;
    // The count comes from the node in the tree. Returning here keeps a node without movement from
    // also getting the warning about its image.
    if (node->totalFrames < 2) {
        report_.warning(file_, number_,
                        shim::formatText("play line plays '%s', whose node line gives it %d "
                                         "frame%s: nothing moves (give the node line its frame "
                                         "count)",
                                         line.path.c_str(), static_cast<int>(node->totalFrames),
                                         node->totalFrames == 1 ? "" : "s"));
        return;
    }
    const std::string& image = node->image.str();
    // The length test must come first: for a shorter name `size() - 4` would wrap around and
    // compare would throw. A node without an image passes.
    if (image.size() >= 4 && image.compare(image.size() - 4, 4, ".png") == 0) {
        report_.warning(file_, number_,
                        shim::formatText("play line plays '%s', whose image '%s' is one file: "
                                         "every frame shows it (give the node a frame directory)",
                                         line.path.c_str(), image.c_str()));
    }
}

void BundleCheck::check(const shim::RawLine& raw) {
    const std::string& text = raw.text;
    // Catches a line such as "N menu", whose TAB became a space. The length test guards both index
    // reads, and a comment beginning with "# " passes because '#' is not among the letters.
    if (text.size() < 2 || text[1] != ' ' ||
        std::string_view("NVTSMP").find(text[0]) == std::string_view::npos)
        return;
    report_.error(file_, number_,
                  shim::formatText("the line starts with '%c' and a space: fields are separated "
                                   "by TAB characters (an editor may have turned them into "
                                   "spaces), so the library ignores this line",
                                   text[0]));
}

void BundleCheck::finish() {
    if (loader_.nodeCount() == 0) {
        report_.warning(file_, 0,
                        symbols_.empty()
                            ? std::string("no node lines: the scene is empty")
                            : "no node lines: the scene is empty; " + symbols_ +
                                  " holds the movie's library symbols, which its code places: "
                                  "place them with node lines");
    }
    // Has to wait until now: a node without an image is tested with the 200 x 40 box unless it has
    // children, and those come on later lines.
    for (const PlacedNode& node : placed_) checkOnStage(file_, node, stage_, report_);

    // In the same order as the links array below, since one index serves both.
    static const char* const kLinkNames[4] = {"up", "down", "left", "right"};
    for (const PendingNavigation& nav : navigation_) {
        const std::string& target = nav.record.target;
        if (!nav.targetFound) {
            // Three cases remain: the name occurs nowhere, its first node is nested, or that node
            // is a control. In the last case the control must have been read after this line, or
            // the target would have been found.
            const auto found = nodeByName_.find(target);
            if (found == nodeByName_.end()) {
                report_.error(
                    file_, nav.line,
                    shim::formatText("navigation line names no node '%s'", target.c_str()));
            } else if (!found->second.onStage) {
                report_.error(
                    file_, nav.line,
                    shim::formatText("navigation line names '%s', a nested node (line %d): only "
                                     "depth-0 controls take links",
                                     target.c_str(), found->second.line));
            } else {
                report_.error(
                    file_, nav.line,
                    shim::formatText("navigation line comes before the node line of '%s' (line "
                                     "%d) and has no effect: put navigation lines at the end",
                                     target.c_str(), found->second.line));
            }
        }
        const std::string* links[4] = {&nav.record.up, &nav.record.down, &nav.record.left,
                                       &nav.record.right};
        for (int i = 0; i < 4; ++i) {
            const std::string& link = *links[i];
            // "-" and an empty field name no control, so there is nothing to look up.
            if (link == "-" || link.empty()) continue;
            // Tested only for a target that was found; otherwise the line already has an error of
            // its own.
            if (nav.targetFound && link == target) {
                report_.warning(file_, nav.line,
                                shim::formatText("the %s link of '%s' names the node itself: "
                                                 "that arrow key keeps the focus where it is",
                                                 kLinkNames[i], link.c_str()));
                continue;
            }
            // Links are looked up in the finished tree, so unlike the target they may name a
            // control whose node line comes after this one.
            if (root_->findChild(shim::utf8ToUtf16(link)) != nullptr) continue;
            const auto found = nodeByName_.find(link);
            report_.warning(
                file_, nav.line,
                found == nodeByName_.end()
                    ? shim::formatText("%s link '%s' names no control: the nearest control "
                                       "in that direction is used",
                                       kLinkNames[i], link.c_str())
                    : shim::formatText("%s link '%s' names a nested node (line %d): links "
                                       "move only between depth-0 controls",
                                       kLinkNames[i], link.c_str(), found->second.line));
        }
    }
}

const char* const kMethodsFile = "uiassets/methods.tsv";

// The game-wide method aliases: M lines only (the library reads nothing
// else from the file), each checked as in a bundle.
void checkGameMethods(const std::string& gameDirectory, Reporter& report) {
    std::string bytes;
    // The file is optional: if it is missing or cannot be read, no finding is made.
    if (!isRegularFile(joinPath(gameDirectory, kMethodsFile)) ||
        !shim::readDataFile(joinPath(gameDirectory, kMethodsFile), bytes))
        return;
    const std::size_t mark = report.size();
    if (!checkEncoding(kMethodsFile, bytes, "lines", report)) return;
    const shim::BundleDocument document = shim::readBundleText(bytes, kMethodsFile);
    checkLineText(document, report);
    MethodAliasCheck aliases(kMethodsFile, report);
    // Used as a set of line numbers; the bool carries nothing. It selects which of the reader's
    // problems are passed on below.
    std::unordered_map<int, bool> aliasLines;
    for (const auto& entry : document.entries) {
        if (const auto* alias = std::get_if<shim::MethodAliasLine>(&entry.record)) {
            aliasLines.emplace(entry.line, true);
            aliases.check(entry.line, *alias);
        } else if (!entry.source.empty() && entry.source[0] != '#') {
            // Blank lines and # comments are fine; other lines get this warning in place of what
            // the bundle reader says about them.
            report.warning(kMethodsFile, entry.line,
                           "the line is not a method alias (M, game name, built-in method or "
                           "=property): only those are read from this file");
        }
    }
    // The file was read with the bundle reader, which also judges other kinds of lines. Only
    // problems on alias lines are kept, as the rest have had their warning above.
    for (const shim::DataProblem& p : document.problems) {
        if (!aliasLines.count(p.line)) continue;
        report.add(p.file, p.line,
                   p.severity == shim::ProblemSeverity::Error ? Severity::Error : Severity::Warning,
                   p.message);
    }
    report.sortFrom(mark);
}

void checkBundle(const std::string& gameDirectory, const std::string& file, const Stage& stage,
                 ImageChecker& images, Reporter& report) {
    std::string bytes;
    if (!shim::readDataFile(joinPath(gameDirectory, file), bytes)) return;  // reported at the row
    const std::size_t mark = report.size();
    if (!checkEncoding(file, bytes, "lines", report)) return;
    const shim::BundleDocument document = shim::readBundleText(bytes, file);
    reportReaderProblems(document, report);
    checkLineText(document, report);
    {
        // The block ends the BundleCheck, and its tree with it, before the findings are sorted.
        BundleCheck check(file, stage, images, report);
        const std::string suffix = ".scene";
        // For "uiassets/scenes/sub/B.scene" the folder is "uiassets/scenes/sub/B/symbols/". A file
        // without the suffix has no such folder to look for.
        if (file.size() > suffix.size() &&
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0) {
            const std::string symbols = file.substr(0, file.size() - suffix.size()) + "/symbols/";
            // With an error_code is_directory does not throw; a failure counts as no folder, and
            // the hint is left out.
            std::error_code error;
            if (std::filesystem::is_directory(joinPath(gameDirectory, symbols), error))
                check.symbolsBeside(symbols);
        }
        for (const auto& entry : document.entries) check.line(entry);
        check.finish();
    }
    report.sortFrom(mark);
}

// The scenes of the bundle files under uiassets/scenes/ ("A" for A.scene,
// "sub/B" for sub/B.scene), sorted. Links to folders are not followed.
std::vector<std::string> bundleScenes(const std::string& gameDirectory) {
    namespace fs = std::filesystem;
    // Bounds the walk. Folders and files of other kinds count as well, not just bundles.
    constexpr std::size_t kMaxEntries = 200000;
    std::vector<std::string> scenes;
    std::error_code error;
    const fs::path folder = fs::path(joinPath(gameDirectory, "uiassets/scenes"));
    // If the folder is missing, `error` is set and the loop does not start, which gives an empty
    // list.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    std::size_t entries = 0;
    // `error` is tested first, so a failed step ends the walk with the scenes found up to then.
    for (; !error && it != fs::recursive_directory_iterator() && ++entries <= kMaxEntries;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Separate from `error`, so a file whose status cannot be read is skipped without ending
        // the walk.
        std::error_code statError;
        // The suffix has 6 characters, so a file called just ".scene" is left out: it would give
        // an empty scene name.
        if (name.size() <= 6 || name.compare(name.size() - 6, 6, ".scene") != 0 ||
            !it->is_regular_file(statError))
            continue;
        // generic_string uses '/' on every platform, so the result can be compared with names in
        // the registry: "sub/B.scene" becomes "sub/B".
        const std::string relative = it->path().lexically_relative(folder).generic_string();
        scenes.push_back(relative.substr(0, relative.size() - 6));
    }
    // Directory order is not specified; sorting makes the findings come out the same on each run.
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

}  // namespace

std::vector<Finding> checkGame(const CheckOptions& options) {
    std::vector<Finding> findings;
    // The reporter writes into `findings`, so that vector must be declared first and is what both
    // returns hand back.
    Reporter report(findings);
    const GameMovies movies = findGameMovies(options.gameDirectory);
    const RegistryCheck registry = checkRegistry(options.gameDirectory, movies, report);
    checkGameMethods(options.gameDirectory, report);
    // One checker serves all bundles, so that decodedBytes() further down speaks for the scenes
    // together.
    ImageChecker images(options.gameDirectory, report);
    std::unordered_map<std::string, bool> checkedScene;
    std::unordered_map<std::string, bool> checkedBundles;  // relative paths
    for (const RegistryRow& row : registry.rows) {
        const std::string& scene = row.record.name;
        // The name is recorded before the test for wanted scenes, so the loop over options.scenes
        // below can tell which names have a row. When several rows share a name, the first one
        // gives the stage size.
        if (scene.empty() || !checkedScene.emplace(scene, true).second) continue;
        // An empty list means that each scene is wanted.
        bool wanted = options.scenes.empty();
        for (const std::string& s : options.scenes) wanted = wanted || s == scene;
        if (!wanted) continue;
        const std::string bundle = shim::sceneBundlePath(scene);
        // Tested before the disk is touched, so a refused path is not even looked up. A null
        // result means the path is accepted.
        if (const char* refusal = shim::gamePathRefusal(bundle)) {
            report.error(kRegistryFile, row.line,
                         shim::formatText("scene name '%s' makes the bundle path %s, which is "
                                          "refused (%s): nothing outside the game directory is "
                                          "read",
                                          scene.c_str(), bundle.c_str(), refusal));
            continue;
        }
        // The path as spelled on disk. The exact spelling is tried first, and the search ignoring
        // case runs only if that fails.
        std::string actual = bundle;
        if (!isRegularFile(joinPath(options.gameDirectory, bundle))) {
            actual = matchIgnoringCase(options.gameDirectory, bundle);
            if (actual.empty() || !isRegularFile(joinPath(options.gameDirectory, actual))) {
                // front() and back() need a non-empty name, which the test at the top of the loop
                // ensures.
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
        // Stored with the spelling on disk. If the row says "mainmenu" and the file is
        // MainMenu.scene, this entry keeps the last checks from also calling the bundle
        // unregistered.
        checkedBundles.emplace(actual, true);
        checkBundle(options.gameDirectory, actual, Stage{row.record.width, row.record.height},
                    images, report);
    }
    for (const std::string& s : options.scenes) {
        if (!checkedScene.count(s))
            report.error(kRegistryFile, 0,
                         shim::formatText("no registry row names scene '%s'", s.c_str()));
    }
    // Exactly the budget is still accepted. The shift by 20 turns bytes into whole MiB, rounding
    // down, so a small excess can show the same number twice.
    if (images.decodedBytes() > shim::kImageBudgetBytes) {
        report.warning(
            kRegistryFile, 0,
            shim::formatText("the scenes' images take %llu MiB decoded, beyond the "
                             "%llu MiB the library decodes in one process: images "
                             "drawn after that are refused",
                             static_cast<unsigned long long>(images.decodedBytes() >> 20),
                             static_cast<unsigned long long>(shim::kImageBudgetBytes >> 20)));
    }
    // The checks below speak about the whole game, so a run for chosen scenes ends here, as does
    // one whose registry could not be read.
    if (!options.scenes.empty() || !registry.read) return findings;

    std::unordered_map<std::string, bool> named;
    // Includes rows whose bundle was refused or not found, since those already have a finding.
    for (const RegistryRow& row : registry.rows) named.emplace(row.record.name, true);
    for (const std::string& scene : bundleScenes(options.gameDirectory)) {
        if (named.count(scene) || checkedBundles.count(shim::sceneBundlePath(scene))) continue;
        report.warning(shim::sceneBundlePath(scene), 0,
                       shim::formatText("no registry row names scene '%s', so the library "
                                        "never loads this bundle",
                                        scene.c_str()));
    }
    for (const MovieFile& movie : movies.movies) {
        // The reverse of checkRowMovie: here each movie looks for a row, again by size and CRC-32
        // alone.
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
