// A whole movie as the importer sees it: the header, the dictionary of
// characters, the main timeline, the names code uses for symbols, and what
// was skipped (sounds, video, code: what swf_features says is not drawn).
//
// readSwfMovie never trusts a declared length or count beyond the bytes that
// are there, and bounds every decompression; a truncated, corrupt or
// unsupported movie is a SwfError naming the place and the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "swf_bitmap.h"
#include "swf_button.h"
#include "swf_container.h"
#include "swf_morph.h"
#include "swf_records.h"
#include "swf_shape.h"
#include "swf_tag.h"
#include "swf_text.h"
#include "swf_timeline.h"

namespace swf {

struct SwfHeader {
    SwfCompression compression = SwfCompression::None;
    std::uint8_t version = 0;
    std::uint32_t fileLength = 0;  // declared, uncompressed, header included
    SwfRect frameSize;             // twips
    double frameRate = 0;          // frames per second
    std::uint16_t frameCount = 0;
};

struct SwfSprite {
    std::uint16_t id = 0;
    SwfTimeline timeline;
};

enum class SwfCharacterKind {
    Shape,
    MorphShape,
    Bitmap,
    Font,
    StaticText,
    EditText,
    Button,
    Sprite,
    Other
};

// A tag as it stood in the movie (for listings and tests).
struct SwfTagInfo {
    std::uint16_t code = 0;
    std::uint32_t length = 0;
    bool longForm = false;
    std::size_t offset = 0;
    int spriteLevel = 0;  // 0 on the main timeline, 1 inside a sprite
};

struct SwfMovie {
    SwfHeader header;
    bool hasBackground = false;
    SwfColor background;
    std::vector<SwfTagInfo> tags;
    SwfTimeline timeline;

    std::map<std::uint16_t, SwfCharacterKind> characters;
    std::map<std::uint16_t, SwfShape> shapes;
    std::map<std::uint16_t, SwfMorphShape> morphShapes;
    std::map<std::uint16_t, SwfBitmap> bitmaps;
    std::map<std::uint16_t, SwfFont> fonts;
    std::map<std::uint16_t, SwfStaticText> texts;
    std::map<std::uint16_t, SwfEditText> editTexts;
    std::map<std::uint16_t, SwfButton> buttons;
    std::map<std::uint16_t, SwfSprite> sprites;
    // DefineScalingGrid: a sprite's or button's 9-slice grid (twips, its own space).
    std::map<std::uint16_t, SwfRect> scalingGrids;

    // Linkage: SymbolClass (class names) and ExportAssets (export names),
    // in the movie's order.
    std::vector<std::pair<std::uint16_t, std::string>> symbolClasses;
    std::vector<std::pair<std::uint16_t, std::string>> exports;

    // What the importer does not draw, by kind ("sound", "video", "code",
    // "unknown tag", ...; swf_features lists them): how many.
    std::map<std::string, int> skipped;

    double width() const {
        return (header.frameSize.xMax - header.frameSize.xMin) / kTwipsPerPixel;
    }
    double height() const {
        return (header.frameSize.yMax - header.frameSize.yMin) / kTwipsPerPixel;
    }
    // The kind of a character, Other for an id the dictionary lacks.
    SwfCharacterKind kindOf(std::uint16_t id) const;
};

SwfMovie readSwfMovie(const std::uint8_t* data, std::size_t size, const SwfLimits& limits = {});

}  // namespace swf
