// Host build: CLOCK_MONOTONIC stands in for the performance counter, counted
// in nanoseconds.
#include <time.h>

#include "monotonic_clock.h"

namespace shim {

CounterReading readPerformanceCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return {static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec, 1000000000LL};
}

}  // namespace shim
