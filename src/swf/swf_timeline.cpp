/*
 * Collects display-list tags into frames and replays them into the list a frame shows. The caller
 * feeds tags one by one to addTimelineTag with a frame under construction, then ends with
 * finishTimeline. readDisplayChange decodes a tag into values plus flags saying which of them were
 * present, and apply uses those flags to update an existing placement. Frames hold changes, not
 * results, so their order and that of the changes within them must be kept.
 */
#include "swf_timeline.h"

#include <string>
#include <utility>

#include "swf_bit_reader.h"
#include "swf_filter.h"

namespace swf {
namespace {

std::string tagWhere(const SwfTag& t) {
    return std::string("tag ") + tagName(t.code) + " at byte " + std::to_string(t.offset);
}

void apply(const SwfDisplayChange& c, SwfDisplayList& list) {
    const std::uint16_t depth = c.placement.depth;
    if (c.kind == SwfDisplayChange::Remove) {
        list.erase(depth);
        return;
    }
    auto it = list.find(depth);
    if (!c.move || it == list.end()) {
        // A new placement (or a move of nothing, which only a character makes
        // into one).
        if (!c.hasCharacter) return;
        // Replaces whatever stood at this depth as a whole: fields the tag did not give take their
        // defaults, not the old object's values.
        SwfPlacement p = c.placement;
        list[depth] = p;
        return;
    }
    SwfPlacement& p = it->second;
    const SwfPlacement& n = c.placement;
    // A move that gives just a matrix keeps the character, colour transform and name as earlier
    // changes left them.
    if (c.hasCharacter) p.characterId = n.characterId;
    if (c.hasMatrix) p.matrix = n.matrix;
    if (c.hasColorTransform) p.colorTransform = n.colorTransform;
    if (c.hasName) p.name = n.name;
    if (c.hasClassName) p.className = n.className;
    if (c.hasClipDepth) p.clipDepth = n.clipDepth;
    if (c.hasRatio) p.ratio = n.ratio;
    if (c.hasFilters) {
        p.filterCount = n.filterCount;
        p.filters = n.filters;
    }
    if (c.hasBlendMode) p.blendMode = n.blendMode;
    if (c.hasVisible) p.visible = n.visible;
}

}  // namespace

SwfDisplayList SwfTimeline::displayList(std::size_t index) const {
    SwfDisplayList list;
    if (index >= frames.size()) return list;
    // Starts from an empty list on every call and keeps no cache, so asking for index 100 replays
    // 101 frames.
    for (std::size_t f = 0; f <= index; ++f) {
        for (const SwfDisplayChange& c : frames[f].changes) apply(c, list);
    }
    return list;
}

SwfDisplayChange readDisplayChange(const SwfTag& t) {
    SwfBitReader in(t.data, t.length, tagWhere(t), t.offset);
    SwfDisplayChange c;
    SwfPlacement& p = c.placement;
    switch (t.code) {
        case tag::RemoveObject:
            c.kind = SwfDisplayChange::Remove;
            // Read only to reach the depth; removal goes by depth alone.
            in.u16();  // character
            p.depth = in.u16();
            return c;
        case tag::RemoveObject2:
            c.kind = SwfDisplayChange::Remove;
            p.depth = in.u16();
            return c;
        case tag::PlaceObject:
            c.tagVersion = 1;
            c.hasCharacter = c.hasMatrix = true;
            p.characterId = in.u16();
            p.depth = in.u16();
            p.matrix = readMatrix(in);
            // This form has no flags: bytes left after the matrix are what shows that a colour
            // transform is present.
            if (!in.atEnd()) {
                c.hasColorTransform = true;
                p.colorTransform = readColorTransform(in, false);
            }
            return c;
        default: break;
    }
    c.tagVersion = t.code == tag::PlaceObject3 ? 3 : 2;
    const std::uint8_t f1 = in.u8();
    // Version 2 has no second flag byte; zero switches off the features that depend on it.
    const std::uint8_t f2 = c.tagVersion == 3 ? in.u8() : 0;
    p.hasClipActions = (f1 & 0x80) != 0;
    c.hasClipDepth = (f1 & 0x40) != 0;
    c.hasName = (f1 & 0x20) != 0;
    c.hasRatio = (f1 & 0x10) != 0;
    c.hasColorTransform = (f1 & 0x08) != 0;
    c.hasMatrix = (f1 & 0x04) != 0;
    c.hasCharacter = (f1 & 0x02) != 0;
    c.move = (f1 & 0x01) != 0;
    const bool hasImage = (f2 & 0x10) != 0;
    c.hasClassName = (f2 & 0x08) != 0 || (hasImage && c.hasCharacter);
    c.hasVisible = (f2 & 0x20) != 0;
    c.hasBlendMode = (f2 & 0x02) != 0;
    c.hasFilters = (f2 & 0x01) != 0;
    const bool hasCacheAsBitmap = (f2 & 0x04) != 0;
    const bool hasBackground = (f2 & 0x40) != 0;
    // From here on the format fixes the order, and the flags alone tell which fields exist, so
    // each one present must be read even if unused.
    p.depth = in.u16();
    if (c.tagVersion == 3 && c.hasClassName) p.className = in.string();
    if (c.hasCharacter) p.characterId = in.u16();
    if (c.hasMatrix) p.matrix = readMatrix(in);
    if (c.hasColorTransform) p.colorTransform = readColorTransform(in, true);
    if (c.hasRatio) p.ratio = in.u16();
    if (c.hasName) p.name = in.string();
    if (c.hasClipDepth) p.clipDepth = in.u16();
    if (c.hasFilters) {
        p.filters = readFilterList(in);
        p.filterCount = static_cast<int>(p.filters.size());
    }
    if (c.hasBlendMode) p.blendMode = in.u8();
    // The value is dropped, but the byte must be consumed for the visibility to be read from the
    // right place.
    if (hasCacheAsBitmap) in.u8();
    if (c.hasVisible) p.visible = in.u8() != 0;
    if (hasBackground) in.u32();
    // Clip actions (code) follow and are not read.
    return c;
}

bool addTimelineTag(const SwfTag& t, SwfTimeline& timeline, SwfFrame& current) {
    switch (t.code) {
        case tag::ShowFrame:
            timeline.frames.push_back(std::move(current));
            // A moved-from frame is not guaranteed to be empty, and its `stops` would keep its
            // value, so the next frame needs a fresh one.
            current = SwfFrame{};
            return true;
        case tag::FrameLabel: {
            SwfBitReader in(t.data, t.length, tagWhere(t), t.offset);
            current.labels.push_back(in.string());
            return true;
        }
        case tag::PlaceObject:
        case tag::PlaceObject2:
        case tag::PlaceObject3:
        case tag::RemoveObject:
        case tag::RemoveObject2: current.changes.push_back(readDisplayChange(t)); return true;
        case tag::DoAction:
            // Noted for the frame; the caller still counts it as code.
            if (actionsHoldStop(t.data, t.length)) current.stops = true;
            return false;
        default: return false;
    }
}

bool actionsHoldStop(const std::uint8_t* bytes, std::size_t length) {
    constexpr std::uint8_t kActionEnd = 0x00;
    constexpr std::uint8_t kActionStop = 0x07;
    std::size_t at = 0;
    while (at < length) {
        const std::uint8_t code = bytes[at++];
        if (code == kActionEnd) return false;
        if (code == kActionStop) return true;
        // Codes from 0x80 carry a 16-bit length and that many bytes.
        if (code >= 0x80) {
            if (length - at < 2) return false;
            const std::size_t size = bytes[at] | (static_cast<std::size_t>(bytes[at + 1]) << 8);
            at += 2;
            if (length - at < size) return false;
            // The payload is stepped over whole, so a 0x07 inside it is not taken for a stop: in
            // 96 02 00 07 00 07 the length is 2, the scan resumes at index 5, and the stop found
            // is the last byte.
            at += size;
        }
    }
    return false;
}

void finishTimeline(SwfTimeline& timeline, SwfFrame& current) {
    // A timeline whose last tag was ShowFrame leaves `current` empty and gains no extra frame. The
    // reset below means a repeated call adds nothing.
    if (!current.changes.empty() || !current.labels.empty()) {
        timeline.frames.push_back(std::move(current));
        current = SwfFrame{};
    }
}

}  // namespace swf
