// Exported entry points: fast names, value paths and references.
#include <cstring>

#include "boundary.h"
#include "fast_name_table.h"
#include "live_players.h"
#include "text_arguments.h"
#include "utf.h"
#include "value_path.h"
#include "yoxi_shim.h"

using namespace shim;

extern "C" {

// The player is unused because names go into one table for the whole process, so a name made
// through one player is also the name for another. A caught exception gives a null name.
YOXI_API FastName YoxiPlayerCreateFastName(YoxiPlayer* /*player*/, const uint16_t* units,
                                           int32_t length) {
    return guarded<FastName>(nullptr, [&] {
        return FastNameTable::instance().intern(textFromUtf16Units(units, length));
    });
}

YOXI_API FastName YoxiPlayerCreateFastNameUTF8(YoxiPlayer* /*player*/, const char* text,
                                               int32_t length) {
    // A null text gives the empty name.
    return guarded<FastName>(
        nullptr, [&] { return FastNameTable::instance().intern(textFromUtf8Bytes(text, length)); });
}

// The handle goes through livePlayer first, so playerRootPath works on the looked-up player and
// not on the caller's raw pointer.
YOXI_API YoxiValuePath* YoxiPlayerRootPath(YoxiPlayer* player) {
    return guarded<YoxiValuePath*>(nullptr, [&] { return playerRootPath(livePlayer(player)); });
}

YOXI_API YoxiValuePath* YoxiPlayerCallbackResultPath(YoxiPlayer* player) {
    return guarded<YoxiValuePath*>(nullptr,
                                   [&] { return playerCallbackResultPath(livePlayer(player)); });
}

YOXI_API int32_t YoxiValuePathMakeNameRef(YoxiValuePath* result, const YoxiValuePath* parent,
                                          const char* name) {
    return guarded<int32_t>(0, [&]() -> int32_t {
        // All three pointers are checked before any work, since strlen and the two dereferences
        // below need them; 0 tells the caller that no path was made.
        if (result == nullptr || parent == nullptr || name == nullptr) return 0;
        // The UTF-8 name is converted because the table is keyed by UTF-16 text. Interning comes
        // before makeNamePath, so if it throws, *result is still untouched.
        const FastName interned =
            FastNameTable::instance().intern(utf8ToUtf16(name, std::strlen(name)));
        makeNamePath(*result, *parent, interned);
        return 1;
    });
}

// Takes a name that is already interned, which saves the conversion and table lookup of
// YoxiValuePathMakeNameRef. With a null result or parent nothing is written, and the caller is not
// told.
YOXI_API void YoxiValuePathMakeNameRefFast(YoxiValuePath* result, const YoxiValuePath* parent,
                                           FastName name) {
    guardedVoid([&] {
        if (result != nullptr && parent != nullptr) makeNamePath(*result, *parent, name);
    });
}

// The index is not checked against the array here, so making the path says nothing about whether
// the element exists.
YOXI_API void YoxiValuePathMakeArrayRef(YoxiValuePath* result, const YoxiValuePath* parent,
                                        int32_t index) {
    guardedVoid([&] {
        if (result != nullptr && parent != nullptr) makeArrayPath(*result, *parent, index);
    });
}

YOXI_API void YoxiValuePathFromRef(YoxiValuePath* result, YoxiPlayer* player, YoxiValueRef ref) {
    // The player handle is stored as given; it is checked when the path is used.
    guardedVoid([&] {
        if (result != nullptr) makeRefPath(*result, player, ref);
    });
}

YOXI_API void YoxiValuePathSetParent(YoxiValuePath* path, const YoxiValuePath* parent) {
    guardedVoid([&] {
        // Only the pointer is stored, so the parent must outlive its use through this path. Kind,
        // name and index stay as they were, and a null parent is accepted.
        if (path != nullptr) path->parentPath = parent;
    });
}

YOXI_API void YoxiValuePathSetArrayIndex(YoxiValuePath* path, int32_t index) {
    guardedVoid([&] {
        if (path == nullptr) return;
        // Index and kind change together, because the kind says which step the path takes. After a
        // name path is given index 3, its kind is YOXI_PATH_ARRAY_INDEX and the old name merely
        // remains in its field.
        path->arrayIndex = index;
        path->kind = YOXI_PATH_ARRAY_INDEX;
    });
}

YOXI_API void YoxiValuePathSetName(YoxiValuePath* path, FastName name) {
    guardedVoid([&] {
        if (path == nullptr) return;
        // The reverse switch: the path becomes a name step, and an earlier arrayIndex stays
        // stored. The parent is kept, so one path can be reused for several members.
        path->name = name;
        path->kind = YOXI_PATH_NAME;
    });
}

// Tests for null and nothing more; a result of 1 does not show that the object behind the ref
// still exists.
YOXI_API int32_t YoxiValueRefCheck(YoxiValueRef ref) {
    return guarded<int32_t>(0, [&] { return ref != nullptr ? 1 : 0; });
}

YOXI_API YoxiValueRef YoxiValueRefFromPath(const YoxiValuePath* path) {
    // The temporary from resolveValuePath lives until the full expression ends, so the pointer
    // from get() is used by refOf before that temporary is destroyed.
    return guarded<YoxiValueRef>(nullptr,
                                 [&] { return refOf(resolveValuePath(path, true).get()); });
}

YOXI_API YoxiValueRef YoxiValueRefFromTempRef(YoxiPlayer* /*player*/, YoxiTempRef ref) {
    // The two kinds of ref are the same address.
    return guarded<YoxiValueRef>(nullptr, [&] { return ref; });
}

YOXI_API int32_t YoxiIsValueRefSameObjectAsTempRef(YoxiValueRef ref, YoxiTempRef tempRef) {
    // Compares addresses, not contents: two separate objects with equal members give 0, while two
    // null refs give 1.
    return guarded<int32_t>(0, [&] { return ref == tempRef ? 1 : 0; });
}

YOXI_API int32_t YoxiIsValueRefSameObjectAsValuePath(YoxiValueRef ref, const YoxiValuePath* path,
                                                     FastName name, const char* nameUTF8) {
    return guarded<int32_t>(
        0, [&] { return isRefSameObjectAsPath(ref, path, name, nameUTF8) ? 1 : 0; });
}

// The player is looked up but not tested here, so createArrayRef also receives the null of a
// missing player, along with the count as given.
YOXI_API YoxiValueRef YoxiValueRefCreateArray(YoxiPlayer* player, int32_t count) {
    return guarded<YoxiValueRef>(nullptr,
                                 [&] { return createArrayRef(livePlayer(player), count); });
}

YOXI_API YoxiValueRef YoxiValueRefCreateEmptyObject(YoxiPlayer* player) {
    return guarded<YoxiValueRef>(nullptr, [&] { return createEmptyObjectRef(livePlayer(player)); });
}

}  // extern "C"
