/*
 * Turns the bytes of a movie into a SwfMovie by unpacking the container, reading the header and
 * walking the list of tags once. MovieReader offers each tag to the timeline first and, on the
 * main timeline, treats what is left as a definition to store in the dictionary under its id. A
 * sprite's tags go through the same walk one level down, where definitions are not read. Tag order
 * matters, because JPEG tables and button tints act on what was read before or comes after them.
 * Content that is not drawn is tallied by kind on the way, and a last pass over the finished
 * timelines adds what placements carry.
 */
#include "swf_movie.h"

#include <string>

#include "swf_bit_reader.h"
#include "swf_error.h"
#include "swf_features.h"

namespace swf {
namespace {

// Gives error messages their place: define puts it before its own message, and readDefinition
// hands it to the bit reader.
std::string tagWhere(const SwfTag& t) {
    return std::string("tag ") + tagName(t.code) + " at byte " + std::to_string(t.offset);
}

// What kind of content a tag the importer does not draw is, or null for
// tags that carry nothing to draw (metadata, settings, font extras).
const char* skippedKind(std::uint16_t code) {
    // The strings returned are the keys of SwfMovie::skipped and what isDrawn is asked about, so a
    // changed spelling here has to match there. Some kinds listed are read by readDefinition on
    // the main timeline and come here only from inside a sprite.
    switch (code) {
        case tag::DefineSound:
        case tag::StartSound:
        case tag::StartSound2:
        case tag::DefineButtonSound:
        case tag::SoundStreamHead:
        case tag::SoundStreamHead2:
        case tag::SoundStreamBlock: return "sound";
        case tag::DefineVideoStream:
        case tag::VideoFrame: return "video";
        case tag::DoAction:
        case tag::DoInitAction:
        case tag::DoAbc:
        case tag::DoAbcOld: return "code";
        case tag::DefineMorphShape:
        case tag::DefineMorphShape2: return "morph shape";
        case tag::DefineBinaryData: return "binary data";
        case tag::ImportAssets:
        case tag::ImportAssets2: return "imported symbol";
        case tag::DefineFont4: return "embedded CFF font";
        case tag::DefineButtonCxform: return "button colour transform";
        case tag::DefineScalingGrid: return "scaling grid";
        case tag::End:
        case tag::FileAttributes:
        case tag::Metadata:
        case tag::Protect:
        case tag::DefineFontInfo:
        case tag::DefineFontInfo2:
        case tag::DefineFontAlignZones:
        case tag::DefineFontName:
        case tag::CSMTextSettings:
        case tag::DefineSceneAndFrameLabelData:
        case 41:  // product information
        case 58:  // debugger settings
        case 63:  // debug id
        case 64:  // debugger settings
        case 65:  // script limits
        case 66:  // tab index
            return nullptr;
        // Any code not listed above is reported as unknown, so a tag that carries nothing to draw
        // has to be named among the null cases to stay out of the report.
        default: return "unknown tag";
    }
}

// Counts content of a kind for the report, unless it is drawn.
void countSkipped(SwfMovie& movie, const std::string& kind, int count = 1) {
    // A count of 0 leaves the map untouched, so the report has no entries with nothing in them;
    // the first count of a kind creates its entry at 0 and adds to it.
    if (count > 0 && !isDrawn(kind)) movie.skipped[kind] += count;
}

// Holds what must last from one tag to the next while a movie is read: the JPEG tables and the
// running totals of bitmap bytes and glyphs. The totals cover one movie, so each movie needs its
// own reader.
class MovieReader {
public:
    MovieReader(SwfMovie& movie, const SwfLimits& limits) : movie_(movie), limits_(limits) {}

