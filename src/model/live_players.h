// The live players: every player created and not yet destroyed, in creation
// order. Handles come from the game and from path records in the game's
// memory, so each one is checked here before it is used: a stale or foreign
// handle is treated like a null one. Guarded by the process mutex.
#pragma once

#include <cstddef>
#include <vector>

struct YoxiPlayer;

namespace shim {

// Adds a new player at the end of the list.
void listPlayer(YoxiPlayer* player);

// Removes a live player from the list; false when it was not listed.
bool unlistPlayer(YoxiPlayer* handle);

// Whether the handle is a player that was created and not yet destroyed.
bool isLivePlayer(const YoxiPlayer* handle);

// The handle when it is a live player, else null: the one check every entry
// point that takes a player makes.
YoxiPlayer* livePlayer(YoxiPlayer* handle);

// How many players are live.
std::size_t livePlayerCount();

// A copy of the list, in creation order.
std::vector<YoxiPlayer*> livePlayers();

}  // namespace shim
