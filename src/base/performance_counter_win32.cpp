// Windows: the high-resolution performance counter.
#include <windows.h>

#include "monotonic_clock.h"

namespace shim {

CounterReading readPerformanceCounter() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return {counter.QuadPart, frequency.QuadPart};
}

}  // namespace shim
