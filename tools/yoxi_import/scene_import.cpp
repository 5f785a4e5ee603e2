#include "scene_import.h"

#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

#include "bundle_line_writer.h"
#include "field_style.h"
#include "game_path.h"
#include "swf_error.h"

namespace yoxi_import {
namespace {

// Frame directories hold at most this many frames; longer sprites are cut
// (and the report says so).
constexpr std::size_t kMaxFrames = 300;
// A bundle can nest and repeat nodes as a movie's sprites do, but a few
// hundred bytes of sprites placing each other twice over would name
// billions of nodes: beyond this many node lines the movie is refused.
constexpr std::size_t kMaxNodeLines = 100000;

// Positions and scales to the thousandth of a pixel: closer than a movie's
// twentieths, and short in the bundle.
double thousandths(double v) {
    const double r = std::round(v * 1000) / 1000;
    return r == 0 ? 0.0 : r;  // no "-0"
}

// A bundle line through the scene-data writer, which refuses what a line
// cannot hold: the names and paths given to it have been made safe, so a
// refusal here is the importer's own fault, reported as the movie's failure.
std::string lineText(const shim::BundleLine& record) {
    const shim::WrittenLine written = shim::writeBundleLine(record);
    if (!written.ok()) throw swf::SwfError("a bundle line cannot be written: " + written.refusal);
    return written.text;
}

// A node path as the bundle's T, S and P lines name it: its names joined
// with '.' where the importer joins them with '/'.
std::string dottedPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '.');
    return path;
}

// The blend modes that mix an object with what lies below it, by number;
// null for normal, "layer" (drawn as one group, which an image is) and
// numbers the format does not define (drawn normal).
const char* blendBelowName(std::uint8_t mode) {
    static const char* const names[] = {"multiply",   "screen", "lighten",  "darken",
                                        "difference", "add",    "subtract", "invert",
                                        "alpha",      "erase",  "overlay",  "hard light"};
    if (mode < swf::kBlendMultiply || mode > swf::kBlendHardLight) return nullptr;
    return names[mode - swf::kBlendMultiply];
}

// Depth ranges masks clip, each from a mask's depth through its clip depth.
using DepthRanges = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// The ranges merged into disjoint ones in depth order.
DepthRanges mergedRanges(const std::set<std::pair<std::uint16_t, std::uint16_t>>& masks) {
    DepthRanges ranges;
    for (const auto& m : masks) {
        if (!ranges.empty() && m.first <= ranges.back().second) {
            ranges.back().second = std::max(ranges.back().second, m.second);
        } else {
            ranges.push_back(m);
        }
    }
    return ranges;
}

// Whether a depth lies in one of the merged ranges.
bool inRanges(const DepthRanges& ranges, std::uint16_t depth) {
    auto after =
        std::upper_bound(ranges.begin(), ranges.end(), depth,
                         [](std::uint16_t d, const std::pair<std::uint16_t, std::uint16_t>& r) {
                             return d < r.first;
                         });
    return after != ranges.begin() && depth <= std::prev(after)->second;
}

bool expressible(const swf::SwfMatrix& m) { return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0; }

// Copies `from` into a canvas covering `area` (x, y, width, height).
swf::SwfImage onCanvas(const swf::SwfImage& from, int x, int y, int w, int h) {
    swf::SwfImage out;
    out.x = x;
    out.y = y;
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    for (int row = 0; row < from.height; ++row) {
        const int ty = from.y + row - y;
        if (ty < 0 || ty >= h) continue;
        for (int col = 0; col < from.width; ++col) {
            const int tx = from.x + col - x;
            if (tx < 0 || tx >= w) continue;
            const std::uint8_t* s =
                &from.rgba[(static_cast<std::size_t>(row) * from.width + col) * 4];
            std::uint8_t* d = &out.rgba[(static_cast<std::size_t>(ty) * w + tx) * 4];
            std::copy(s, s + 4, d);
        }
    }
    return out;
}

// Puts the renderer back to the 1x drawing of the up state, however a
// variant's drawing ends.
struct RendererReset {
    swf::SwfRenderer& renderer;
    ~RendererReset() {
        renderer.deviceScale = 1;
        renderer.buttonState = swf::SwfButtonState::Up;
    }
};

// Draws an image's content in its own pixel space (the space rasterize's
// box is given in), to draw it again at another scale.
using Draw = std::function<void(cairo_t*)>;

class Importer {
public:
    Importer(const swf::SwfMovie& movie, const std::string& scene, int density,
             double filterWork = swf::kMaxFilterWorkPerRenderer)
        : movie_(movie), renderer_(movie), probe_(movie), density_(density) {
        renderer_.setFilterWorkLimit(filterWork);
        probe_.setFilterWorkLimit(filterWork);
        out_.name = scene;
        dir_ = "uiassets/scenes/" + scene + "/";
        for (const auto& s : movie.symbolClasses) classes_[s.first] = s.second;
    }

