// The movie's methods as the game calls them: a fixed table of names turned
// into changes of the object tree or of the focus, and the list model the
// library uses for lists and menus. Other names are accepted and logged.
#pragma once

#include <cstdint>

#include "call_value.h"
#include "object_node.h"
#include "yoxi_shim.h"

namespace shim {

// Spacing of list items along y, in movie units.
constexpr double kListItemSpacing = 44.0;

// Runs `method` on `target` for a live player. A null name or an empty target
// does nothing. The game's callback may run (a focus change); nothing of the
// player is touched after it returns.
void callMethod(YoxiPlayer* player, const NodeRef& target, FastName method,
                const CallArguments& args);

// YoxiPlayerCallMethodRS: the method on the node the path names (made when
// missing); nothing for a null method or a path that names no node.
void callMethodAtPath(YoxiPlayer* player, const YoxiValuePath* target, FastName method,
                      const CallArguments& args);

// YoxiPlayerCallFunctionRS: the function on the player's root; nothing for a
// null name.
void callFunction(YoxiPlayer* player, FastName function, const CallArguments& args);

// Appends a list item to `list`: named "__item<n>" after the number n of
// children before the call, at y = n x 44, with two frames, "label", "id"
// (n unless given) and "__listItem"; marks the list with "__isList".
NodeRef addListItem(YoxiObjectNode& list, const std::u16string& label, bool hasId, double id);

}  // namespace shim
