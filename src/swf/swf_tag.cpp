/*
 * Splits a block of movie bytes into tags and gives names to their codes. readTags walks the block
 * header by header, checks each declared length against what remains, and records where each body
 * lies without interpreting or copying it. The tags therefore point into the caller's buffer,
 * which must outlive them. A header or body that is cut short raises SwfError, whose message uses
 * tagName and the byte offset to locate the problem.
 */
#include "swf_tag.h"

#include <string>

#include "swf_error.h"

namespace swf {

// Returns string literals, so the pointer stays valid for the whole run and must not be freed. A
// code without a case still gets a usable string, which lets error messages print it directly.
const char* tagName(std::uint16_t code) {
    switch (code) {
        case tag::End: return "End";
        case tag::ShowFrame: return "ShowFrame";
        case tag::DefineShape: return "DefineShape";
        case tag::PlaceObject: return "PlaceObject";
        case tag::RemoveObject: return "RemoveObject";
        case tag::DefineBits: return "DefineBits";
        case tag::DefineButton: return "DefineButton";
        case tag::JPEGTables: return "JPEGTables";
        case tag::SetBackgroundColor: return "SetBackgroundColor";
        case tag::DefineFont: return "DefineFont";
        case tag::DefineText: return "DefineText";
        case tag::DoAction: return "DoAction";
        case tag::DefineFontInfo: return "DefineFontInfo";
        case tag::DefineSound: return "DefineSound";
        case tag::StartSound: return "StartSound";
        case tag::DefineButtonSound: return "DefineButtonSound";
        case tag::SoundStreamHead: return "SoundStreamHead";
        case tag::SoundStreamBlock: return "SoundStreamBlock";
        case tag::DefineBitsLossless: return "DefineBitsLossless";
        case tag::DefineBitsJPEG2: return "DefineBitsJPEG2";
        case tag::DefineShape2: return "DefineShape2";
        case tag::DefineButtonCxform: return "DefineButtonCxform";
        case tag::Protect: return "Protect";
        case tag::PlaceObject2: return "PlaceObject2";
        case tag::RemoveObject2: return "RemoveObject2";
        case tag::DefineShape3: return "DefineShape3";
        case tag::DefineText2: return "DefineText2";
        case tag::DefineButton2: return "DefineButton2";
        case tag::DefineBitsJPEG3: return "DefineBitsJPEG3";
        case tag::DefineBitsLossless2: return "DefineBitsLossless2";
        case tag::DefineEditText: return "DefineEditText";
        case tag::DefineSprite: return "DefineSprite";
        case tag::FrameLabel: return "FrameLabel";
        case tag::SoundStreamHead2: return "SoundStreamHead2";
        case tag::DefineMorphShape: return "DefineMorphShape";
        case tag::DefineFont2: return "DefineFont2";
        case tag::ExportAssets: return "ExportAssets";
        case tag::ImportAssets: return "ImportAssets";
        case tag::DoInitAction: return "DoInitAction";
        case tag::DefineVideoStream: return "DefineVideoStream";
        case tag::VideoFrame: return "VideoFrame";
        case tag::DefineFontInfo2: return "DefineFontInfo2";
        case tag::FileAttributes: return "FileAttributes";
        case tag::PlaceObject3: return "PlaceObject3";
        case tag::ImportAssets2: return "ImportAssets2";
        // Both DoAbcOld and DoAbc give the same name, so a name cannot be mapped back to a single
        // code.
        case tag::DoAbcOld: return "DoABC";
        case tag::DefineFontAlignZones: return "DefineFontAlignZones";
        case tag::CSMTextSettings: return "CSMTextSettings";
        case tag::DefineFont3: return "DefineFont3";
        case tag::SymbolClass: return "SymbolClass";
        case tag::Metadata: return "Metadata";
        case tag::DefineScalingGrid: return "DefineScalingGrid";
        case tag::DoAbc: return "DoABC";
        case tag::DefineShape4: return "DefineShape4";
        case tag::DefineMorphShape2: return "DefineMorphShape2";
        case tag::DefineSceneAndFrameLabelData: return "DefineSceneAndFrameLabelData";
        case tag::DefineBinaryData: return "DefineBinaryData";
        case tag::DefineFontName: return "DefineFontName";
        case tag::StartSound2: return "StartSound2";
        case tag::DefineBitsJPEG4: return "DefineBitsJPEG4";
        case tag::DefineFont4: return "DefineFont4";
        default: return "unknown";
    }
}

std::vector<SwfTag> readTags(const std::uint8_t* data, std::size_t size, std::size_t base,
                             const char* where, bool* endTagSeen) {
    std::vector<SwfTag> tags;
    std::size_t pos = 0;
    // Cleared up front so the caller's flag is meaningful even for an empty block, which returns
    // no tags.
    if (endTagSeen != nullptr) *endTagSeen = false;
    while (pos < size) {
        SwfTag t;
        // Taken before pos moves, so the offset is that of the header and not of the body.
        t.offset = base + pos;
        if (size - pos < 2) {
            throw SwfError(std::string(where) + ": truncated tag header at byte " +
                           std::to_string(t.offset));
        }
        // Little-endian: ten bits of code above six bits of length. Bytes 0x43 0x02 make 0x0243,
        // which is code 9 with length 3.
        const std::uint16_t head = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        t.code = static_cast<std::uint16_t>(head >> 6);
        t.length = head & 0x3Fu;
        // 0x3F is a marker and not a length, so a body of 63 bytes or more needs the long form.
        // Bytes 0xBF 0x00 give code 2 and announce a 32-bit length.
        if (t.length == 0x3Fu) {
            if (size - pos < 4) {
                throw SwfError(std::string(where) + ": truncated long tag header at byte " +
                               std::to_string(t.offset));
            }
            // Each byte is widened before shifting, because shifting a promoted int left by 24
            // could reach its sign bit.
            t.length = static_cast<std::uint32_t>(data[pos]) |
                       (static_cast<std::uint32_t>(data[pos + 1]) << 8) |
                       (static_cast<std::uint32_t>(data[pos + 2]) << 16) |
                       (static_cast<std::uint32_t>(data[pos + 3]) << 24);
            t.longForm = true;
            pos += 4;
        }
        // Compared with the bytes left rather than as pos + length, which could wrap where size_t
        // has 32 bits. pos never exceeds size here, so the subtraction cannot go below zero.
        if (t.length > size - pos) {
            throw SwfError(std::string(where) + ": truncated: tag " + tagName(t.code) + " (" +
                           std::to_string(t.code) + ") at byte " + std::to_string(t.offset) +
                           " declares " + std::to_string(t.length) + " bytes, " +
                           std::to_string(size - pos) + " remain");
        }
        t.data = data + pos;
        pos += t.length;
        // The End tag passes the same length check, but it is not added to the list, and bytes
        // after it are ignored.
        if (t.code == tag::End) {
            if (endTagSeen != nullptr) *endTagSeen = true;
            break;
        }
        tags.push_back(t);
    }
    return tags;
}

}  // namespace swf
