/*
 * Turns one reading of the platform's counter into nanoseconds.
 */
#include "monotonic_clock.h"

namespace shim {

std::int64_t counterToNs(std::int64_t counter, std::int64_t frequency) {
    if (frequency <= 0) return 0;
    const std::int64_t seconds = counter / frequency;
    const std::int64_t remainder = counter % frequency;
    // With counter 25 and frequency 10 this is 2 seconds plus 5 * 1000000000 / 10, giving
    // 2500000000.
    return seconds * 1000000000LL + (remainder * 1000000000LL) / frequency;
}

std::int64_t monotonicNowNs() {
    const CounterReading r = readPerformanceCounter();
    return counterToNs(r.counter, r.frequency);
}

}  // namespace shim
