// Exported entry points: input event records, dispatch and focus.
#include <cstdint>
#include <cstring>

#include "boundary.h"
#include "focus.h"
#include "focus_list.h"
#include "live_players.h"
#include "navigation.h"
#include "yoxi_shim.h"

using namespace shim;

namespace {

// Every constructor starts from an all-zero record.
void makeEvent(InputEventRecord* event, int32_t type) {
    // Returning here does not stop the caller, so builders that fill more fields test the pointer
    // again.
    if (event == nullptr) return;
    // Clearing first means any field a builder leaves alone reads 0, including second, which
    // YoxiPlayerDispatchEventRS copies into its result.
    std::memset(event, 0, sizeof *event);
    event->type = type;
}

}  // namespace

extern "C" {

YOXI_API void YoxiMakeEventNone(InputEventRecord* event) { makeEvent(event, YOXI_EVENT_NONE); }

// Arguments after the record are accepted but never read, so the new size is not kept: the event
// carries its type alone.
YOXI_API void YoxiMakeEventResize(InputEventRecord* event, ...) {
    makeEvent(event, YOXI_EVENT_RESIZE);
}

// The caller's kind becomes the type unchecked, and the remaining arguments are dropped, so x and
// y stay 0.
YOXI_API void YoxiMakeEventMouseButton(InputEventRecord* event, int32_t kind, ...) {
    makeEvent(event, kind);
}

YOXI_API void YoxiMakeEventActivate(InputEventRecord* event, int32_t kind, ...) {
    makeEvent(event, kind);
}

YOXI_API void YoxiMakeEventMouseLeave(InputEventRecord* event) {
    makeEvent(event, YOXI_EVENT_MOUSE_LEAVE);
}

YOXI_API void YoxiMakeEventMouseMove(InputEventRecord* event, int32_t x, int32_t y) {
    makeEvent(event, YOXI_EVENT_MOUSE_MOVE);
    if (event == nullptr) return;
    event->x = x;
    event->y = y;
}

// Only the low half of delta counts: 65416 is 0xFF88, which is stored as -120, and 70000 is stored
// as 4464.
YOXI_API void YoxiMakeEventMouseWheel(InputEventRecord* event, int32_t delta) {
    makeEvent(event, YOXI_EVENT_MOUSE_WHEEL);
    if (event == nullptr) return;
    // The low 16 bits, sign-extended.
    event->code =
        static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(delta) & 0xFFFFu));
}

// Unlike the wheel delta, keyCode is stored at full width. The kind is not checked to be a key
// event.
YOXI_API void YoxiMakeEventKey(InputEventRecord* event, int32_t kind, int32_t keyCode,
                               int32_t location) {
    makeEvent(event, kind);
    if (event == nullptr) return;
    event->code = keyCode;
    event->location = location;
}

YOXI_API void YoxiMakeEventChar(InputEventRecord* event, int32_t character) {
    makeEvent(event, YOXI_EVENT_CHAR);
    if (event != nullptr) event->code = character;
}

YOXI_API void YoxiMakeEventFocusLost(InputEventRecord* event) {
    makeEvent(event, YOXI_EVENT_FOCUS_LOST);
}

YOXI_API void YoxiMakeEventFocusGained(InputEventRecord* event, int32_t value) {
    makeEvent(event, YOXI_EVENT_FOCUS_GAINED);
    if (event != nullptr) event->code = value;
}

YOXI_API int32_t YoxiPlayerDispatchEventRS(YoxiPlayer* player, const InputEventRecord* event,
                                           EventResultRecord* result) {
    // Filled before the guarded call, so the result holds zeros and the event's second even when
    // the player is not live. The dispatch itself never receives this record.
    if (result != nullptr) {
        std::memset(result, 0, sizeof *result);
        result->second = event != nullptr ? event->second : 0;
    }
    return guarded<int32_t>(0, [&]() -> int32_t {
        YoxiPlayer* p = livePlayer(player);
        return p != nullptr ? dispatchEvent(p, event) : 0;
    });
}

YOXI_API int32_t YoxiPlayerGetFocusableObjects(YoxiPlayer* player, void** focused,
                                               FocusableItem* items, int32_t maxItems,
                                               int32_t* count) {
    // Both outputs get their empty values first, so a player that is not live leaves null and 0
    // behind, not stale data.
    if (focused != nullptr) *focused = nullptr;
    if (count != nullptr) *count = 0;
    guardedVoid([&] {
        YoxiPlayer* p = livePlayer(player);
        if (p == nullptr) return;
        if (focused != nullptr) *focused = focusedNodeOf(p).get();
        const int32_t written = fillFocusableItems(*p, items, maxItems);
        // A zero or negative return leaves the count at 0. Callers should rely on the count, since
        // the return value is 1 in every case.
        if (count != nullptr && written > 0) *count = written;
    });
    return 1;
}

// The node is passed on as a bare address, and only for a live player; further arguments are
// ignored.
YOXI_API void YoxiPlayerSetFocusRS(YoxiPlayer* player, void* node, ...) {
    guardedVoid([&] {
        if (YoxiPlayer* p = livePlayer(player)) setFocusByAddress(p, node);
    });
}

YOXI_API int32_t YoxiPlayerHasFocusedEditableTextfield(YoxiPlayer* /*player*/) { return 0; }

// Answers -1 without looking at the player or the other arguments, so no caller's buffer is
// written.
YOXI_API int32_t YoxiPlayerCopyUTF8(YoxiPlayer* /*player*/, ...) { return -1; }

YOXI_API int32_t YoxiPlayerCopyUTF16(YoxiPlayer* /*player*/, ...) { return -1; }

}  // extern "C"
