// Exported entry points: method calls.
#include <cstdint>

#include "call_value.h"
#include "method_calls.h"
#include "boundary.h"
#include "live_players.h"
#include "player_record.h"
#include "value_path.h"
#include "yoxi_shim.h"

using namespace shim;

extern "C" {

YOXI_API int32_t YoxiPlayerCallMethodRS(YoxiPlayer* player, CallValue* result,
                                        const YoxiValuePath* target, FastName method,
                                        int32_t argc, const CallValue* args) {
    // The result is cleared before anything else, also for a missing player.
    clearCallResult(result);
    return guarded<int32_t>(YOXI_CALL_OK, [&]() -> int32_t {
        if (livePlayer(player) == nullptr) return YOXI_CALL_NO_PLAYER;
        if (method == nullptr) return YOXI_CALL_OK;
        const NodeRef node = resolveValuePath(target, true);
        if (node) callMethod(player, node, method, CallArguments(args, argc));
        return YOXI_CALL_OK;
    });
}

YOXI_API int32_t YoxiPlayerCallFunctionRS(YoxiPlayer* player, CallValue* result,
                                          FastName function, int32_t argc,
                                          const CallValue* args) {
    clearCallResult(result);
    return guarded<int32_t>(YOXI_CALL_OK, [&]() -> int32_t {
        if (livePlayer(player) == nullptr) return YOXI_CALL_NO_PLAYER;
        if (function == nullptr) return YOXI_CALL_OK;
        const NodeRef root = player->root;
        if (root) callMethod(player, root, function, CallArguments(args, argc));
        return YOXI_CALL_OK;
    });
}

}  // extern "C"