    ImportedScene run(bool allSymbols) {
        const swf::SwfRect& stage = movie_.header.frameSize;
        const swf::SwfMatrix base{1 / swf::kTwipsPerPixel,
                                  0,
                                  0,
                                  1 / swf::kTwipsPerPixel,
                                  -stage.xMin / swf::kTwipsPerPixel,
                                  -stage.yMin / swf::kTwipsPerPixel};
        emitList(swf::placementsOf(movie_.timeline.displayList(0)), base, 0, 0, 0, "",
                 swf::SwfColorTransform{});
        // Text lines name nodes read before them: they follow the node lines.
        for (const auto& t : out_.texts) {
            out_.bundleLines.push_back(lineText(shim::TextLine{dottedPath(t.first), t.second}));
        }
        // Style lines, like text lines, name nodes read before them.
        for (const auto& st : out_.styles) {
            out_.bundleLines.push_back(
                lineText(shim::TextStyleLine{dottedPath(st.first), st.second, {}}));
        }
        // Play lines, too: the sprites' frames advance at the movie's rate.
        for (const auto& play : out_.plays) {
            shim::PlayLine line;
            line.path = dottedPath(play.first);
            line.fps = movie_.header.frameRate;
            line.mode = play.second ? shim::PlayMode::Loop : shim::PlayMode::Once;
            out_.bundleLines.push_back(lineText(line));
        }
        out_.textsDrawnWithGlyphs = static_cast<int>(renderer_.fieldsWithGlyphs.size());
        out_.textsDrawnWithPlainFont = static_cast<int>(renderer_.fieldsWithPlainFont.size());
        exportSymbols(allSymbols);
        return finish();
    }

private:
    // Emits the placements of one display list as nodes at `level`. `base`
    // maps the list's twips to its pixel space; (ox, oy) is where the parent
    // node's position lies in that space. `cx` is the colour transform of the
    // sprites around the list, drawn into every image made of it (a node
    // line has no colour of its own to carry it).
    void emitList(const std::vector<swf::SwfPlacement>& list, const swf::SwfMatrix& base, int level,
                  double ox, double oy, const std::string& path, const swf::SwfColorTransform& cx) {
        std::vector<swf::SwfPlacement> run;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const swf::SwfPlacement& p = list[i];
            if (p.clipDepth != 0) {
                // A mask and what it clips are flattened together.
                run.push_back(p);
                std::size_t j = i + 1;
                for (; j < list.size() && list[j].depth <= p.clipDepth; ++j) {
                    run.push_back(list[j]);
                    noteFlattened(list[j], path, "inside a mask");
                }
                noteFlattened(p, path, "a mask");
                i = j - 1;
                continue;
            }
            if (!isNodeName(p.name) || !p.visible) {
                if (p.visible) run.push_back(p);
                if (p.visible && !p.name.empty()) {
                    noteFlattened(p, path,
                                  "a tab, line break or other control character in its name");
                }
                continue;
            }
            flushRun(run, base, level, ox, oy, path, cx);
            emitNamed(p, base, level, ox, oy, path, cx);
        }
        flushRun(run, base, level, ox, oy, path, cx);
    }

    void noteFlattened(const swf::SwfPlacement& p, const std::string& path,
                       const std::string& why) {
        noteFlattenedName(p.name, path, why);
    }
    void noteFlattenedName(const std::string& name, const std::string& path,
                           const std::string& why) {
        if (name.empty()) return;
        std::string shown = join(path, name);
        if (shown.size() > 200) shown = "..." + shown.substr(shown.size() - 197);
        std::replace_if(
            shown.begin(), shown.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; },
            ' ');
        out_.flattenedNames.push_back(shown + " (" + why + ")");
    }

    // A name a node line can hold: its fields are tab-separated, one per
    // line, so an instance name with a tab or line break cannot be a node's
    // name (the placement is drawn into the unnamed image around it).
    static bool isNodeName(const std::string& name) { return !name.empty() && !holdsControl(name); }

    // A TAB or a line break would split the line; other control characters
    // (0x1A ends a file read in text mode) have no place in a name either.
    static bool holdsControl(const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        });
    }

    // A name path steps through names with '.': a name holding a dot (or the
    // '/' the path is joined with) cannot be reached by a T or S line.
    static bool reachablePath(const std::string& nodePath, int level) {
        return std::none_of(nodePath.begin(), nodePath.end(), [](char c) { return c == '.'; }) &&
               std::count(nodePath.begin(), nodePath.end(), '/') == level;
    }

    // A text field in a named button's up state: the button's node is where
    // the game puts its label, so the field's look becomes that node's label
    // style, its box where the field sits on the button (whose node starts
    // at (originX, originY) of the button's pixel space), with the over
    // state's text colour as its focus colour where the over state changes it.
    // `cx` is the button's colour transform inside those around it.
    void styleButtonField(const swf::SwfPlacement& p, const std::string& nodePath, int level,
                          double originX, double originY, const swf::SwfColorTransform& cx) {
        const auto button = movie_.buttons.find(p.characterId);
        if (button == movie_.buttons.end() || !reachablePath(nodePath, level)) return;
        const swf::SwfButtonRecord* up = nullptr;
        const swf::SwfButtonRecord* over = nullptr;
        for (const swf::SwfButtonRecord& r : button->second.records) {
            if (movie_.kindOf(r.characterId) != swf::SwfCharacterKind::EditText) continue;
            if (r.up && up == nullptr) up = &r;
            if (r.over && over == nullptr) over = &r;
        }
        if (up == nullptr || !expressible(up->matrix)) return;
        const swf::SwfEditText& field = movie_.editTexts.at(up->characterId);
        shim::TextStyle style = fieldStyle(field, up->colorTransform, cx);
        const swf::SwfMatrix& m = up->matrix;
        shim::TextBox& box = *style.box;
        box.x = (m.a * field.bounds.xMin + m.tx) / swf::kTwipsPerPixel - originX + m.a * box.x;
        box.y = (m.d * field.bounds.yMin + m.ty) / swf::kTwipsPerPixel - originY + m.d * box.y;
        box.width *= m.a;
        box.height *= m.d;
        if (style.size) *style.size *= m.d;
        if (over != nullptr) {
            const shim::TextStyle overStyle =
                fieldStyle(movie_.editTexts.at(over->characterId), over->colorTransform, cx);
            if (overStyle.color != style.color) style.focusColor = overStyle.color;
        }
        out_.styles.emplace_back(nodePath, style);
    }

    static std::string join(const std::string& path, const std::string& name) {
        return path.empty() ? name : path + "/" + name;
    }
    static std::string parentPath(const std::string& nodePath, const std::string& name) {
        return nodePath.size() > name.size() ? nodePath.substr(0, nodePath.size() - name.size() - 1)
                                             : std::string();
    }

    // A file name of the scene's folder, unique there also to a file system
    // that ignores case (Windows'). The same name again is a repeated
    // instance and gets "_2"; a name changed for any other reason (a device
    // name, a cut, a clash of case) is reported.
    std::string uniqueFile(const std::string& stem) {
        std::string changed;
        const std::string base = safeName(stem, &changed);
        std::string name = base;
        for (int n = 2; !claimFile(name); ++n) {
            if (changed.empty() && !sameNameTaken(name)) {
                changed = "another file name differs only by case";
            }
            name = base + "_" + std::to_string(n);
        }
        if (!changed.empty())
            out_.renamedFiles.push_back(stem + " -> " + name + " (" + changed + ")");
        return name;
    }

    // Every image of the import is held until it is written: their bytes
    // together stay under kMaxImageBytes.
    // `draw` draws the image again in its own pixel space: it makes the
    // denser variants (see pushVariants).
    void pushImage(const std::string& path, const swf::SwfImage& img, const Draw& draw) {
        if (img.width > kMaxDrawnImageSide || img.height > kMaxDrawnImageSide) {
            throw swf::SwfError("an image of " + std::to_string(img.width) + "x" +
                                std::to_string(img.height) + " pixels (" + path + ") exceeds the " +
                                std::to_string(kMaxDrawnImageSide) +
                                " pixels a side the library draws");
        }
        const std::uint64_t bytes = std::uint64_t(img.width) * std::uint64_t(img.height) * 4;
        if (bytes > imageBytesLeft()) {
            throw swf::SwfError("the import's images would take more than " +
                                std::to_string(kMaxImageBytes >> 20) + " MiB together (at " + path +
                                ", " + std::to_string(img.width) + "x" +
                                std::to_string(img.height) + ")");
        }
        imageBytes_ += bytes;
        out_.images.push_back({path, img});
        pushVariants(path, img, draw);
    }

    // X@2x.png ... X@<density>x.png next to X.png: the same drawing at k
    // times the scale, over the 1x image's box scaled by k, so that each is
    // exactly k times its size and the library can draw it in the 1x box. A
    // variant beyond the image limits (or the import's image bytes) is left
    // out and reported; the 1x image stays.
    void pushVariants(const std::string& path, const swf::SwfImage& img, const Draw& draw) {
        if (img.width == 0 || img.height == 0) return;
        const std::string stem = path.substr(0, path.size() - 4);  // without ".png"
        for (int k = 2; k <= density_; ++k) {
            const std::string file = stem + "@" + std::to_string(k) + "x.png";
            const std::uint64_t w = std::uint64_t(img.width) * k, h = std::uint64_t(img.height) * k;
            try {
                swf::checkImageSize(static_cast<double>(w), static_cast<double>(h));
                // The library refuses a larger file, so it would never be drawn.
                if (w > kMaxDrawnImageSide || h > kMaxDrawnImageSide) {
                    throw swf::SwfError("it exceeds the " + std::to_string(kMaxDrawnImageSide) +
                                        " pixels a side the library draws");
                }
                if (w * h * 4 > imageBytesLeft()) {
                    throw swf::SwfError("the import's images would take more than " +
                                        std::to_string(kMaxImageBytes >> 20) + " MiB together");
                }
                const RendererReset reset{renderer_};
                renderer_.deviceScale = k;
                swf::SwfImage v = swf::rasterize(
                    [&](cairo_t* cr) {
                        cairo_scale(cr, k, k);
                        draw(cr);
                    },
                    img.x * k, img.y * k, static_cast<int>(w), static_cast<int>(h));
                imageBytes_ += w * h * 4;
                out_.images.push_back({file, std::move(v)});
                ++out_.variants;
            } catch (const swf::SwfError& e) {
                out_.variantsLeftOut.push_back(file + " (" + std::to_string(w) + "x" +
                                               std::to_string(h) + ": " + e.what() + ")");
            }
        }
    }
    std::uint64_t imageBytesLeft() const {
        return imageBytes_ < kMaxImageBytes ? kMaxImageBytes - imageBytes_ : 0;
    }

    // Claims a file name, compared as Windows compares names (case-blind).
    bool claimFile(const std::string& name) {
        const bool fresh = files_.insert(lower(name)).second;
        if (fresh) exactFiles_.insert(name);
        return fresh;
    }
    bool sameNameTaken(const std::string& name) const { return exactFiles_.count(name) != 0; }
    static std::string lower(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    void addLine(int level, const swf::SwfPlacement* p, const std::string& name,
                 const std::string& image, std::size_t frames, double x, double y, double sx,
                 double sy) {
        if (out_.bundleLines.size() >= kMaxNodeLines) {
            throw swf::SwfError("the movie would make more than " + std::to_string(kMaxNodeLines) +
                                " nodes (sprites with named content placed many times over)");
        }
        std::string id = "-", cls = "-";
        if (p != nullptr) {
            id = std::to_string(p->characterId);
            const auto c = classes_.find(p->characterId);
            if (c != classes_.end() && !holdsControl(c->second)) {
                cls = c->second;
            }
        }
        shim::NodeLine line;
        line.depth = level;
        line.reserved1 = id;
        line.reserved2 = cls;
        line.name = name.empty() ? "-" : name;
        line.image = image.empty() ? "-" : image;
        line.totalFrames = static_cast<std::int32_t>(frames);
        line.x = thousandths(x);
        line.y = thousandths(y);
        line.scaleX = thousandths(sx);
        line.scaleY = thousandths(sy);
        out_.bundleLines.push_back(lineText(line));
        ++out_.nodes;
        if (!name.empty()) ++out_.namedNodes;
    }

    void flushRun(std::vector<swf::SwfPlacement>& run, const swf::SwfMatrix& base, int level,
                  double ox, double oy, const std::string& path, const swf::SwfColorTransform& cx) {
        if (run.empty()) return;
        const Draw draw = [&](cairo_t* cr) { renderer_.drawPlacements(cr, run, base, cx); };
        const swf::SwfImage img = swf::rasterize(draw);
        const std::uint16_t firstDepth = run.front().depth;
        if (img.width == 0) {  // nothing visible
            run.clear();
            return;
        }
        const std::string file =
            uniqueFile(join(path, "layer" + std::to_string(firstDepth))) + ".png";
        pushImage(dir_ + file, img, draw);
        run.clear();
        addLine(level, nullptr, "", dir_ + file, 1, img.x - ox, img.y - oy, 1, 1);
    }

    // A placement drawn alone in `base`'s pixel space (all of its subtree),
    // under the colour transform of the sprites around it.
    Draw placementDraw(const swf::SwfPlacement& p, const swf::SwfMatrix& base,
                       const swf::SwfColorTransform& cx) {
        return [this, p, base, cx](cairo_t* cr) { renderer_.drawPlacement(cr, p, base, cx); };
    }

    void emitNamed(const swf::SwfPlacement& p, const swf::SwfMatrix& base, int level, double ox,
                   double oy, const std::string& path, const swf::SwfColorTransform& cx) {
        const std::string nodePath = join(path, p.name);
        if (level > 0) out_.namedParts.push_back(nodePath);
        // A scaled 9-slice sprite is drawn at its size: a node's scale
        // would stretch its corners.
        const bool nineSlice = movie_.scalingGrids.count(p.characterId) != 0 &&
                               movie_.kindOf(p.characterId) == swf::SwfCharacterKind::Sprite &&
                               movie_.sprites.at(p.characterId).timeline.frameCount() <= 1 &&
                               (p.matrix.a != 1 || p.matrix.d != 1);
        if (!expressible(p.matrix) || nineSlice) {
            const char* why = p.matrix.b != 0 || p.matrix.c != 0 ? "rotation or skew"
                              : !expressible(p.matrix)           ? "mirrored"
                                                                 : "scaling grid";
            bakeWhole(p, base, level, ox, oy, nodePath, cx, why);
            return;
        }
        // Where the placement's registration point lies in the parent's space,
        // and the pixel space of its own content (scale 1: the node scales it).
        const double rx = base.a * p.matrix.tx + base.tx;
        const double ry = base.d * p.matrix.ty + base.ty;
        const double sx = p.matrix.a, sy = p.matrix.d;
        const swf::SwfMatrix local{1 / swf::kTwipsPerPixel, 0, 0, 1 / swf::kTwipsPerPixel, 0, 0};
        swf::SwfPlacement alone = p;
        alone.matrix = swf::SwfMatrix{};

        const swf::SwfCharacterKind kind = movie_.kindOf(p.characterId);
        std::size_t frames = 1;
        if (kind == swf::SwfCharacterKind::Button) frames = 2;
        if (kind == swf::SwfCharacterKind::Sprite) {
            frames = movie_.sprites.at(p.characterId).timeline.frameCount();
        }
        if (frames > 1) {
            emitFrames(p, kind, frames, local, level, rx, ry, sx, sy, ox, oy, nodePath, cx);
            return;
        }
        if (kind == swf::SwfCharacterKind::Sprite) {
            const auto content =
                swf::placementsOf(movie_.sprites.at(p.characterId).timeline.displayList(0));
            const bool hasNames = std::any_of(content.begin(), content.end(), [](const auto& c) {
                return isNodeName(c.name) && c.clipDepth == 0;
            });
            if (hasNames && canHoldParts(p, level, path)) {
                // A container: its content becomes child nodes, relative to
                // its registration point; its colour transform goes into
                // their images. Filters and blend modes act on the sprite
                // drawn as one: apart, its children would lose them.
                const char* whole = wholeOnly(p);
                if (whole != nullptr) {
                    bakeWholeButFields(p, content, base, level, ox, oy, nodePath, cx, whole);
                    return;
                }
                addLine(level, &p, p.name, "", 1, rx - ox, ry - oy, sx, sy);
                containers_.push_back(p.characterId);
                emitList(content, local, level + 1, 0, 0, nodePath,
                         swf::combine(cx, p.colorTransform));
                containers_.pop_back();
                return;
            }
        }
        if (kind == swf::SwfCharacterKind::EditText) {
            const swf::SwfEditText& e = movie_.editTexts.at(p.characterId);
            const double ex = e.bounds.xMin / swf::kTwipsPerPixel;
            const double ey = e.bounds.yMin / swf::kTwipsPerPixel;
            addLine(level, &p, p.name, "", 1, rx + sx * ex - ox, ry + sy * ey - oy, sx, sy);
            const bool reachable = reachablePath(nodePath, level);
            if (reachable) out_.styles.emplace_back(nodePath, fieldStyle(e, p.colorTransform, cx));
            const std::string text = swf::plainTextOf(e);
            if (text.empty()) return;
            if (reachable) {
                out_.texts.emplace_back(nodePath, text);
            } else {
                out_.unlabelled.push_back(nodePath);
            }
            return;
        }
        const Draw draw = placementDraw(alone, local, cx);
        const swf::SwfImage img = swf::rasterize(draw);
        emitImageNode(p, level, nodePath, img, draw, rx + sx * img.x - ox, ry + sy * img.y - oy, sx,
                      sy);
    }

    // Whether a sprite's named content may become its child nodes: not in a
    // sprite inside itself (a player would never finish it: it is drawn as
    // an image instead), nor deeper than any menu's nesting (the deepest
    // container is drawn as an image with what it holds, so no movie can
    // make the import recurse without end). Says why not in the report.
    bool canHoldParts(const swf::SwfPlacement& p, int level, const std::string& path) {
        if (std::find(containers_.begin(), containers_.end(), p.characterId) != containers_.end()) {
            noteFlattened(p, path, "a sprite inside itself");
            return false;
        }
        if (level + 1 >= kMaxNodeDepth) {
            noteFlattened(p, path,
                          "nested deeper than " + std::to_string(kMaxNodeDepth) + " levels");
            return false;
        }
        return true;
    }

    // What keeps a sprite's children in its own image: filters and blend
    // modes act on the sprite drawn as one layer. Null when nothing does.
    static const char* wholeOnly(const swf::SwfPlacement& p) {
        if (!p.filters.empty()) return "filters over named children";
        if (p.blendMode > swf::kBlendNormal) return "a blend mode over named children";
        return nullptr;
    }

    // A named placement drawn as one image with everything inside it, at
    // scale 1 (its transform is in the pixels); the named parts inside it
    // are reported with `why`.
    void bakeWhole(const swf::SwfPlacement& p, const swf::SwfMatrix& base, int level, double ox,
                   double oy, const std::string& nodePath, const swf::SwfColorTransform& cx,
                   const std::string& why) {
        const Draw draw = placementDraw(p, base, cx);
        const swf::SwfImage img = swf::rasterize(draw);
        out_.baked.push_back(nodePath + " (" + why + ")");
        noteNamedInside(p.characterId, nodePath, "drawn into " + nodePath + "'s image: " + why);
        emitImageNode(p, level, nodePath, img, draw, img.x - ox, img.y - oy, 1, 1);
    }

    // Whether the sprite's filters are one outer shadow or glow: what it
    // draws lies under the sprite's content, so it can be drawn alone from
    // all of the content and the content over it in parts. (Not under a
    // change of alpha: a filtered sprite is faded as one picture, where
    // parts apart would each be faded over what lies under them.)
    static bool effectUnderContent(const swf::SwfPlacement& p) {
        if (p.filters.size() != 1 || p.blendMode > swf::kBlendNormal) return false;
        if (p.colorTransform.multA != 256 || p.colorTransform.addA != 0) return false;
        const swf::SwfFilter& f = p.filters[0];
        return (f.kind == swf::SwfFilterKind::DropShadow || f.kind == swf::SwfFilterKind::Glow) &&
               !f.inner && !f.knockout && f.compositeSource;
    }

    // A one-frame sprite whose filters or blend mode act on it drawn as one.
    // Its named text fields become child nodes on their fields all the same
    // (their text is the label the game gives the node: the image leaves it
    // out, so the label is neither drawn at the sprite's corner nor over the
    // text the movie starts with; it is drawn without the filter). Under one
    // outer shadow or glow, when every named part lies above the sprite's
    // unnamed content and nothing is masked, every named part becomes a child
    // node: the image holds the effect of all the content and the unnamed
    // content over it, and the parts drawn over that are the movie's picture.
    // The other named parts stay in the image, and the report says so.
    void bakeWholeButFields(const swf::SwfPlacement& p,
                            const std::vector<swf::SwfPlacement>& content,
                            const swf::SwfMatrix& base, int level, double ox, double oy,
                            const std::string& nodePath, const swf::SwfColorTransform& cx,
                            const std::string& why) {
        // What the masks clip (a placement that is no mask is masked when it
        // lies in a mask's range: the list's depths are its own).
        std::set<std::pair<std::uint16_t, std::uint16_t>> masks;
        for (const swf::SwfPlacement& c : content) {
            if (c.clipDepth != 0) masks.emplace(c.depth, std::max(c.depth, c.clipDepth));
        }
        const DepthRanges masked = mergedRanges(masks);
        auto partOf = [&](const swf::SwfPlacement& c) {
            return isNodeName(c.name) && c.visible && c.clipDepth == 0 &&
                   !inRanges(masked, c.depth) && expressible(swf::multiply(p.matrix, c.matrix));
        };
        bool allParts = effectUnderContent(p) && cx.multA == 256 && cx.addA == 0;
        int lowestPart = -1;
        for (const swf::SwfPlacement& c : content) {
            if (c.clipDepth != 0) allParts = false;
            if (partOf(c) && lowestPart < 0) lowestPart = c.depth;
            if (!partOf(c) && c.visible && lowestPart >= 0) allParts = false;
        }
        // The effect is drawn from all the content but the fields' text.
        std::vector<swf::SwfPlacement> shown, parts, drawn;
        for (const swf::SwfPlacement& c : content) {
            const bool field = movie_.kindOf(c.characterId) == swf::SwfCharacterKind::EditText;
            const bool apart = partOf(c) && (allParts || field);
            (apart ? parts : shown).push_back(c);
            if (!(apart && field)) drawn.push_back(c);
        }
        if (parts.empty()) {
            bakeWhole(p, base, level, ox, oy, nodePath, cx, why);
            return;
        }
        Draw draw;
        if (allParts) {
            swf::SwfPlacement effect = p;
            effect.filters[0].compositeSource = false;
            swf::SwfPlacement plain = p;
            plain.filters.clear();
            plain.filterCount = 0;
            draw = [this, effect, plain, drawn, shown, base, cx](cairo_t* cr) {
                renderer_.drawSpriteFrame(cr, effect, drawn, base, cx);
                renderer_.drawSpriteFrame(cr, plain, shown, base, cx);
            };
        } else {
            draw = [this, p, shown, base, cx](cairo_t* cr) {
                renderer_.drawSpriteFrame(cr, p, shown, base, cx);
            };
            out_.baked.push_back(nodePath + " (" + why + ")");
        }
        const swf::SwfImage img = swf::rasterize(draw);
        std::set<std::string> seen;
        for (const swf::SwfPlacement& c : shown) {
            if (isNodeName(c.name) && seen.insert(c.name).second) {
                noteFlattened(c, nodePath, "drawn into " + nodePath + "'s image: " + why);
            }
        }
        // The node stands at its image's corner, unscaled (the sprite's
        // transform is in the pixels); a part's node carries the sprite's
        // scale with its own.
        const double nx = img.width > 0 ? img.x : base.a * p.matrix.tx + base.tx;
        const double ny = img.width > 0 ? img.y : base.d * p.matrix.ty + base.ty;
        emitImageNode(p, level, nodePath, img, draw, nx - ox, ny - oy, 1, 1);
        const swf::SwfColorTransform inner = swf::combine(cx, p.colorTransform);
        containers_.push_back(p.characterId);
        for (swf::SwfPlacement part : parts) {
            part.matrix = swf::multiply(p.matrix, part.matrix);
            emitNamed(part, base, level + 1, nx, ny, nodePath, inner);
        }
        containers_.pop_back();
    }

    // Reports the named placements of a sprite's frames (each name once).
    void noteNamedInside(std::uint16_t id, const std::string& nodePath, const std::string& why,
                         const std::set<std::string>& apart = {}) {
        if (movie_.kindOf(id) != swf::SwfCharacterKind::Sprite) return;
        const swf::SwfTimeline& timeline = movie_.sprites.at(id).timeline;
        std::set<std::string> seen;
        const std::size_t frames = std::min(timeline.frameCount(), kMaxFrames);
        for (std::size_t f = 0; f < std::max<std::size_t>(frames, 1); ++f) {
            for (const auto& c : swf::placementsOf(timeline.displayList(f))) {
                if (isNodeName(c.name) && apart.count(c.name) == 0 && seen.insert(c.name).second) {
                    noteFlattened(c, nodePath, why);
                }
            }
        }
    }

    // A node's image is drawn as its placement draws it over a clear
    // background: the scene composites nodes normally, so a blend with what
    // lies below (multiply, erase ...) is not applied; the report names it.
    void noteBlend(const swf::SwfPlacement& p, const std::string& nodePath) {
        const char* mode = blendBelowName(p.blendMode);
        if (mode != nullptr) out_.blendsNotApplied.push_back(nodePath + " (" + mode + ")");
    }

    void emitImageNode(const swf::SwfPlacement& p, int level, const std::string& nodePath,
                       const swf::SwfImage& img, const Draw& draw, double x, double y, double sx,
                       double sy) {
        noteBlend(p, nodePath);
        if (img.width == 0) {
            addLine(level, &p, p.name, "", 1, x, y, sx, sy);
            return;
        }
        const std::string file = uniqueFile(nodePath) + ".png";
        pushImage(dir_ + file, img, draw);
        addLine(level, &p, p.name, dir_ + file, 1, x, y, sx, sy);
    }

    // The frames of a sprite (or a button's up and over states), each drawn
    // as the placement `p` draws it (its matrix, a scale for 9-slice or
    // none, its colour transform, filters and blend mode) under `local` and
    // the colour transform of the sprites around it, all on one canvas so
    // that they share a position; empty when no frame inks anything.
    // `draws` gets what draws each frame again (for its variants). The
    // sprite's depths in `apart` are left out (they are child nodes).
    std::vector<swf::SwfImage> frameImages(const swf::SwfPlacement& p, swf::SwfCharacterKind kind,
                                           std::size_t frames, const swf::SwfMatrix& local,
                                           const swf::SwfColorTransform& outerCx,
                                           const std::string& nodePath, std::vector<Draw>& draws,
                                           const std::set<std::uint16_t>& apart = {}) {
        const std::uint16_t id = p.characterId;
        std::vector<swf::SwfImage> images;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool any = false;
        draws.clear();
        for (std::size_t f = 0; f < frames; ++f) {
            if (kind == swf::SwfCharacterKind::Button) {
                const swf::SwfButtonState state =
                    f == 0 ? swf::SwfButtonState::Up : swf::SwfButtonState::Over;
                draws.push_back([this, p, local, outerCx, state](cairo_t* cr) {
                    renderer_.buttonState = state;
                    renderer_.drawPlacement(cr, p, local, outerCx);
                    renderer_.buttonState = swf::SwfButtonState::Up;
                });
            } else {
                std::vector<swf::SwfPlacement> list;
                for (const auto& c :
                     swf::placementsOf(movie_.sprites.at(id).timeline.displayList(f))) {
                    if (apart.count(c.depth) == 0) list.push_back(c);
                }
                draws.push_back([this, p, list, local, outerCx](cairo_t* cr) {
                    renderer_.drawSpriteFrame(cr, p, list, local, outerCx);
                });
            }
            swf::SwfImage img = swf::rasterize(draws.back());
            if (img.width > 0) {
                if (!any) {
                    x0 = img.x;
                    y0 = img.y;
                    x1 = img.x + img.width;
                    y1 = img.y + img.height;
                    any = true;
                } else {
                    x0 = std::min(x0, img.x);
                    y0 = std::min(y0, img.y);
                    x1 = std::max(x1, img.x + img.width);
                    y1 = std::max(y1, img.y + img.height);
                }
            }
            images.push_back(std::move(img));
        }
        if (!any) return {};
        // Every frame is drawn on the canvas of them all: frames far apart
        // would make each image as large as the space between them.
        const std::uint64_t canvas = std::uint64_t(x1 - x0) * std::uint64_t(y1 - y0);
        if (canvas > swf::kMaxImagePixels || canvas * images.size() * 4 > imageBytesLeft()) {
            throw swf::SwfError("the " + std::to_string(images.size()) + " frames of " +
                                (nodePath.empty() ? "character " + std::to_string(id) : nodePath) +
                                " lie so far apart that each frame image would be " +
                                std::to_string(x1 - x0) + "x" + std::to_string(y1 - y0) +
                                " pixels, more than the import's images may take (" +
                                std::to_string(kMaxImageBytes >> 20) + " MiB together)");
        }
        for (swf::SwfImage& img : images) img = onCanvas(img, x0, y0, x1 - x0, y1 - y0);
        return images;
    }

    std::size_t cappedFrames(std::size_t frames, const std::string& what) {
        if (frames <= kMaxFrames) return frames;
        out_.baked.push_back(what + " (" + std::to_string(frames) + " frames cut to " +
                             std::to_string(kMaxFrames) + ")");
        return kMaxFrames;
    }

    // A button's up and over images, the same pixels at the same place.
    static bool overIsUp(const std::vector<swf::SwfImage>& images) {
        return images.size() == 2 && images[0].x == images[1].x && images[0].y == images[1].y &&
               images[0].width == images[1].width && images[0].height == images[1].height &&
               images[0].rgba == images[1].rgba;
    }

    // How a sprite's frames part: the depths whose placements become child
    // nodes (`apart`, with `parts`, their placements, lowest depth first) and
    // what stays in the frames. A named placement that is the same in every
    // frame goes apart, and so does everything above the lowest such one that
    // is the same in every frame, so that the drawing order stays the
    // movie's. What changes from frame to frame stays in the frames, as do
    // masks and what they clip.
    struct FrameParts {
        std::set<std::uint16_t> apart;
        std::vector<swf::SwfPlacement> parts;
        // The names of the placements left in the frames, and why (each once).
        std::vector<std::pair<std::string, std::string>> kept;
        // The named parts set apart below something that changes from frame
        // to frame: they are drawn over it, which the movie does not do.
        std::vector<std::string> under;
    };

    static bool sameFilter(const swf::SwfFilter& a, const swf::SwfFilter& b) {
        auto colors = [](const std::vector<swf::SwfColor>& v) {
            std::vector<std::uint32_t> out;
            for (const swf::SwfColor& c : v) {
                out.push_back(std::uint32_t(c.r) << 24 | std::uint32_t(c.g) << 16 |
                              std::uint32_t(c.b) << 8 | c.a);
            }
            return out;
        };
        const swf::SwfColor& da = a.defaultColor;
        const swf::SwfColor& db = b.defaultColor;
        return a.kind == b.kind && colors(a.colors) == colors(b.colors) && a.ratios == b.ratios &&
               std::tie(a.blurX, a.blurY, a.angle, a.distance, a.strength, a.inner, a.knockout,
                        a.compositeSource, a.onTop, a.passes, a.matrixX, a.matrixY, a.divisor,
                        a.bias, a.matrix, da.r, da.g, da.b, da.a, a.clamp, a.preserveAlpha,
                        a.colorMatrix) ==
                   std::tie(b.blurX, b.blurY, b.angle, b.distance, b.strength, b.inner, b.knockout,
                            b.compositeSource, b.onTop, b.passes, b.matrixX, b.matrixY, b.divisor,
                            b.bias, b.matrix, db.r, db.g, db.b, db.a, b.clamp, b.preserveAlpha,
                            b.colorMatrix);
    }

    // Whether two frames show the same thing at a depth.
    static bool samePlacement(const swf::SwfPlacement& a, const swf::SwfPlacement& b) {
        const swf::SwfMatrix &m = a.matrix, &n = b.matrix;
        const swf::SwfColorTransform &c = a.colorTransform, &d = b.colorTransform;
        if (std::tie(a.characterId, m.a, m.b, m.c, m.d, m.tx, m.ty, c.multR, c.multG, c.multB,
                     c.multA, c.addR, c.addG, c.addB, c.addA, a.name, a.clipDepth, a.ratio,
                     a.blendMode, a.visible) !=
            std::tie(b.characterId, n.a, n.b, n.c, n.d, n.tx, n.ty, d.multR, d.multG, d.multB,
                     d.multA, d.addR, d.addG, d.addB, d.addA, b.name, b.clipDepth, b.ratio,
                     b.blendMode, b.visible)) {
            return false;
        }
        if (a.filters.size() != b.filters.size()) return false;
        for (std::size_t i = 0; i < a.filters.size(); ++i) {
            if (!sameFilter(a.filters[i], b.filters[i])) return false;
        }
        return true;
    }

    // The pixels a drawing inks, as a box (x0, y0, x1, y1); empty when x0 >= x1.
    struct InkBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool meets(const InkBox& o) const {
            return x0 < x1 && o.x0 < o.x1 && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
        }
        void add(const InkBox& o) {
            if (o.x0 >= o.x1) return;
            if (x0 >= x1) {
                *this = o;
                return;
            }
            x0 = std::min(x0, o.x0);
            y0 = std::min(y0, o.y0);
            x1 = std::max(x1, o.x1);
            y1 = std::max(y1, o.y1);
        }
    };
    // Where placements ink, drawn in `local` under `cx` by a renderer of its
    // own: it only looks, so the report's counts of what the images hold
    // stay as they are.
    InkBox inkOf(const std::vector<swf::SwfPlacement>& list, const swf::SwfMatrix& local,
                 const swf::SwfColorTransform& cx) const {
        const swf::SwfImage img =
            swf::rasterize([&](cairo_t* cr) { probe_.drawPlacements(cr, list, local, cx); });
        return {img.x, img.y, img.x + img.width, img.y + img.height};
    }

    // `local` and `cx` are the pixel space and colour transform the frames
    // are drawn in.
    FrameParts splitFrames(std::uint16_t id, std::size_t frames, const std::string& nodePath,
                           const swf::SwfMatrix& local, const swf::SwfColorTransform& cx) {
        FrameParts out;
        const swf::SwfTimeline& timeline = movie_.sprites.at(id).timeline;
        // One frame's display list at a time besides the first: a sprite's
        // frames may each hold thousands of placements.
        const swf::SwfDisplayList first = timeline.displayList(0);
        // Per depth of the first frame: the same in every frame; the depths
        // only later frames fill; and the masks' depth ranges in any frame.
        std::map<std::uint16_t, bool> steady;
        for (const auto& entry : first) steady[entry.first] = true;
        std::set<std::uint16_t> later;
        std::set<std::pair<std::uint16_t, std::uint16_t>> masks;
        for (std::size_t f = 0; f < frames; ++f) {
            const swf::SwfDisplayList list =
                f == 0 ? swf::SwfDisplayList{} : timeline.displayList(f);
            const swf::SwfDisplayList& shown = f == 0 ? first : list;
            for (const auto& entry : shown) {
                const swf::SwfPlacement& c = entry.second;
                if (c.clipDepth != 0) masks.emplace(c.depth, std::max(c.depth, c.clipDepth));
                if (first.count(c.depth) == 0) later.insert(c.depth);
            }
            if (f == 0) continue;
            for (auto& d : steady) {
                const auto at = list.find(d.first);
                d.second =
                    d.second && at != list.end() && samePlacement(at->second, first.at(d.first));
            }
        }
        const DepthRanges ranges = mergedRanges(masks);
        auto isMasked = [&](std::uint16_t depth) { return inRanges(ranges, depth); };
        int lowest = -1;  // the lowest named depth set apart
        for (const auto& d : steady) {
            if (!d.second || isMasked(d.first)) continue;
            const swf::SwfPlacement& c = first.at(d.first);
            if (isNodeName(c.name) && c.visible) {
                lowest = d.first;
                break;
            }
        }
        int highestChanging = -1;  // above the lowest part set apart
        for (const auto& d : steady) {
            if (lowest >= 0 && d.first >= lowest && d.second && !isMasked(d.first)) {
                out.apart.insert(d.first);
                out.parts.push_back(first.at(d.first));
            } else if (lowest >= 0 && d.first > lowest) {
                highestChanging = d.first;
            }
        }
        if (lowest >= 0 && !later.empty() && *later.rbegin() > lowest) {
            highestChanging = std::max<int>(highestChanging, *later.rbegin());
        }
        std::vector<const swf::SwfPlacement*> below;  // parts that may be drawn over
        for (const swf::SwfPlacement& c : out.parts) {
            if (c.depth < highestChanging && isNodeName(c.name) && c.visible) below.push_back(&c);
        }
        // The named placements the frames keep, each name once; and where
        // the frames ink above the lowest part set apart, in any frame.
        std::set<std::string> named;
        InkBox above;
        for (std::size_t f = 0; f < frames; ++f) {
            const swf::SwfDisplayList list =
                f == 0 ? swf::SwfDisplayList{} : timeline.displayList(f);
            std::vector<swf::SwfPlacement> over;
            for (const auto& entry : f == 0 ? first : list) {
                const swf::SwfPlacement& c = entry.second;
                if (out.apart.count(c.depth) != 0) continue;
                if (c.depth > lowest && !below.empty()) over.push_back(c);
                if (!isNodeName(c.name) || !c.visible || !named.insert(c.name).second) continue;
                out.kept.emplace_back(
                    c.name, isMasked(c.depth) ? "inside a mask" : "changes from frame to frame");
            }
            if (over.empty()) continue;
            above.add(inkOf(over, local, cx));
        }
        // Only a part that what changes above it overlaps looks other than
        // in the movie.
        for (const swf::SwfPlacement* c : below) {
            if (inkOf({*c}, local, cx).meets(above)) {
                out.under.push_back(join(nodePath, c->name));
            }
        }
        return out;
    }

    void emitFrames(const swf::SwfPlacement& p, swf::SwfCharacterKind kind, std::size_t frames,
                    const swf::SwfMatrix& local, int level, double rx, double ry, double sx,
                    double sy, double ox, double oy, const std::string& nodePath,
                    const swf::SwfColorTransform& outerCx) {
        frames = cappedFrames(frames, nodePath);
        const swf::SwfColorTransform cx = swf::combine(outerCx, p.colorTransform);
        // A scaled 9-slice sprite's or button's frames are drawn at its size,
        // the node unscaled (its scale would stretch the corners again).
        const swf::SwfMatrix own{sx, 0, 0, sy, 0, 0};
        const bool nineSlice =
            (kind == swf::SwfCharacterKind::Sprite || kind == swf::SwfCharacterKind::Button) &&
            movie_.scalingGrids.count(p.characterId) != 0 && (sx != 1 || sy != 1);
        if (nineSlice) {
            out_.baked.push_back(nodePath + " (scaling grid)");
            sx = sy = 1;
        }
        // The named parts of a sprite's frames become its child nodes where
        // the frames allow it (see splitFrames).
        FrameParts split;
        if (kind == swf::SwfCharacterKind::Sprite) {
            const char* whole = nineSlice ? "scaling grid" : wholeOnly(p);
            if (whole != nullptr) {
                // Its named text fields that are the same in every frame are
                // child nodes all the same: their text is the game's label.
                std::set<std::string> fields;
                if (!nineSlice && canHoldParts(p, level, parentPath(nodePath, p.name))) {
                    const FrameParts all = splitFrames(p.characterId, frames, nodePath, local, cx);
                    for (const swf::SwfPlacement& c : all.parts) {
                        if (isNodeName(c.name) && c.visible &&
                            movie_.kindOf(c.characterId) == swf::SwfCharacterKind::EditText) {
                            split.apart.insert(c.depth);
                            split.parts.push_back(c);
                            fields.insert(c.name);
                        }
                    }
                }
                noteNamedInside(p.characterId, nodePath,
                                std::string("drawn into ") + nodePath + "'s frames: " + whole,
                                fields);
            } else if (canHoldParts(p, level, parentPath(nodePath, p.name))) {
                split = splitFrames(p.characterId, frames, nodePath, local, cx);
            }
        }
        for (const auto& k : split.kept) noteFlattenedName(k.first, nodePath, k.second);
        if (!split.under.empty()) {
            std::string parts;
            for (const std::string& u : split.under) parts += (parts.empty() ? "" : ", ") + u;
            out_.drawnUnder.push_back(nodePath + "'s frames change above " + parts +
                                      (split.under.size() == 1 ? ", which is" : ", which are") +
                                      " drawn over them");
        }
        // The frames are drawn as the placement draws them, at the node's
        // registration point (the scale is the node's, but for 9-slice).
        swf::SwfPlacement drawn = p;
        drawn.matrix = nineSlice ? own : swf::SwfMatrix{};
        noteBlend(p, nodePath);
        std::vector<Draw> draws;
        const std::vector<swf::SwfImage> images =
            frameImages(drawn, kind, frames, local, outerCx, nodePath, draws, split.apart);
        // Where the node's position lies in the sprite's own pixel space.
        double nx = 0, ny = 0;
        std::string image;
        if (images.empty()) {
            addLine(level, &p, p.name, "", frames, rx - ox, ry - oy, sx, sy);
        } else {
            nx = images[0].x;
            ny = images[0].y;
            if (kind == swf::SwfCharacterKind::Button) {
                styleButtonField(p, nodePath, level, images[0].x, images[0].y, cx);
            }
            if (kind == swf::SwfCharacterKind::Button && overIsUp(images)) {
                // Nothing changes under the pointer: one image, no frames.
                const std::string file = dir_ + uniqueFile(nodePath) + ".png";
                pushImage(file, images[0], draws[0]);
                addLine(level, &p, p.name, file, 1, rx + sx * nx - ox, ry + sy * ny - oy, sx, sy);
                return;
            }
            const std::string dir = dir_ + uniqueFile(nodePath);
            for (std::size_t f = 0; f < images.size(); ++f) {
                pushImage(dir + "/" + std::to_string(f + 1) + ".png", images[f], draws[f]);
            }
            ++out_.frameDirectories;
            addLine(level, &p, p.name, dir, frames, rx + sx * nx - ox, ry + sy * ny - oy, sx, sy);
        }
        if (kind == swf::SwfCharacterKind::Sprite) notePlay(p, frames, level, nodePath);
        if (split.parts.empty()) return;
        containers_.push_back(p.characterId);
        emitList(split.parts, local, level + 1, nx, ny, nodePath, cx);
        containers_.pop_back();
    }

    // A named sprite of three or more frames plays, unless its frames are a
    // control's states (labelled _up, _over or _down, as clips that act as
    // buttons are) or the movie has no frame rate: in a loop, or once when
    // its last frame stops.
    void notePlay(const swf::SwfPlacement& p, std::size_t frames, int level,
                  const std::string& nodePath) {
        if (frames < 3 || p.name.empty() || !reachablePath(nodePath, level)) return;
        if (!(movie_.header.frameRate > 0.0)) return;
        const swf::SwfTimeline& timeline = movie_.sprites.at(p.characterId).timeline;
        for (const swf::SwfFrame& frame : timeline.frames) {
            for (const std::string& label : frame.labels) {
                if (label == "_up" || label == "_over" || label == "_down") return;
            }
        }
        const bool stops = frames <= timeline.frames.size() && timeline.frames[frames - 1].stops;
        out_.plays.emplace_back(nodePath, !stops);
    }

