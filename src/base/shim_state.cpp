#include "shim_state.h"

namespace shim {

ShimState& shimState() {
    // A function-local static: the first caller constructs it while others
    // wait, and its destruction is registered for process exit.
    static ShimState state;
    return state;
}

}  // namespace shim
