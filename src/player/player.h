// The player: one per movie the game hands over. Creating, destroying and
// ticking it; its record (model/player_record.h) is what the handle points at.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "discovery.h"
#include "player_record.h"
#include "yoxi_shim.h"

namespace shim {

// Makes a player for a movie: identifies it, builds its tree (and its RML
// document when that presentation is on) and lists it among the live
// players; an unknown movie is recorded for discovery when that is on
// (player/discovery.h). Never fails.
YoxiPlayer* createPlayer(const void* bytes, std::uint32_t size, const std::string& hint,
                         MovieSource source = MovieSource::Memory);

// Logs, releases what the player owns and frees it. The caller has already
// removed it from the player list.
void destroyPlayer(YoxiPlayer* player);

// Destroys a live player: unlists it, then destroys it. Destroying a handle
// twice, or one never created, does nothing.
void destroyLivePlayer(YoxiPlayer* handle);

// Advances the frame clock; logs "init tick: %s" when logInit is set.
void tickPlayer(YoxiPlayer* player, bool logInit);
// The same with the clock reading given (tests drive the clock with it).
void tickPlayerAt(YoxiPlayer* player, bool logInit, std::int64_t nowNs);

// Whether a tick is due now, or at the given clock reading.
bool playerReadyToTick(const YoxiPlayer* player);
bool playerReadyToTickAt(const YoxiPlayer* player, std::int64_t nowNs);

// The tick period for a frame rate, in nanoseconds: 1e9 / rate truncated,
// or 33 333 333 for a rate of 1.0 or less or NaN.
std::int64_t tickPeriodNs(float frameRate);

// Fills `out` from the player (all zero for null).
void fillProperties(const YoxiPlayer* player, PlayerProperties& out);

}  // namespace shim
