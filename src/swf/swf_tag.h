// The tag stream of a timeline: each tag's code and length, in short form
// (length in the header's low six bits) or long form (0x3F, then a 32-bit
// length). A length beyond the bytes that remain is an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace swf {

namespace tag {
enum : std::uint16_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JPEGTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineFontInfo = 13,
    DefineSound = 14,
    StartSound = 15,
    DefineButtonSound = 17,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    DefineBitsLossless = 20,
    DefineBitsJPEG2 = 21,
    DefineShape2 = 22,
    DefineButtonCxform = 23,
    Protect = 24,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJPEG3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineSprite = 39,
    FrameLabel = 43,
    SoundStreamHead2 = 45,
    DefineMorphShape = 46,
    DefineFont2 = 48,
    ExportAssets = 56,
    ImportAssets = 57,
    DoInitAction = 59,
    DefineVideoStream = 60,
    VideoFrame = 61,
    DefineFontInfo2 = 62,
    FileAttributes = 69,
    PlaceObject3 = 70,
    ImportAssets2 = 71,
    DoAbcOld = 72,
    DefineFontAlignZones = 73,
    CSMTextSettings = 74,
    DefineFont3 = 75,
    SymbolClass = 76,
    Metadata = 77,
    DefineScalingGrid = 78,
    DoAbc = 82,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
    DefineSceneAndFrameLabelData = 86,
    DefineBinaryData = 87,
    DefineFontName = 88,
    StartSound2 = 89,
    DefineBitsJPEG4 = 90,
    DefineFont4 = 91,
};
}  // namespace tag

// The tag's name ("DefineShape3"), or "unknown" for a code the reader does
// not name.
const char* tagName(std::uint16_t code);

struct SwfTag {
    std::uint16_t code = 0;
    std::uint32_t length = 0;
    bool longForm = false;
    std::size_t offset = 0;  // of the tag header in the uncompressed movie
    const std::uint8_t* data = nullptr;
};

// The tags of data[0..size), up to and without the End tag. `base` is the
// offset of data[0] in the uncompressed movie, `where` names the timeline.
// Data that ends without an End tag is accepted when it ends exactly after a
// tag; `endTagSeen` tells which.
std::vector<SwfTag> readTags(const std::uint8_t* data, std::size_t size, std::size_t base,
                             const char* where, bool* endTagSeen = nullptr);

}  // namespace swf
