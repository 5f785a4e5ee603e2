/*
 * Keeps one list of player pointers, read and changed under shimState().mutex. The functions take
 * that mutex themselves and it is not recursive, so code already holding it must not call them.
 * Handles are compared as addresses and never dereferenced, so a stale one can be looked up
 * without touching its memory.
 */
#include "live_players.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "shim_state.h"

namespace shim {
namespace {

// Not owned: each player is freed by its destroy. Created on first use
// (thread-safe), released at process exit.
std::vector<YoxiPlayer*>& players() {
    static std::vector<YoxiPlayer*> list;
    return list;
}

}  // namespace

void listPlayer(YoxiPlayer* player) {
    std::lock_guard<std::mutex> lock(shimState().mutex);
    players().push_back(player);
}

bool unlistPlayer(YoxiPlayer* handle) {
    if (handle == nullptr) return false;
    std::lock_guard<std::mutex> lock(shimState().mutex);
    std::vector<YoxiPlayer*>& list = players();
    const auto it = std::find(list.begin(), list.end(), handle);
    if (it == list.end()) return false;
    // Erasing moves the later players down one place, which keeps creation order.
    list.erase(it);
    return true;
}

bool isLivePlayer(const YoxiPlayer* handle) {
    if (handle == nullptr) return false;
    std::lock_guard<std::mutex> lock(shimState().mutex);
    const std::vector<YoxiPlayer*>& list = players();
    return std::find(list.begin(), list.end(), handle) != list.end();
}

YoxiPlayer* livePlayer(YoxiPlayer* handle) { return isLivePlayer(handle) ? handle : nullptr; }

std::size_t livePlayerCount() {
    std::lock_guard<std::mutex> lock(shimState().mutex);
    return players().size();
}

std::vector<YoxiPlayer*> livePlayers() {
    std::lock_guard<std::mutex> lock(shimState().mutex);
    // The copy is complete before the lock is released.
    return players();
}

}  // namespace shim
