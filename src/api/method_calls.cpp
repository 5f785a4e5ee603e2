// Exported entry points: method calls.
#include <cstdint>

#include "boundary.h"
#include "call_value.h"
#include "live_players.h"
#include "method_calls.h"
#include "yoxi_shim.h"

using namespace shim;

extern "C" {

// The player is looked up before target and method are used, so a player that is not found returns
// YOXI_CALL_NO_PLAYER without the path being followed.
YOXI_API int32_t YoxiPlayerCallMethodRS(YoxiPlayer* player, CallValue* result,
                                        const YoxiValuePath* target, FastName method, int32_t argc,
                                        const CallValue* args) {
    // The result is cleared before anything else, also for a missing player.
    clearCallResult(result);
    // A caught exception also ends as YOXI_CALL_OK, so that code does not prove that the method
    // ran to its end.
    return guarded<int32_t>(YOXI_CALL_OK, [&]() -> int32_t {
        YoxiPlayer* live = livePlayer(player);
        if (live == nullptr) return YOXI_CALL_NO_PLAYER;
        callMethodAtPath(live, target, method, CallArguments(args, argc));
        return YOXI_CALL_OK;
    });
}

YOXI_API int32_t YoxiPlayerCallFunctionRS(YoxiPlayer* player, CallValue* result, FastName function,
                                          int32_t argc, const CallValue* args) {
    // This stays outside guarded() and ahead of the lookup, so either return code comes with a
    // cleared result; callFunction is not given the result.
    clearCallResult(result);
    return guarded<int32_t>(YOXI_CALL_OK, [&]() -> int32_t {
        YoxiPlayer* live = livePlayer(player);
        if (live == nullptr) return YOXI_CALL_NO_PLAYER;
        callFunction(live, function, CallArguments(args, argc));
        return YOXI_CALL_OK;
    });
}

}  // extern "C"