public:
    // Library symbols: what code can reach by class or export name (or, with
    // `all`, every sprite, button, shape and bitmap), each drawn alone at
    // its own scale, under symbols/.
    void exportSymbols(bool all) {
        std::map<std::uint16_t, std::string> names;
        for (const auto& e : movie_.exports) names.emplace(e.first, e.second);
        for (const auto& c : movie_.symbolClasses) {
            if (c.first != 0) names[c.first] = c.second;  // 0 is the movie itself
        }
        if (all) {
            for (const auto& c : movie_.characters) {
                const swf::SwfCharacterKind k = c.second;
                if (k == swf::SwfCharacterKind::Sprite || k == swf::SwfCharacterKind::Button ||
                    k == swf::SwfCharacterKind::Shape || k == swf::SwfCharacterKind::Bitmap) {
                    names.emplace(c.first, "");
                }
            }
        }
        for (const auto& n : names) exportSymbol(n.first, n.second);
    }

    // One symbol alone (a sprite, button, shape, bitmap or text), named by
    // `name` ("char<id>" when empty); nothing for other characters.
    void exportSymbol(std::uint16_t id, const std::string& name) {
        const swf::SwfMatrix local{1 / swf::kTwipsPerPixel, 0, 0, 1 / swf::kTwipsPerPixel, 0, 0};
        const swf::SwfCharacterKind kind = movie_.kindOf(id);
        if (kind == swf::SwfCharacterKind::Other || kind == swf::SwfCharacterKind::Font) return;
        ImportedSymbol sym;
        sym.id = id;
        sym.name = name.empty() ? "char" + std::to_string(id) : name;
        std::string changed;
        const std::string base = safeName(sym.name, &changed);
        std::string file = "symbols/" + base;
        for (int k = 2; !claimFile(file); ++k) {
            if (changed.empty() && !sameNameTaken(file)) {
                changed = "another file name differs only by case";
            }
            file = "symbols/" + base + "_" + std::to_string(k);
        }
        if (!changed.empty()) {
            out_.renamedFiles.push_back(sym.name + " -> " + file + " (" + changed + ")");
        }
        std::size_t frames = 1;
        if (kind == swf::SwfCharacterKind::Button) frames = 2;
        if (kind == swf::SwfCharacterKind::Sprite) {
            frames =
                cappedFrames(movie_.sprites.at(id).timeline.frameCount(), "symbol " + sym.name);
        }
        std::vector<swf::SwfImage> images;
        std::vector<Draw> draws;
        if (frames > 1) {
            swf::SwfPlacement alone;
            alone.characterId = id;
            images = frameImages(alone, kind, frames, local, swf::SwfColorTransform{}, "", draws);
            if (kind == swf::SwfCharacterKind::Button && overIsUp(images)) {
                images.resize(1);
                frames = 1;
            }
        } else {
            draws.push_back([this, id, local](cairo_t* cr) {
                renderer_.drawCharacter(cr, id, local, swf::SwfColorTransform{});
            });
            swf::SwfImage img = swf::rasterize(draws.back());
            if (img.width > 0) images.push_back(std::move(img));
        }
        sym.frames = frames;
        if (kind == swf::SwfCharacterKind::Sprite) {
            const swf::SwfTimeline& timeline = movie_.sprites.at(id).timeline;
            std::set<std::string> seen;
            for (std::size_t f = 0; f < frames; ++f) {
                for (const auto& c : swf::placementsOf(timeline.displayList(f))) {
                    if (isNodeName(c.name) && seen.insert(c.name).second) {
                        sym.namedParts.push_back(c.name);
                    }
                }
            }
        }
        if (!images.empty()) {
            sym.width = images[0].width;
            sym.height = images[0].height;
            sym.registrationX = -images[0].x;
            sym.registrationY = -images[0].y;
            sym.path = dir_ + (frames > 1 ? file : file + ".png");
            for (std::size_t f = 0; f < images.size(); ++f) {
                const std::string path =
                    frames > 1 ? sym.path + "/" + std::to_string(f + 1) + ".png" : sym.path;
                pushImage(path, images[f], draws[f]);
            }
        }
        out_.symbols.push_back(sym);
    }

    ImportedScene finish() {
        out_.shapesDrawn = renderer_.shapesDrawn;
        out_.filterWork = renderer_.filterWorkDone() + probe_.filterWorkDone();
        return std::move(out_);
    }

