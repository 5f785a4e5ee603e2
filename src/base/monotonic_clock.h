// The player clock: the platform's high-resolution counter in nanoseconds.
#pragma once

#include <cstdint>

namespace shim {

// Nanoseconds of the process's monotonic clock.
std::int64_t monotonicNowNs();

// (c div f) * 1e9 + ((c mod f) * 1e9) div f: whole seconds first, so large
// counter values do not overflow. A frequency of 0 or less gives 0.
std::int64_t counterToNs(std::int64_t counter, std::int64_t frequency);

// The platform's counter and its frequency (counts per second).
struct CounterReading {
    std::int64_t counter;
    std::int64_t frequency;
};
CounterReading readPerformanceCounter();

}  // namespace shim