    // Runs for the main timeline at level 0 and, called back from readDefinition, for a sprite at
    // level 1. Since level 1 never reaches readDefinition, the recursion stops there however a
    // movie nests its sprites.
    void readTimeline(const std::vector<SwfTag>& tags, SwfTimeline& timeline, int level) {
        SwfFrame current;
        for (const SwfTag& t : tags) {
            // Recorded before the tag is handled, so a sprite's own tag stands in the list ahead
            // of the tags inside it.
            movie_.tags.push_back(SwfTagInfo{t.code, t.length, t.longForm, t.offset, level});
            if (addTimelineTag(t, timeline, current)) continue;
            if (level > 0) {
                // Only control tags belong inside a sprite; anything else is
                // stepped over and counted.
                if (const char* kind = skippedKind(t.code)) countSkipped(movie_, kind);
                continue;
            }
            readDefinition(t);
        }
        finishTimeline(timeline, current);
        // Frames are counted for the record; a declared count beyond the
        // frames present is not trusted.
    }

private:
    // All kinds of character share one range of ids, so a bitmap 5 after a shape 5 throws as well.
    // It has to run before a character is stored, or the second one would replace the first in its
    // map.
    void define(std::uint16_t id, SwfCharacterKind kind, const SwfTag& t) {
        if (movie_.characters.count(id) != 0) {
            throw SwfError(tagWhere(t) + ": character " + std::to_string(id) + " is defined twice");
        }
        movie_.characters[id] = kind;
    }