private:
    const swf::SwfMovie& movie_;
    swf::SwfRenderer renderer_;
    swf::SwfRenderer probe_;  // draws only to see where things ink
    ImportedScene out_;
    std::string dir_;
    std::uint64_t imageBytes_ = 0;
    std::set<std::string> files_;       // lower case
    std::set<std::string> exactFiles_;  // as written
    std::map<std::uint16_t, std::string> classes_;
    std::vector<std::uint16_t> containers_;  // the sprites whose content is being emitted
    int density_ = 1;                        // variants up to X@<density>x.png
};

// A character id written as digits, or as "char" and digits (the name a
// symbol without a class or export name is listed by); -1 otherwise.
int characterIdOf(const std::string& text) {
    std::string digits = text.compare(0, 4, "char") == 0 ? text.substr(4) : text;
    if (digits.empty() || digits.size() > 5) return -1;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
    }
    const long id = std::stol(digits);
    return id <= 0xFFFF ? static_cast<int>(id) : -1;
}

}  // namespace

std::string safeName(const std::string& name, std::string* changed) {
    std::string out;
    for (char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        out += keep ? c : '_';
    }
    while (!out.empty() && out.front() == '.') out.front() = '_';
    // Windows drops a trailing dot: "a." would name the file "a".
    while (!out.empty() && out.back() == '.') out.back() = '_';
    if (out.empty()) out = "movie";
    if (out.size() > kMaxSafeNameBytes) {
        // Cut, with the whole name's CRC-32 so that names alike at the start
        // stay apart.
        char crc[16];
        std::snprintf(crc, sizeof crc, "-%08X",
                      static_cast<unsigned>(crc32(0, reinterpret_cast<const Bytef*>(name.data()),
                                                  static_cast<uInt>(name.size()))));
        out = out.substr(0, kMaxSafeNameBytes - 9) + crc;
        if (changed != nullptr) *changed = "shortened";
    }
    if (shim::isWindowsDeviceName(out)) {
        out.insert(out.begin(), '_');
        if (changed != nullptr) *changed = "a Windows device name";
    }
    return out;
}

