#include "scene_drawing.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player_record.h"
#include "shim_log.h"
#include "value_conversions.h"
#include "bitmap_text.h"
#include "fonts.h"
#include "gdraw.h"
#include "quad_renderer.h"
#include "scene_images.h"
#include "texture_cache.h"

namespace shim {

namespace {

// Process-wide, unlocked: scenes are drawn from the game's draw calls only.
struct SceneDrawingState {
    TextureRecord* white = nullptr;
    int debugQuad = -1;  // -1 undecided, else 0/1
    int quadCount = 0;
    std::int64_t drawCount = 0;
};

SceneDrawingState& drawing() {
    static SceneDrawingState state;
    return state;
}

QuadTint scaled(float a, float r, float g, float b, float alpha) {
    return QuadTint{a * r, a * g, a * b, a * alpha};
}

// The label of a node, with the highlight behind it when the node has focus.
// `image` is the node's texture record (null when it shows no image).
void drawNodeLabel(const YoxiObjectNode& node, const TextureRecord* image, float X, float Y,
                   float SX, float SY, float A) {
    if (!bitmapFontCaptured()) return;
    auto it = node.properties.find(u"label");
    if (it == node.properties.end() || it->second.kind != ValueKind::String ||
        it->second.string.empty())
        return;
    const std::u16string label = it->second.string;  // a copy: drawing calls the game
    const NodeValue* focusedEntry = node.findProperty(u"__focused");
    const bool focused = focusedEntry != nullptr && toBoolean(*focusedEntry);
    const bool listItem = node.hasProperty(u"__listItem");

    const float E = listItem ? 26.0f : 22.0f * SY;
    const float W = measureText(label, E);
    const float D = image != nullptr && image->width != 0 ? image->width * SX : 0.0f;
    const float H = image != nullptr && image->height != 0 ? image->height * SY : E;
    const float textX = W < D ? X + (D - W) * 0.5f : X;
    const float textY = Y + (H - E) * 0.5f;
    if (focused) {
        drawQuad(nullptr, textX - 14.0f, textY - 6.0f, W + 28.0f, E + 12.0f,
                 scaled(A, 0.28f, 0.42f, 0.75f, 0.65f), false);
    }
    const QuadTint colour = focused ? scaled(A, 1.0f, 1.0f, 0.32f, 1.0f) : QuadTint{A, A, A, A};
    drawText(label, textX, textY, E, colour);
}

}  // namespace

namespace {

// A node waiting to be drawn, with what it inherits from its parent. The
// reference keeps the node alive even if a callback of the game's font
// provider changes the tree while it is being drawn.
struct PendingNode {
    NodeRef node;
    float ox, oy, sx, sy, a;
};

// Draws one node's own image and label; returns false when the node and its
// subtree are hidden. X, Y, SX, SY, A are what its children inherit.
bool drawOneNode(const YoxiObjectNode& node, const PendingNode& p, float& X, float& Y, float& SX,
                 float& SY, float& A) {
    if (!node.visible || node.alpha <= 0.001) return false;
    float sx = p.sx, sy = p.sy;
    if (node.hasProperty(u"__listItem")) {
        // List items are placed and sized in display pixels relative to their
        // parent's position.
        sx = 1.0f;
        sy = 1.0f;
    }
    X = static_cast<float>(node.x) * sx + p.ox;
    Y = static_cast<float>(node.y) * sy + p.oy;
    SX = static_cast<float>(node.scaleX) * sx;
    SY = static_cast<float>(node.scaleY) * sy;
    A = static_cast<float>(node.alpha) * p.a;

    const TextureRecord* image = nullptr;
    const std::string path = resolveNodeImagePath(node);
    if (!path.empty()) {
        image = &textureForPath(path);
        if (image->texture != nullptr) {
            drawQuad(image->texture->shaderResourceView, X, Y, image->width * SX,
                     image->height * SY, QuadTint{A, A, A, A}, false);
            ++drawing().quadCount;
        }
    }
    drawNodeLabel(node, image, X, Y, SX, SY, A);
    return true;
}

// Children are pushed last first, so they are drawn in order.
void pushChildren(std::vector<PendingNode>& stack, const YoxiObjectNode& node, float X, float Y,
                  float SX, float SY, float A) {
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
        if (*it) stack.push_back(PendingNode{*it, X, Y, SX, SY, A});
    }
}

}  // namespace

void drawNode(const YoxiObjectNode& node, float ox, float oy, float sx, float sy, float a) {
    // Depth first, in child order, without recursion: a tree of any depth
    // draws on a small stack.
    std::vector<PendingNode> stack;
    float X = 0, Y = 0, SX = 0, SY = 0, A = 0;
    const PendingNode top{nullptr, ox, oy, sx, sy, a};
    if (!drawOneNode(node, top, X, Y, SX, SY, A)) return;
    pushChildren(stack, node, X, Y, SX, SY, A);
    while (!stack.empty()) {
        const PendingNode p = std::move(stack.back());
        stack.pop_back();
        if (drawOneNode(*p.node, p, X, Y, SX, SY, A)) pushChildren(stack, *p.node, X, Y, SX, SY, A);
    }
}

void drawScene(YoxiPlayer* player) {
    if (installedGDraw() == nullptr || player == nullptr || !player->root) return;
    SceneDrawingState& state = drawing();
    if (!quadPipelineReady()) {
        if (state.white == nullptr) {
            static const std::uint8_t kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            state.white = textureFromPixels(kWhite, 1, 1);
        }
        if (state.white->texture == nullptr || !initQuadPipeline(state.white->texture)) return;
    }
    beginQuads(player->displayWidth, player->displayHeight);
    if (state.debugQuad < 0) {
        const char* value = std::getenv("YOXI_SHIM_DEBUGQUAD");
        state.debugQuad = value != nullptr && value[0] == '1' ? 1 : 0;
    }
    if (state.debugQuad == 1) drawQuad(nullptr, 100.0f, 100.0f, 400.0f, 400.0f, QuadTint{1, 0, 0, 1}, false);

    const float scaleX = player->stageWidth != 0 ? static_cast<float>(player->displayWidth) /
                                                       static_cast<float>(player->stageWidth)
                                                 : 1.0f;
    const float scaleY = player->stageHeight != 0 ? static_cast<float>(player->displayHeight) /
                                                        static_cast<float>(player->stageHeight)
                                                  : 1.0f;
    state.quadCount = 0;
    // The root itself draws nothing: it is the stage.
    const NodeRef root = player->root;
    // By index and by reference: a callback of the font provider may change
    // the tree while it is drawn.
    for (std::size_t i = 0; i < root->children.size(); ++i) {
        const NodeRef child = root->children[i];
        if (child) drawNode(*child, 0.0f, 0.0f, scaleX, scaleY, 1.0f);
    }
    endQuads();

    const std::int64_t n = ++state.drawCount;
    if (n <= 39 || n % 300 == 0) {
        shimLog("draw#%lld %s: %d quads (display %dx%d)", static_cast<long long>(n),
                player->sceneName.c_str(), state.quadCount, player->displayWidth,
                player->displayHeight);
    }
}

void resetSceneDrawingForTesting() { drawing() = SceneDrawingState(); }

}  // namespace shim