    void readDefinition(const SwfTag& t) {
        SwfBitReader in(t.data, t.length, tagWhere(t), t.offset);
        switch (t.code) {
            case tag::DefineShape:
            case tag::DefineShape2:
            case tag::DefineShape3:
            case tag::DefineShape4: {
                const int version = t.code == tag::DefineShape    ? 1
                                    : t.code == tag::DefineShape2 ? 2
                                    : t.code == tag::DefineShape3 ? 3
                                                                  : 4;
                SwfShape s = readDefineShape(in, version);
                define(s.id, SwfCharacterKind::Shape, t);
                // std::move is only a cast here: the id is read for the key before the assignment
                // moves the shape's contents.
                movie_.shapes[s.id] = std::move(s);
                break;
            }
            case tag::DefineMorphShape:
            case tag::DefineMorphShape2: {
                SwfMorphShape m = readDefineMorphShape(in, t.code == tag::DefineMorphShape ? 1 : 2);
                define(m.id, SwfCharacterKind::MorphShape, t);
                movie_.morphShapes[m.id] = std::move(m);
                break;
            }
            case tag::DefineButtonCxform: {
                // Tints a button defined before it; one for no button is ignored.
                const std::uint16_t id = in.u16();
                const SwfColorTransform cx = readColorTransform(in, false);
                const auto button = movie_.buttons.find(id);
                // The tint is written into the stored button, so the button's tag has to come
                // first; a second tint for the same button replaces the first.
                if (button != movie_.buttons.end()) button->second.colorTransform = cx;
                break;
            }
            case tag::DefineScalingGrid: {
                const std::uint16_t id = in.u16();
                // The id is not looked up in the dictionary, so a grid may come before its sprite
                // or button. A second grid for an id replaces the first.
                movie_.scalingGrids[id] = readRect(in);
                break;
            }
            // Copied for the JPEG bitmaps that follow; a bitmap read before this tag is given an
            // empty vector.
            case tag::JPEGTables: jpegTables_.assign(t.data, t.data + t.length); break;
            case tag::DefineBits:
            case tag::DefineBitsJPEG2:
            case tag::DefineBitsJPEG3:
            case tag::DefineBitsJPEG4: {
                SwfBitmap b = readJpegBitmap(in, t.code, jpegTables_, limits_);
                // The total is checked once the bitmap is decoded, so the limits passed to the
                // decoder have to bound each single bitmap and this bounds their sum.
                countBitmap(b);
                define(b.id, SwfCharacterKind::Bitmap, t);
                movie_.bitmaps[b.id] = std::move(b);
                break;
            }
            case tag::DefineBitsLossless:
            case tag::DefineBitsLossless2: {
                SwfBitmap b =
                    readLosslessBitmap(in, t.code == tag::DefineBitsLossless ? 1 : 2, limits_);
                countBitmap(b);
                define(b.id, SwfCharacterKind::Bitmap, t);
                movie_.bitmaps[b.id] = std::move(b);
                break;
            }
            case tag::DefineFont: {
                SwfFont f = readDefineFont(in);
                countGlyphs(f);
                define(f.id, SwfCharacterKind::Font, t);
                movie_.fonts[f.id] = std::move(f);
                break;
            }
            case tag::DefineFont2:
            case tag::DefineFont3: {
                SwfFont f = readDefineFont2(in, t.code == tag::DefineFont2 ? 2 : 3);
                countGlyphs(f);
                define(f.id, SwfCharacterKind::Font, t);
                movie_.fonts[f.id] = std::move(f);
                break;
            }
            case tag::DefineText:
            case tag::DefineText2: {
                SwfStaticText x = readDefineText(in, t.code == tag::DefineText ? 1 : 2);
                define(x.id, SwfCharacterKind::StaticText, t);
                movie_.texts[x.id] = std::move(x);
                break;
            }
            case tag::DefineEditText: {
                SwfEditText x = readDefineEditText(in);
                define(x.id, SwfCharacterKind::EditText, t);
                movie_.editTexts[x.id] = std::move(x);
                break;
            }
            case tag::DefineButton:
            case tag::DefineButton2: {
                SwfButton b = readDefineButton(in, t.code == tag::DefineButton ? 1 : 2);
                define(b.id, SwfCharacterKind::Button, t);
                // Counts once for a button, however many actions it has. Filters are added up over
                // its records, and blend modes 0 and 1 both mean normal, so only 2 and above
                // count.
                if (b.hasActions) countSkipped(movie_, "code");
                for (const SwfButtonRecord& r : b.records) {
                    countSkipped(movie_, "filter", r.filterCount);
                    if (r.blendMode > 1) countSkipped(movie_, "blend mode");
                }
                movie_.buttons[b.id] = std::move(b);
                break;
            }
            case tag::DefineSprite: {
                SwfSprite sprite;
                sprite.id = in.u16();
                sprite.timeline.declaredFrameCount = in.u16();
                define(sprite.id, SwfCharacterKind::Sprite, t);
                const std::size_t start = in.position();
                const std::vector<SwfTag> inner =
                    readTags(in.current(), in.remaining(), t.offset + (t.longForm ? 6 : 2) + start,
                             in.where().c_str());
                readTimeline(inner, sprite.timeline, 1);
                movie_.sprites[sprite.id] = std::move(sprite);
                break;
            }
            case tag::SymbolClass:
            case tag::ExportAssets: {
                // Both tags hold a count and then pairs of id and name, so they share the loop and
                // differ only in the list they append to. Ids are kept as they stand, without a
                // look in the dictionary.
                auto& list = t.code == tag::SymbolClass ? movie_.symbolClasses : movie_.exports;
                const int count = in.u16();
                for (int i = 0; i < count; ++i) {
                    const std::uint16_t id = in.u16();
                    list.emplace_back(id, in.string());
                }
                break;
            }
            case tag::SetBackgroundColor:
                movie_.background = readRgb(in);
                // Tells a colour the movie set from the default value of the field; a later tag
                // replaces the colour.
                movie_.hasBackground = true;
                break;
            default:
                if (const char* kind = skippedKind(t.code)) countSkipped(movie_, kind);
                break;
        }
    }

