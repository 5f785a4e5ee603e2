// Value paths: the game's 40-byte path records, resolved to nodes of a
// player's tree, with creation of missing nodes on demand for writes.
//
// A path is a chain of records, each naming one step from its parent: a
// property or child name, an array slot, or an object the game holds a ref
// to. The records live in the game's memory and are only read here; the
// `player` handle and the `ref` address in them are checked before use, so a
// destroyed player or a stale ref resolves to nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "object_node.h"
#include "yoxi_shim.h"

namespace shim {

enum class PathKind : std::int32_t {
    Root = YOXI_PATH_ROOT,
    Name = YOXI_PATH_NAME,
    ArrayIndex = YOXI_PATH_ARRAY_INDEX,
    FromRef = YOXI_PATH_FROM_REF,
};

// The longest chain of parent records a path may have. A game can link
// records into a loop (a record that is its own ancestor); the walk stops
// there and the path resolves to nothing instead of running forever.
constexpr std::size_t kMaxPathDepth = 4096;

// The node a path names, or empty. With `create`, missing name steps become
// new named children and missing or non-object array slots new nodes.
NodeRef resolveValuePath(const YoxiValuePath* path, bool create);

struct ResolvedTarget {
    NodeRef node;                 // empty when the path resolved to nothing
    std::u16string propertyName;  // the sub-name, when hasName
    bool hasName = false;
};

// The path's node plus the property named by the fast name (preferred) or
// the zero-terminated UTF-8 name. The path is resolved first in every case,
// so with `create` its nodes exist even when no sub-name was given.
ResolvedTarget resolveTarget(const YoxiValuePath* path, FastName name, const char* nameUtf8,
                             bool create);

// A node's address as the game sees it, and back (checked against the live
// node table; empty for 0 or an address where no live node is).
inline YoxiValueRef refOf(const YoxiObjectNode* node) {
    return reinterpret_cast<YoxiValueRef>(const_cast<YoxiObjectNode*>(node));
}
NodeRef nodeOfRef(YoxiValueRef ref);

// Filling and editing path records (no name or ref is validated).
void makeNamePath(YoxiValuePath& result, const YoxiValuePath& parent, FastName name);
void makeArrayPath(YoxiValuePath& result, const YoxiValuePath& parent, std::int32_t index);
void makeRefPath(YoxiValuePath& result, YoxiPlayer* player, YoxiValueRef ref);

// The player's own records, made on first request and owned by the player.
// The player must be live (or null, giving null).
YoxiValuePath* playerRootPath(YoxiPlayer* player);
YoxiValuePath* playerCallbackResultPath(YoxiPlayer* player);

// New array / object nodes kept alive by the player's root child list. A
// null player (or one without a root) gets 0 and nothing is made.
YoxiValueRef createArrayRef(YoxiPlayer* player, std::int32_t count);
YoxiValueRef createEmptyObjectRef(YoxiPlayer* player);

// With a sub-name: whether that property holds an Object whose node is at
// `ref`; without: whether the path's node (0 when none) is at `ref`.
bool isRefSameObjectAsPath(YoxiValueRef ref, const YoxiValuePath* path, FastName name,
                           const char* nameUtf8);

}  // namespace shim
