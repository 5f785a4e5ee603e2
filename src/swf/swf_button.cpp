/*
 * Reads a button tag front to back: id, the version 2 header, then state records up to a zero
 * flags byte. The button-wide colour transform keeps its default here.
 */
#include "swf_button.h"

#include "swf_filter.h"

namespace swf {

SwfButton readDefineButton(SwfBitReader& in, int version) {
    SwfButton b;
    b.version = version;
    b.id = in.u16();
    std::uint16_t actionOffset = 0;
    if (version >= 2) {
        b.trackAsMenu = (in.u8() & 1) != 0;
        actionOffset = in.u16();
    }
    while (true) {
        const std::uint8_t flags = in.u8();
        if (flags == 0) break;
        SwfButtonRecord r;
        const bool hasBlend = (flags & 0x20) != 0;
        const bool hasFilters = (flags & 0x10) != 0;
        r.hitTest = (flags & 0x08) != 0;
        r.down = (flags & 0x04) != 0;
        r.over = (flags & 0x02) != 0;
        r.up = (flags & 0x01) != 0;
        r.characterId = in.u16();
        r.depth = in.u16();
        r.matrix = readMatrix(in);
        // Version 1 records stop at the matrix, so the filter and blend bits take effect only
        // here.
        if (version >= 2) {
            r.colorTransform = readColorTransform(in, true);
            if (hasFilters) {
                r.filters = readFilterList(in);
                r.filterCount = static_cast<int>(r.filters.size());
            }
            if (hasBlend) r.blendMode = in.u8();
        }
        b.records.push_back(r);
    }
    // In version 1 a single byte left over is just the end marker of an empty action list.
    b.hasActions = version >= 2 ? actionOffset != 0 : in.remaining() > 1;
    in.skip(in.remaining());
    return b;
}

}  // namespace swf
