// Turning a movie into a scene: the bundle's node lines and the images they
// name, from the movie's first frame. Named placements become named nodes
// (nested as in the movie, in depth order); each run of consecutive unnamed
// depths becomes one unnamed node with one image; a named sprite of several
// frames or a named button becomes a frame directory (a button's up state is
// frame 1, its over state frame 2). The named parts of a sprite become its
// node's children, with their own images, and its image (or frames) leaves
// them out; its colour transform is drawn into their images. Masks and the
// content they clip are flattened together. A placement whose transform the
// scene cannot express (rotation, skew, a mirror), and a sprite whose
// filters or blend mode act on it as a whole, are baked into one image with
// the whole subtree.
// A named text field is a node without an image whose initial text becomes
// its label (a "T" line after the node lines); an unnamed one is drawn into
// its run's image.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "field_style.h"
#include "swf_filtering.h"
#include "swf_movie.h"
#include "swf_raster.h"

namespace yoxi_import {

struct ImportedImage {
    std::string path;  // relative to the game directory
    swf::SwfImage image;
};

// A library symbol drawn alone: its image (or frame directory), size and
// registration point (the symbol's origin, in pixels from the image's
// top-left corner).
struct ImportedSymbol {
    std::uint16_t id = 0;
    std::string name;  // class or export name, "char<id>" without one
    std::string path;  // empty when the symbol draws nothing
    std::size_t frames = 1;
    int width = 0, height = 0;
    int registrationX = 0, registrationY = 0;
    // The named placements of a sprite's frames, drawn into its images: a
    // symbol has no node of its own to hold them as child nodes.
    std::vector<std::string> namedParts;
};

struct ImportedScene {
    std::string name;
    std::vector<std::string> bundleLines;  // without line ends
    std::vector<ImportedImage> images;
    int nodes = 0;
    int namedNodes = 0;
    int frameDirectories = 0;
    // Initial texts of named text fields (node path, text): each is a "T"
    // line of the bundle, the node's label at load.
    std::vector<std::pair<std::string, std::string>> texts;
    // Styles of named text fields (node path, style): each is an "S" line
    // of the bundle, after the text lines.
    std::vector<std::pair<std::string, shim::TextStyle>> styles;
    // Named sprites of three or more frames that are not focus states (node
    // path, loop): each is a "P" line at the movie's frame rate, after the
    // style lines; `loop` false when the last frame holds a stop action.
    std::vector<std::pair<std::string, bool>> plays;
    // Unnamed text fields drawn into the images: from their embedded font's
    // glyphs, or in a plain font of the system.
    // Named text fields whose name path cannot be written in a "T" line (a
    // name holding '.' or '/'): their text is not given.
    std::vector<std::string> unlabelled;
    int textsDrawnWithGlyphs = 0;
    int textsDrawnWithPlainFont = 0;
    // Names and why their transform was baked, and named placements flattened
    // into an image (inside a mask, or below a baked or multi-frame node).
    std::vector<std::string> baked;
    std::vector<std::string> flattenedNames;
    // Named placements inside sprites that became child nodes of their
    // sprite's node (node paths, '/'-joined), and sprites whose frames change
    // above such a part, so that the part is drawn over what the movie draws
    // over it.
    std::vector<std::string> namedParts;
    std::vector<std::string> drawnUnder;
    // Nodes whose placement blends with what lies below it (node path and
    // mode, "Glow (multiply)"): their images hold the placement drawn over
    // a clear background, which the scene composites normally.
    std::vector<std::string> blendsNotApplied;
    // File names made other than a node's or symbol's name gives them, and
    // why ("COM1 -> _COM1 (a Windows device name)"); the nodes keep their
    // own names in the bundle.
    std::vector<std::string> renamedFiles;
    std::vector<ImportedSymbol> symbols;
    int shapesDrawn = 0;
    // The work the filters of the import's drawings took (swf_filtering.h).
    double filterWork = 0;
    // The @kx variants among `images`, and those left out (file, size and
    // why: beyond the image limits).
    int variants = 0;
    std::vector<std::string> variantsLeftOut;
};

// The densest variant `--density` makes.
constexpr int kMaxDensity = 4;

// Imports a movie as the scene `sceneName`; images are named under
// uiassets/scenes/<sceneName>/, symbols under its symbols/ (the linked ones,
// or with `allSymbols` every sprite, button, shape and bitmap). With a
// `density` above 1, every image X.png gets the variants X@2x.png ...
// X@<density>x.png, drawn at that scale, each exactly k times X's size.
// The filters of all the import's drawings may take `filterWork` together
// (past it the movie is refused, a SwfError).
ImportedScene importScene(const swf::SwfMovie& movie, const std::string& sceneName,
                          bool allSymbols = false, int density = 1,
                          double filterWork = swf::kMaxFilterWorkPerRenderer);

// One symbol drawn alone, for a quick look: `symbol` is a class name, an
// export name or a character id ("12" or "char12"). The scene holds that
// symbol's image (or frame directory) and its entry in `symbols`, and no
// bundle lines. Throws std::runtime_error when the movie has no such symbol
// or the character draws nothing by itself (a font).
ImportedScene importSymbol(const swf::SwfMovie& movie, const std::string& sceneName,
                           const std::string& symbol, int density = 1);

// Node lines go at most this deep (depths 0 to kMaxNodeDepth - 1): a
// container deeper than that is drawn as an image with its content.
constexpr int kMaxNodeDepth = 256;

// The largest side of an image file the library draws (its
// kMaxImageFileSide): a larger image is refused here, not written.
constexpr int kMaxDrawnImageSide = 8192;

// The images one import makes, together (4 bytes a pixel): a movie whose
// images would take more is refused, naming the place.
constexpr std::uint64_t kMaxImageBytes = 512ull << 20;

// Names made safe are at most this long (a cut name ends in the whole
// name's CRC-32).
constexpr std::size_t kMaxSafeNameBytes = 100;

// A name made safe as a scene or file name on every system: letters,
// digits, '_', '-' and '.' kept, everything else '_', no leading or trailing
// '.'; "movie" when empty; at most kMaxSafeNameBytes; a Windows device name
// (CON, aux.png, COM1 ...) gets a leading '_'. `changed`, when given, is set
// to why the name is other than its characters alone make it ("shortened",
// "a Windows device name").
std::string safeName(const std::string& name, std::string* changed = nullptr);

}  // namespace yoxi_import
