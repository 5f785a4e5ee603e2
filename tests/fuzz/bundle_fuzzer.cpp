// The scene bundle loader on arbitrary bundle text, then drawing and release
// of the tree it built.
//
// Checks the tree against a plain model of the format: a node at depth d is
// a child of the last node read at depth d - 1 (else of the root), siblings
// keep file order, navigation lines give the first root child of their name
// (read before the line) its four links. Drawing goes to a recording quad
// renderer; images are looked up in an empty scratch directory.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "number_text.h"
#include "player.h"
#include "quad_renderer.h"
#include "recording_quads.h"
#include "scene_bundle.h"
#include "scene_drawing.h"
#include "shim_state.h"
#include "text_lines.h"
#include "texture_cache.h"
#include "utf.h"

namespace {

struct ModelNode {
    std::u16string name;
    std::string image;
    // totalFrames, then x, y, scaleX, scaleY, as the C rules read the fields.
    std::int32_t frames = 1;
    double numbers[4] = {0.0, 0.0, 1.0, 1.0};
    std::vector<int> children;
    const std::u16string* links = nullptr;  // four texts, when a V line applies
};

// A GDraw table whose texture_open refuses every texture: images and the
// white texture fail, so drawing runs its lookups without a device.
std::int32_t refuseOpen(HostTexture**, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        TextureFillInfo*, TextureFillExtra*) {
    return 0;
}
void* gFakeTable[12] = {};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char dir[] = "/tmp/yoxi_bundle_fuzz_XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
    // The scratch directory goes when the run ends normally.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
    // Every draw writes a log line: millions of runs would fill a real log.
    if (symlink("/dev/null", "yoxi_shim.log") != 0) std::abort();
    gFakeTable[YOXI_GDRAW_SLOT_TEXTURE_OPEN] = reinterpret_cast<void*>(&refuseOpen);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The model.
    std::vector<ModelNode> model(1);  // 0 is the root
    std::map<std::int32_t, int> lastAtDepth;
    std::vector<std::vector<std::u16string>> linkTexts;
    linkTexts.reserve(size / 2 + 1);
    shim::forEachLine(text, [&](std::string_view line) {
        std::string_view f[11];
        shim::splitTabFields(line, f, 11);
        if (f[0] == "N") {
            std::int32_t depth = shim::parseCInt32(f[1]);
            if (depth < 0) depth = 0;
            int parent = 0;
            if (depth != 0) {
                const auto it = lastAtDepth.find(depth - 1);
                if (it != lastAtDepth.end()) parent = it->second;
            }
            ModelNode node;
            if (f[4] != "-") node.name = shim::utf8ToUtf16(f[4].data(), f[4].size());
            if (f[5] != "-") node.image = std::string(f[5]);
            node.frames = shim::parseCInt32(f[6]);
            for (int k = 0; k < 4; ++k) node.numbers[k] = shim::parseCDouble(f[7 + k]);
            model.push_back(node);
            const int index = static_cast<int>(model.size()) - 1;
            model[parent].children.push_back(index);
            lastAtDepth.erase(lastAtDepth.lower_bound(depth), lastAtDepth.end());
            lastAtDepth[depth] = index;
        } else if (f[0] == "V") {
            const std::u16string target = shim::utf8ToUtf16(f[1].data(), f[1].size());
            for (const int child : model[0].children) {
                if (model[child].name != target) continue;
                std::vector<std::u16string> links;
                for (int k = 2; k < 6; ++k)
                    links.push_back(shim::utf8ToUtf16(f[k].data(), f[k].size()));
                linkTexts.push_back(std::move(links));
                model[child].links = linkTexts.back().data();
                break;
            }
        }
    });

    shim::NodeRef root = shim::makeObjectNode();
    const std::int32_t count = shim::loadSceneBundleText(root, text);
    FUZZ_CHECK(count == static_cast<std::int32_t>(model.size()) - 1);

    // Walk both trees together, without recursion.
    std::vector<std::pair<const shim::YoxiObjectNode*, int>> pending{{root.get(), 0}};
    while (!pending.empty()) {
        const auto [node, index] = pending.back();
        pending.pop_back();
        const ModelNode& expected = model[index];
        FUZZ_CHECK(node->children.size() == expected.children.size());
        if (index != 0) {
            FUZZ_CHECK(node->name == expected.name);
            FUZZ_CHECK(node->image == expected.image);
            FUZZ_CHECK(node->totalFrames == expected.frames);
            const double numbers[4] = {node->x, node->y, node->scaleX, node->scaleY};
            // Bit for bit: -0 is not 0, and a NaN field must give the same NaN.
            FUZZ_CHECK(std::memcmp(numbers, expected.numbers, sizeof numbers) == 0);
        }
        static const char16_t* const kLinks[] = {u"navUp", u"navDown", u"navLeft", u"navRight"};
        for (int k = 0; k < 4; ++k) {
            const shim::NodeValue* link = node->findProperty(kLinks[k]);
            if (expected.links == nullptr) {
                FUZZ_CHECK(link == nullptr);
            } else {
                FUZZ_CHECK(link != nullptr && link->kind == shim::ValueKind::String &&
                           link->string == expected.links[k]);
            }
        }
        for (std::size_t i = 0; i < node->children.size(); ++i) {
            const shim::YoxiObjectNode* child = node->children[i].get();
            FUZZ_CHECK(child != nullptr && child->parent.lock().get() == node);
            pending.emplace_back(child, expected.children[i]);
        }
    }

    // Draw the scene into the recorder.
    YoxiPlayer player;
    player.root = root;
    shim::RecordingQuadRenderer quads;
    quads.isReady = true;
    shim::setQuadRendererForTesting(&quads);
    shim::shimState().gdraw = reinterpret_cast<YoxiGDraw*>(gFakeTable);
    shim::drawScene(&player);
    shim::shimState().gdraw = nullptr;
    shim::setQuadRendererForTesting(nullptr);
    shim::resetTextureCachesForTesting();
    shim::resetSceneDrawingForTesting();
    FUZZ_CHECK(quads.beginCalls == 1 && quads.endCalls == 1);

    // Release: the last reference goes with the player and `root`.
    return 0;
}
