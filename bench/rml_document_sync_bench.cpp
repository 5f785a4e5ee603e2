// The document that follows the tree, per draw: the comparison of the tree
// with the written document when nothing changed, and when one label
// changed (one edit), beside writing the whole document again (what a
// rebuild on every draw would cost before RmlUi even reads it). A menu of N
// labelled buttons in a panel, one of them focused.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "document_sync.h"
#include "object_node.h"
#include "rml_document.h"

namespace {

shim::NodeRef menu(int buttons, shim::NodeRef& first) {
    shim::NodeRef root = shim::makeObjectNode();
    shim::NodeRef title = root->findOrCreateChild(u"Title");
    title->propertyEntry(u"label") = shim::NodeValue::fromString(u"Main Menu");
    shim::NodeRef panel = root->findOrCreateChild(u"Panel");
    for (int i = 0; i < buttons; ++i) {
        shim::NodeRef b = shim::makeObjectNode();
        b->name = u"Button" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        b->x = 480;
        b->y = 250 + 80 * i;
        b->propertyEntry(u"label") = shim::NodeValue::fromString(u"Button label");
        b->propertyEntry(u"id") = shim::NodeValue::fromNumber(i + 1);
        panel->appendChild(b);
    }
    first = panel->children.front();
    first->propertyEntry(u"__focused") = shim::NodeValue::fromBoolean(true);
    return root;
}

void BM_SyncNothingChanged(benchmark::State& state) {
    shim::NodeRef first;
    const shim::NodeRef root = menu(static_cast<int>(state.range(0)), first);
    shim::DocumentSync sync;
    sync.build(root, 1280, 720);
    std::vector<shim::RmlEdit> edits;
    for (auto _ : state) {
        edits.clear();
        sync.sync(root, edits);
        benchmark::DoNotOptimize(edits.data());
    }
    if (!edits.empty()) state.SkipWithError("edits with nothing changed");
}
BENCHMARK(BM_SyncNothingChanged)->Arg(10)->Arg(100)->Arg(1000);

void BM_SyncOneLabelChanged(benchmark::State& state) {
    shim::NodeRef first;
    const shim::NodeRef root = menu(static_cast<int>(state.range(0)), first);
    shim::DocumentSync sync;
    sync.build(root, 1280, 720);
    std::vector<shim::RmlEdit> edits;
    const shim::NodeValue labels[2] = {shim::NodeValue::fromString(u"Play"),
                                       shim::NodeValue::fromString(u"Start")};
    int turn = 0;
    for (auto _ : state) {
        first->propertyEntry(u"label") = labels[turn ^= 1];
        edits.clear();
        sync.sync(root, edits);
        benchmark::DoNotOptimize(edits.data());
    }
    if (edits.size() != 1) state.SkipWithError("not one edit for one label");
}
BENCHMARK(BM_SyncOneLabelChanged)->Arg(10)->Arg(100)->Arg(1000);

void BM_WriteWholeDocument(benchmark::State& state) {
    shim::NodeRef first;
    const shim::NodeRef root = menu(static_cast<int>(state.range(0)), first);
    for (auto _ : state) benchmark::DoNotOptimize(shim::documentRml(root.get(), 1280, 720));
}
BENCHMARK(BM_WriteWholeDocument)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
