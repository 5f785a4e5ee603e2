// Timelines: the main movie's and each sprite's frames, as the display-list
// changes (place, move, remove) and labels of each frame. The display list
// of any frame is computed from them on demand, so a long timeline costs
// only its own tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "swf_filter.h"
#include "swf_records.h"
#include "swf_tag.h"

namespace swf {

// Blend modes of PlaceObject3 and DefineButton2 records.
constexpr std::uint8_t kBlendNormal = 1;  // 0 too
constexpr std::uint8_t kBlendLayer = 2;
constexpr std::uint8_t kBlendMultiply = 3;
constexpr std::uint8_t kBlendScreen = 4;
constexpr std::uint8_t kBlendLighten = 5;
constexpr std::uint8_t kBlendDarken = 6;
constexpr std::uint8_t kBlendDifference = 7;
constexpr std::uint8_t kBlendAdd = 8;
constexpr std::uint8_t kBlendSubtract = 9;
constexpr std::uint8_t kBlendInvert = 10;
constexpr std::uint8_t kBlendAlpha = 11;
constexpr std::uint8_t kBlendErase = 12;
constexpr std::uint8_t kBlendOverlay = 13;
constexpr std::uint8_t kBlendHardLight = 14;

// One character placed at a depth, with what the placement gave it.
struct SwfPlacement {
    std::uint16_t depth = 0;
    std::uint16_t characterId = 0;
    SwfMatrix matrix;
    SwfColorTransform colorTransform;
    std::string name;             // instance name, empty for none
    std::string className;        // PlaceObject3's class name, empty for none
    std::uint16_t clipDepth = 0;  // non-zero: a mask over depths up to this one
    std::uint16_t ratio = 0;
    int filterCount = 0;
    std::vector<SwfFilter> filters;
    std::uint8_t blendMode = 0;  // 0 or 1: normal
    bool visible = true;
    bool hasClipActions = false;
};

struct SwfDisplayChange {
    enum Kind { Place, Remove } kind = Place;
    int tagVersion = 2;  // 1, 2 or 3 for PlaceObject..PlaceObject3
    bool move = false;
    bool hasCharacter = false, hasMatrix = false, hasColorTransform = false;
    bool hasName = false, hasClipDepth = false, hasRatio = false, hasClassName = false;
    bool hasFilters = false, hasBlendMode = false, hasVisible = false;
    SwfPlacement placement;  // the fields given; for Remove only the depth
};

struct SwfFrame {
    std::vector<SwfDisplayChange> changes;
    std::vector<std::string> labels;
    // A DoAction of the frame holds a stop action (ActionStop): the timeline
    // halts on this frame. Frame scripts of ActionScript 3 (DoABC) are not read.
    bool stops = false;
};

// Whether DoAction bytes hold a stop action (code 0x07), read record by
// record up to the end action or the end of the bytes.
bool actionsHoldStop(const std::uint8_t* bytes, std::size_t length);

// Display list: placements by depth, lowest (drawn first) first.
using SwfDisplayList = std::map<std::uint16_t, SwfPlacement>;

struct SwfTimeline {
    std::uint16_t declaredFrameCount = 0;
    std::vector<SwfFrame> frames;

    // The display list once frame `index` (0-based) has been shown; an empty
    // list beyond the last frame.
    SwfDisplayList displayList(std::size_t index) const;
    std::size_t frameCount() const { return frames.size(); }
};

// Adds a control tag (ShowFrame, FrameLabel, PlaceObject*, RemoveObject*)
// to a timeline under construction, `current` being the frame being built.
// False for any other tag, which the caller handles.
bool addTimelineTag(const SwfTag& t, SwfTimeline& timeline, SwfFrame& current);
// Ends a timeline: changes after the last ShowFrame make one more frame.
void finishTimeline(SwfTimeline& timeline, SwfFrame& current);

// The display-list change of a PlaceObject, PlaceObject2 or PlaceObject3
// tag, or of a RemoveObject/RemoveObject2 tag.
SwfDisplayChange readDisplayChange(const SwfTag& t);

}  // namespace swf