ImportedScene importScene(const swf::SwfMovie& movie, const std::string& sceneName, bool allSymbols,
                          int density, double filterWork) {
    return Importer(movie, sceneName, density, filterWork).run(allSymbols);
}

ImportedScene importSymbol(const swf::SwfMovie& movie, const std::string& sceneName,
                           const std::string& symbol, int density) {
    // A class name first (as code names the symbol), then an export name,
    // then a character id.
    std::uint16_t id = 0;
    std::string name;
    bool found = false;
    for (const auto& c : movie.symbolClasses) {
        if (c.first != 0 && c.second == symbol && !found) {
            id = c.first;
            name = c.second;
            found = true;
        }
    }
    for (const auto& e : movie.exports) {
        if (e.second == symbol && !found) {
            id = e.first;
            name = e.second;
            found = true;
        }
    }
    const int number = characterIdOf(symbol);
    if (!found && number >= 0 && movie.characters.count(static_cast<std::uint16_t>(number)) != 0) {
        // By its id, a linked symbol keeps the name code knows it by.
        id = static_cast<std::uint16_t>(number);
        found = true;
        for (const auto& e : movie.exports) {
            if (e.first == id) name = e.second;
        }
        for (const auto& c : movie.symbolClasses) {
            if (c.first == id) name = c.second;
        }
    }
    if (!found) {
        throw std::runtime_error("no symbol " + symbol +
                                 " (neither a class or export name nor a character id)");
    }
    const swf::SwfCharacterKind kind = movie.kindOf(id);
    if (kind == swf::SwfCharacterKind::Font || kind == swf::SwfCharacterKind::Other) {
        throw std::runtime_error("symbol " + symbol + " (character " + std::to_string(id) +
                                 ") is not something that draws");
    }
    Importer importer(movie, sceneName, density);
    importer.exportSymbol(id, name);
    return importer.finish();
}

}  // namespace yoxi_import
