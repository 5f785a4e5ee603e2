/*
 * Merges repeated calls and empty reads into counted entries, and turns value paths into the
 * dotted text they are filed under. A read enters through the free noteMissingRead, which climbs
 * the path to find the player, has valuePathText name the path and hands the text to that player's
 * record. A record keeps entries in vectors in order of first arrival, with maps from key to
 * position; nothing is removed, so positions stay right. It takes no lock, so calls on the same
 * record must not overlap.
 */
#include "discovery_record.h"

#include <atomic>
#include <cstdlib>
#include <utility>

#include "fast_name_table.h"
#include "live_players.h"
#include "number_text.h"
#include "object_node.h"
#include "player_record.h"
#include "utf.h"
#include "value_path.h"

namespace shim {
namespace {

// -1 not read yet, 0 off, 1 on.
std::atomic<int> discoveryState{-1};

// The name chain of a node from below the root down to it; "root" for a
// node without a parent.
std::string nodeNames(const YoxiObjectNode& node) {
    if (node.parent.expired()) return "root";
    std::string text = utf16ToUtf8(node.name);
    NodeRef parent = node.parent.lock();
    // Each pass puts a parent's name in front and stops at the root, whose own name is left out:
    // for a title in a menu under the root, "title" becomes "menu.title".
    for (std::size_t depth = 0; parent && !parent->parent.expired() && depth < kMaxPathDepth;
         ++depth) {
        text = utf16ToUtf8(parent->name) + "." + text;
        if (text.size() > DiscoveryRecord::kMaxPathBytes) break;
        parent = parent->parent.lock();
    }
    return text;
}

void appendStep(std::string& text, const std::string& name) {
    if (!text.empty()) text += '.';
    text += name;
}

}  // namespace

bool discoveryOn() {
    int state = discoveryState.load(std::memory_order_relaxed);
    if (state < 0) {
        const char* value = std::getenv("YOXI_SHIM_DISCOVER");
        // Unset, empty or any first character but '1' means off. Threads that get here together
        // store the same answer, so no lock is needed.
        state = value != nullptr && value[0] == '1' ? 1 : 0;
        discoveryState.store(state, std::memory_order_relaxed);
    }
    return state == 1;
}

void forgetDiscoverySwitch() { discoveryState.store(-1, std::memory_order_relaxed); }

std::string cutText(std::string text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // With bytes 4 and "abcé" (5 bytes), text[4] is the second byte of é, so end drops to 3 and
    // the result is "abc...". The dots come on top of the limit.
    std::size_t end = bytes;
    // Not inside a multi-byte sequence: back up over continuation bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
    text.resize(end);
    text += "...";
    return text;
}

void DiscoveryRecord::noteCall(std::string target, std::string method, std::string types,
                               std::string arguments) {
    target = cutText(std::move(target), kMaxPathBytes);
    method = cutText(std::move(method), kMaxPathBytes);
    // The zero bytes keep the parts apart, so target "a" with method "bc" does not match "ab" with
    // "c". Types go in uncut, so lists that differ only beyond the kept text stay separate calls.
    std::string key = target;
    key += '\0';
    key += method;
    key += '\0';
    key += types;
    const auto found = callIndex_.find(key);
    if (found != callIndex_.end()) {
        ++calls_[found->second].times;
        return;
    }
    // Checked after the lookup, so calls already kept go on counting when the list is full.
    if (calls_.size() >= kMaxCalls) {
        ++callsNotKept_;
        return;
    }
    callIndex_.emplace(std::move(key), calls_.size());
    calls_.push_back(Call{std::move(target), std::move(method), cutText(types, kMaxArgumentBytes),
                          cutText(std::move(arguments), kMaxArgumentBytes), 1});
}

void DiscoveryRecord::noteMissingRead(std::string path) {
    // Cut before the lookup, so the key equals the stored text.
    path = cutText(std::move(path), kMaxPathBytes);
    const auto found = pathIndex_.find(path);
    if (found != pathIndex_.end()) {
        ++paths_[found->second].times;
        return;
    }
    if (paths_.size() >= kMaxPaths) {
        ++readsNotKept_;
        return;
    }
    pathIndex_.emplace(path, paths_.size());
    paths_.push_back(Path{std::move(path), 1});
}

std::string valuePathText(const YoxiValuePath* path, FastName name, const char* nameUtf8) {
    // The records from the leaf up to the top, at most kMaxPathDepth of them
    // (a chain may loop), then named from the top down.
    std::vector<const YoxiValuePath*> steps;
    const YoxiValuePath* top = path;
    // A Root record, or one without a parent, ends the climb and stays out of `steps`: for
    // list[2].label under a Root, `steps` holds label, [2], list.
    while (top != nullptr && static_cast<PathKind>(top->kind) != PathKind::Root &&
           top->parentPath != nullptr && steps.size() < kMaxPathDepth) {
        steps.push_back(top);
        top = top->parentPath;
    }
    std::string text;
    if (top != nullptr && static_cast<PathKind>(top->kind) == PathKind::FromRef) {
        const NodeRef node = top->ref != nullptr ? nodeOfRef(top->ref) : nullptr;
        text = node ? nodeNames(*node) : "?";
        // Cleared so that a child reads "menu", not "root.menu"; the return puts "root" back when
        // nothing follows.
        if (text == "root") text.clear();
    } else if (top != nullptr && static_cast<PathKind>(top->kind) == PathKind::Name &&
               top->name != nullptr) {
        text = utf16ToUtf8(fastNameText(top->name));
    }
    for (std::size_t i = steps.size(); i-- > 0 && text.size() <= DiscoveryRecord::kMaxPathBytes;) {
        const YoxiValuePath& step = *steps[i];
        switch (static_cast<PathKind>(step.kind)) {
            case PathKind::Name:
                appendStep(text, step.name != nullptr ? utf16ToUtf8(fastNameText(step.name)) : "?");
                break;
            case PathKind::ArrayIndex: text += '[' + formatInt64(step.arrayIndex) + ']'; break;
            case PathKind::FromRef: {
                const NodeRef node = step.ref != nullptr ? nodeOfRef(step.ref) : nullptr;
                // A node's names already run from below the root, so they replace the text
                // gathered so far instead of extending it.
                text = node ? nodeNames(*node) : "?";
                if (text == "root") text.clear();
                break;
            }
            case PathKind::Root: break;
        }
    }
    if (name != nullptr) {
        appendStep(text, utf16ToUtf8(fastNameText(name)));
    } else if (nameUtf8 != nullptr) {
        std::size_t length = 0;
        while (length < DiscoveryRecord::kMaxPathBytes && nameUtf8[length] != '\0') ++length;
        appendStep(text, std::string(nameUtf8, length));
    }
    return text.empty() ? "root" : text;
}

void noteMissingRead(const YoxiValuePath* path, FastName name, const char* nameUtf8) {
    if (path == nullptr) return;
    const YoxiValuePath* top = path;
    for (std::size_t n = 0; static_cast<PathKind>(top->kind) != PathKind::Root &&
                            top->parentPath != nullptr && n < kMaxPathDepth;
         ++n) {
        top = top->parentPath;
    }
    YoxiPlayer* player = top->player;
    // The pointer comes from a path record and may be stale, so `discovery` is read only after the
    // live check.
    if (!isLivePlayer(player) || !player->discovery) return;
    player->discovery->noteMissingRead(valuePathText(path, name, nameUtf8));
}

}  // namespace shim
