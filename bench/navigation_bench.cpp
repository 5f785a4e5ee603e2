// Key navigation on a list of N items (arrow keys alternating down and up,
// no callback installed), and the focus read alone: the focus is checked
// against the tree at every read, which scans the focused node's siblings,
// so the worst case is the last item of a long list.
#include <benchmark/benchmark.h>

#include <string>

#include "focus.h"
#include "method_calls.h"
#include "navigation.h"
#include "object_node.h"
#include "player.h"
#include "yoxi_shim.h"

namespace {

YoxiPlayer* listPlayer(int items, shim::NodeRef& list) {
    YoxiSetAS3ExternalFunctionCallbackUTF16(nullptr, nullptr);
    YoxiPlayer* player = YoxiPlayerCreateFromFileAndPlay("bench.swf");
    list = player->root->findOrCreateChild(u"List");
    for (int i = 0; i < items; ++i) shim::addListItem(*list, u"item", false, 0);
    return player;
}

void BM_DispatchArrowInList(benchmark::State& state) {
    shim::NodeRef list;
    YoxiPlayer* player = listPlayer(static_cast<int>(state.range(0)), list);
    InputEventRecord down, up;
    YoxiMakeEventKey(&down, YOXI_EVENT_KEY_DOWN, 40, 0);
    YoxiMakeEventKey(&up, YOXI_EVENT_KEY_DOWN, 38, 0);
    bool goingDown = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            YoxiPlayerDispatchEventRS(player, goingDown ? &down : &up, nullptr));
        goingDown = !goingDown;
    }
    YoxiPlayerDestroy(player);
}
BENCHMARK(BM_DispatchArrowInList)->Arg(10)->Arg(100)->Arg(1000);

void BM_FocusReadOnLastItem(benchmark::State& state) {
    shim::NodeRef list;
    YoxiPlayer* player = listPlayer(static_cast<int>(state.range(0)), list);
    shim::setFocus(player, list->children.back(), false);
    for (auto _ : state) benchmark::DoNotOptimize(shim::focusedNodeOf(player));
    YoxiPlayerDestroy(player);
}
BENCHMARK(BM_FocusReadOnLastItem)->Arg(10)->Arg(100)->Arg(1000)->Arg(100000);

}  // namespace