    // What the movie's bitmaps and fonts hold together stays bounded, so a
    // movie of a few kilobytes cannot make the reader take gigabytes.
    void countBitmap(const SwfBitmap& b) {
        // Adds first and compares after, so a total equal to the limit still passes. With a limit
        // of 100, bitmaps of 60 and 40 bytes are accepted and one more byte throws.
        decodedBitmapBytes_ += b.rgba.size();
        if (decodedBitmapBytes_ > limits_.maxDecodedBitmapBytes) {
            throw SwfError("bitmap " + std::to_string(b.id) + " (" + std::to_string(b.width) + "x" +
                           std::to_string(b.height) +
                           "): the movie's bitmaps decode to more "
                           "than " +
                           std::to_string(limits_.maxDecodedBitmapBytes >> 20) + " MiB together");
        }
    }
    void countGlyphs(const SwfFont& f) {
        // Sums over all fonts, as many small fonts can hold as much as one large one.
        glyphs_ += f.glyphs.size();
        if (glyphs_ > limits_.maxGlyphs) {
            throw SwfError("font " + std::to_string(f.id) + ": the movie's fonts hold more than " +
                           std::to_string(limits_.maxGlyphs) + " glyphs together");
        }
    }

    SwfMovie& movie_;
    // A reference, like the movie, so both must outlive the reader. Default limits given to
    // readSwfMovie are a temporary that lives until that call is over, which is long enough.
    const SwfLimits& limits_;
    std::vector<std::uint8_t> jpegTables_;
    std::size_t decodedBitmapBytes_ = 0;
    std::size_t glyphs_ = 0;
};

// Counts changes, not objects: an object whose filter is stated again in three frames adds three.
// It needs complete frames, so it runs after the whole movie is read. Buttons have no timeline
// here and are counted where they are defined.
void countPlacementExtras(const SwfTimeline& timeline, SwfMovie& movie) {
    for (const SwfFrame& f : timeline.frames) {
        for (const SwfDisplayChange& c : f.changes) {
            countSkipped(movie, "filter", c.placement.filterCount);
            // The flag is checked first because a change need not state a blend mode.
            if (c.hasBlendMode && c.placement.blendMode > 1) countSkipped(movie, "blend mode");
            if (c.placement.hasClipActions) countSkipped(movie, "code");
        }
    }
}

}  // namespace

SwfCharacterKind SwfMovie::kindOf(std::uint16_t id) const {
    const auto it = characters.find(id);
    return it == characters.end() ? SwfCharacterKind::Other : it->second;
}

SwfMovie readSwfMovie(const std::uint8_t* data, std::size_t size, const SwfLimits& limits) {
    const SwfContainer c = readSwfContainer(data, size, limits);
    SwfMovie movie;
    movie.header.compression = c.compression;
    movie.header.version = c.version;
    movie.header.fileLength = c.declaredLength;
    // The first 8 bytes (signature, version and length) were already taken by readSwfContainer.
    // The reader starts after them and is told so with the last argument.
    SwfBitReader in(c.bytes.data() + 8, c.bytes.size() - 8, "movie header", 8);
    movie.header.frameSize = readRect(in);
    // The rate is 8.8 fixed point, with the fraction in the low byte: 0x1E80 is 7808, and 7808 /
    // 256 is 30.5 frames per second.
    movie.header.frameRate = in.u16() / 256.0;
    movie.header.frameCount = in.u16();
    // The frame rectangle varies in size, so the start of the tags is known only after the header
    // is read: a rectangle of 9 bytes and two 2-byte fields give 8 + 13 = 21.
    const std::size_t tagsStart = 8 + in.position();
    bool endSeen = false;
    const std::vector<SwfTag> tags =
        readTags(c.bytes.data() + tagsStart, c.bytes.size() - tagsStart, tagsStart, "main timeline",
                 &endSeen);
    movie.timeline.declaredFrameCount = movie.header.frameCount;
    MovieReader reader(movie, limits);
    reader.readTimeline(tags, movie.timeline, 0);
    countPlacementExtras(movie.timeline, movie);
    // Sprites are defined only on the main timeline, so this flat map holds each remaining
    // timeline and no recursion is needed. The counting changes only the skipped map, not the
    // sprites being walked.
    for (const auto& s : movie.sprites) countPlacementExtras(s.second.timeline, movie);
    return movie;
}

}  // namespace swf
