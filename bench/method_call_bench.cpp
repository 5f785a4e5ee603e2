// A game's method call on a node, through YoxiPlayerCallMethodRS as the game
// makes it (the path resolved each time, one argument): built-in names early
// and late in the method table, and the same methods under a game's own
// names (aliases of the scene). An aliased call must cost no more than the
// built-in call it runs.
#include <benchmark/benchmark.h>

#include <cstring>

#include <memory>

#include "method_table.h"
#include "object_node.h"
#include "player.h"
#include "yoxi_shim.h"

namespace {

struct Call {
    YoxiPlayer* player = nullptr;
    YoxiValuePath path;
    FastName method = nullptr;
    CallValue argument;
};

// Aliased calls are logged within the unhandled calls' budget (the first 400
// of the process). It is spent before any case runs, so every case times the
// steady state a game reaches after its first 400 such calls, not log writes.
void spendLogBudget(YoxiPlayer* player) {
    static const bool spent = [player] {
        const FastName unknown = YoxiPlayerCreateFastNameUTF8(player, "bench_unknown", -1);
        for (int i = 0; i < 400; ++i)
            YoxiPlayerCallFunctionRS(player, nullptr, unknown, 0, nullptr);
        return true;
    }();
    benchmark::DoNotOptimize(spent);
}

Call makeCall(const char* method, const CallValue& argument) {
    YoxiSetAS3ExternalFunctionCallbackUTF16(nullptr, nullptr);
    Call call;
    call.player = YoxiPlayerCreateFromFileAndPlay("bench.swf");
    spendLogBudget(call.player);
    call.player->root->findOrCreateChild(u"Button");
    YoxiValuePathMakeNameRef(&call.path, YoxiPlayerRootPath(call.player), "Button");
    call.method = YoxiPlayerCreateFastNameUTF8(call.player, method, -1);
    call.argument = argument;
    // The scene's aliases, as its files give them.
    auto methods = std::make_shared<shim::MethodTable>();
    methods->addAlias(u"setLabelText", u"SetLabel");
    methods->addAlias(u"setEnabled", u"EnableButton");
    methods->addAlias(u"setChecked", u"SetCheckBox");
    methods->addAlias(u"setAlpha", u"=alpha");
    call.player->methods = methods;
    return call;
}

CallValue textArgument(const char* text) {
    CallValue v;
    std::memset(&v, 0, sizeof v);
    v.type = YOXI_TYPE_STRING_UTF8;
    v.value.utf8 = text;
    return v;
}

CallValue booleanArgument(int32_t b) {
    CallValue v;
    std::memset(&v, 0, sizeof v);
    v.type = YOXI_TYPE_BOOLEAN;
    v.value.boolean = b;
    return v;
}

void run(benchmark::State& state, const Call& call) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(YoxiPlayerCallMethodRS(call.player, nullptr, &call.path,
                                                        call.method, 1, &call.argument));
    }
    YoxiPlayerDestroy(call.player);
}

// "SetLabel": second in the table; "EnableButton" and "SetCheckBox" late.
void BM_BuiltinSetLabel(benchmark::State& state) {
    run(state, makeCall("SetLabel", textArgument("Play")));
}
BENCHMARK(BM_BuiltinSetLabel);

void BM_BuiltinEnableButton(benchmark::State& state) {
    run(state, makeCall("EnableButton", booleanArgument(1)));
}
BENCHMARK(BM_BuiltinEnableButton);

void BM_BuiltinSetCheckBox(benchmark::State& state) {
    run(state, makeCall("SetCheckBox", booleanArgument(1)));
}
BENCHMARK(BM_BuiltinSetCheckBox);

// The same methods under the game's names.
void BM_AliasedSetLabel(benchmark::State& state) {
    run(state, makeCall("setLabelText", textArgument("Play")));
}
BENCHMARK(BM_AliasedSetLabel);

void BM_AliasedEnableButton(benchmark::State& state) {
    run(state, makeCall("setEnabled", booleanArgument(1)));
}
BENCHMARK(BM_AliasedEnableButton);

void BM_AliasedSetCheckBox(benchmark::State& state) {
    run(state, makeCall("setChecked", booleanArgument(1)));
}
BENCHMARK(BM_AliasedSetCheckBox);

// A property alias: argument 0 written through the node's setProperty.
void BM_AliasedAlphaProperty(benchmark::State& state) {
    CallValue alpha;
    std::memset(&alpha, 0, sizeof alpha);
    alpha.type = YOXI_TYPE_NUMBER;
    alpha.value.number = 0.5;
    run(state, makeCall("setAlpha", alpha));
}
BENCHMARK(BM_AliasedAlphaProperty);

}  // namespace
