// What the game did with a movie the registry does not know, for scene
// authors: the method calls it made and the value paths it read that held
// nothing. Kept only while discovery is switched on (YOXI_SHIM_DISCOVER
// begins with "1") and only for unknown movies; the player layer writes it
// out when the player is destroyed (player/discovery).
//
// Bounded: equal calls (same target, method and argument types) and equal
// paths are kept once with a count, entries beyond a fixed number are only
// counted, and every text kept is cut to a fixed length. A game that calls
// in a loop therefore grows neither memory nor the written file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "yoxi_shim.h"

namespace shim {

// Whether discovery is on. The variable is read on the first call of the
// process; afterwards this is one relaxed atomic load.
bool discoveryOn();

// Reads the variable again on the next call (for tests that change it).
void forgetDiscoverySwitch();

class DiscoveryRecord {
public:
    // Different calls and different paths kept; more are only counted.
    static constexpr std::size_t kMaxCalls = 200;
    static constexpr std::size_t kMaxPaths = 200;
    // Bytes kept of a target or value path, and of the argument text.
    static constexpr std::size_t kMaxPathBytes = 160;
    static constexpr std::size_t kMaxArgumentBytes = 160;

    struct Call {
        std::string target;     // dotted node path ("root" for the root)
        std::string method;     // the method's name
        std::string types;      // argument types, comma-separated
        std::string arguments;  // the first call's argument values
        std::uint64_t times = 0;
    };
    struct Path {
        std::string path;
        std::uint64_t times = 0;
    };

    // The name the movie's files are written under (a safe file name), and
    // its identity as the registry would match it.
    std::string hint;
    std::uint32_t movieSize = 0;
    std::uint32_t movieCrc = 0;

    // One method call. `types` decides whether it is the same as an earlier
    // one; `arguments` is kept from the first.
    void noteCall(std::string target, std::string method, std::string types, std::string arguments);
    // One read of a path that held nothing.
    void noteMissingRead(std::string path);

    const std::vector<Call>& calls() const { return calls_; }
    const std::vector<Path>& missingReads() const { return paths_; }
    // Calls and reads not kept because the caps were reached.
    std::uint64_t callsNotKept() const { return callsNotKept_; }
    std::uint64_t readsNotKept() const { return readsNotKept_; }

private:
    std::vector<Call> calls_;
    std::vector<Path> paths_;
    std::unordered_map<std::string, std::size_t> callIndex_;
    std::unordered_map<std::string, std::size_t> pathIndex_;
    std::uint64_t callsNotKept_ = 0;
    std::uint64_t readsNotKept_ = 0;
};

// Cuts text to at most `bytes` bytes, at a UTF-8 character boundary, with
// "..." appended when something was cut.
std::string cutText(std::string text, std::size_t bytes);

// The dotted text of a value path ("menu.title", "list[2].label") with the
// sub-name appended when given; "root" for the player's root. Steps the walk
// cannot name (a stale ref) show as "?".
std::string valuePathText(const YoxiValuePath* path, FastName name, const char* nameUtf8);

// Records a read of a path that held nothing when the path's player keeps a
// discovery record. Callers check discoveryOn() first.
void noteMissingRead(const YoxiValuePath* path, FastName name, const char* nameUtf8);

}  // namespace shim
