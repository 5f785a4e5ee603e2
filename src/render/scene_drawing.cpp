#include "scene_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "bitmap_text.h"
#include "fonts.h"
#include "gdraw.h"
#include "image_atlas.h"
#include "image_variants.h"
#include "label_layout.h"
#include "label_run_cache.h"
#include "node_image.h"
#include "player_record.h"
#include "property_names.h"
#include "quad_renderer.h"
#include "scene_images.h"
#include "shim_log.h"
#include "shim_state.h"
#include "texture_cache.h"
#include "tree_release.h"
#include "value_conversions.h"

namespace shim {

namespace {

// The focus highlight reaches this far beyond the label's text on each side.
constexpr float kHighlightMarginX = 14.0f;
constexpr float kHighlightMarginY = 6.0f;
// Tints as the premultiplied blend takes them: red, green, blue, alpha.
constexpr float kHighlightTint[4] = {0.28f, 0.42f, 0.75f, 0.65f};
constexpr float kFocusedTextTint[4] = {1.0f, 1.0f, 0.32f, 1.0f};
// A node this transparent or more is not drawn, nor is its subtree.
constexpr double kInvisibleAlpha = 0.001;
// YOXI_SHIM_DEBUGQUAD=1: an opaque red square at this place and size.
constexpr float kDebugQuadPosition = 100.0f;
constexpr float kDebugQuadSize = 400.0f;
// Draw log lines: draws 1 to 39, then every 300th.
constexpr std::int64_t kLoggedFirstDraws = 39;
constexpr std::int64_t kLoggedDrawInterval = 300;

// Process-wide, unlocked: scenes are drawn from the game's draw calls only.
struct SceneDrawingState {
    TextureRecord* white = nullptr;
    // The GDraw table the white texture was made through, and the install
    // count then: another install may bring another device.
    YoxiGDraw* whiteTable = nullptr;
    std::uint64_t whiteInstalls = 0;
    int debugQuad = -1;  // -1 undecided, else 0/1
    int quadCount = 0;
    std::int64_t drawCount = 0;
};

SceneDrawingState& drawing() {
    static SceneDrawingState state;
    return state;
}

// A tint faded by the node's accumulated alpha.
QuadTint fadedTint(const float (&tint)[4], float alpha) {
    return QuadTint{alpha * tint[0], alpha * tint[1], alpha * tint[2], alpha * tint[3]};
}

// Where a node is drawn and what its children inherit: the position of its
// origin in display pixels, its accumulated scale and alpha.
struct Placement {
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float alpha = 0.0f;
};

// A colour of the author's as the premultiplied blend takes it, faded by the
// node's accumulated alpha.
QuadTint fadedColour(const LabelColour& c, float alpha) {
    const float a = alpha * c.a;
    return QuadTint{a * c.r, a * c.g, a * c.b, a};
}

// The highlight behind a focused label's block, and the text's colour.
struct LabelLook {
    bool highlight = false;
    QuadTint highlightTint;
    QuadTint text;
};

LabelLook labelLook(const LabelStyle& style, bool focused, float alpha) {
    LabelLook look;
    look.highlight = focused && style.highlight != LabelHighlight::None;
    look.highlightTint = style.highlight == LabelHighlight::Colour
                             ? fadedColour(style.highlightColour, alpha)
                             : fadedTint(kHighlightTint, alpha);
    look.text = QuadTint{alpha, alpha, alpha, alpha};
    if (focused) {
        look.text = style.hasFocusColour ? fadedColour(style.focusColour, alpha)
                                         : fadedTint(kFocusedTextTint, alpha);
    } else if (style.hasColour) {
        look.text = fadedColour(style.colour, alpha);
    }
    return look;
}

void drawHighlight(const LabelLook& look, float left, float top, float width, float height) {
    if (!look.highlight) return;
    drawQuad(nullptr, left - kHighlightMarginX, top - kHighlightMarginY,
             width + 2.0f * kHighlightMarginX, height + 2.0f * kHighlightMarginY,
             look.highlightTint, false);
}

// A node waiting to be drawn, with what it inherits from its parent. Held by
// address: a node can only go while the game runs (a callback of its font
// provider or of its GDraw table may change the tree), and before any call
// that may reach the game the walk holds every node it still has to use
// (SceneWalk::holdNodes).
struct PendingNode {
    const YoxiObjectNode* node;
    Placement inherited;
};

// The nodes of one draw's walk: the depth-first stack, and the references
// that keep them alive across calls that may reach the game. A draw that
// calls nothing of the game's takes no reference at all; one that does holds
// the node being drawn and every waiting node until the draw ends, each
// waiting entry at most once (the entries below `heldBelow` are held), so
// no more references than nodes visited.
class SceneWalk {
public:
    std::vector<PendingNode> stack;

    // Before a call that may reach the game, with `current` the node being
    // drawn.
    void holdNodes(const YoxiObjectNode& current) {
        if (&current != heldCurrent_) {
            hold(current);
            heldCurrent_ = &current;
        }
        for (std::size_t i = heldBelow_; i < stack.size(); ++i) hold(*stack[i].node);
        heldBelow_ = stack.size();
    }
    // The top entry, removed from the stack.
    PendingNode pop() {
        const PendingNode top = stack.back();
        stack.pop_back();
        if (heldBelow_ > stack.size()) heldBelow_ = stack.size();
        return top;
    }

private:
    void hold(const YoxiObjectNode& node) {
        // Nodes are owned by shared references; one that is not cannot be
        // freed by a change of the tree.
        if (std::shared_ptr<const YoxiObjectNode> ref = node.weak_from_this().lock())
            held_.push_back(std::move(ref));
    }

    std::vector<std::shared_ptr<const YoxiObjectNode>> held_;
    std::size_t heldBelow_ = 0;
    const YoxiObjectNode* heldCurrent_ = nullptr;
};

// The label of a node, with the highlight behind it when the node has focus.
// `image` is the node's texture record (null when it shows no image), of a
// variant `density` times the 1x image's size. A label drawn before from
// the same text, style, frame and glyphs is drawn from its kept quads.
void drawNodeLabel(const YoxiObjectNode& node, const TextureRecord* image, int density,
                   const Placement& at, bool listItem, SceneWalk& walk) {
    if (node.properties.empty() || !bitmapFontCaptured()) return;
    auto it = node.properties.find(props::kLabel);
    if (it == node.properties.end() || it->second.kind != ValueKind::String ||
        it->second.string.empty())
        return;
    const NodeValue* focusedEntry = node.findProperty(props::kFocused);
    const bool focused = focusedEntry != nullptr && toBoolean(*focusedEntry);
    const LabelStyle* own = node.labelStyle.get();

    LabelFrame frame;
    frame.x = at.x;
    frame.y = at.y;
    frame.scaleX = at.scaleX;
    frame.scaleY = at.scaleY;
    frame.listItem = listItem;
    if (image != nullptr) {
        frame.imageWidth = static_cast<float>(image->width) / static_cast<float>(density);
        frame.imageHeight = static_cast<float>(image->height) / static_cast<float>(density);
    }
    // Drawing kept quads calls nothing of the game's, so the node's own text
    // and style can be read while they are drawn.
    if (const CachedLabel* kept = findLabelRun(&node, it->second.string, own, frame)) {
        static const LabelStyle kUnstyled;
        const LabelLook look = labelLook(own != nullptr ? *own : kUnstyled, focused, at.alpha);
        drawHighlight(look, kept->left, kept->top, kept->width, kept->height);
        drawGlyphRun(kept->glyphs, look.text);
        return;
    }

    // Copies: measuring and drawing call the game, which may change the node
    // (it stays held).
    walk.holdNodes(node);
    const std::u16string label = it->second.string;
    const LabelStyle style = own != nullptr ? *own : LabelStyle();
    const LabelStyle* styled = own != nullptr ? &style : nullptr;
    const GlyphCacheState before = currentGlyphCacheState();
    const LabelLayout layout = layoutLabel(label, styled, frame);
    const LabelLook look = labelLook(style, focused, at.alpha);
    drawHighlight(look, layout.left, layout.top, layout.width, layout.height);
    CachedLabel drawn;
    drawn.left = layout.left;
    drawn.top = layout.top;
    drawn.width = layout.width;
    drawn.height = layout.height;
    for (const LabelLine& line : layout.lines) {
        drawText(line.text, line.x, line.y, layout.size, look.text, &drawn.glyphs);
    }
    keepLabelRun(&node, label, styled, frame, before, std::move(drawn));
}

// Draws one node's own image and label; returns false when the node and its
// subtree are hidden. `own` receives what its children inherit.
bool drawOneNode(const YoxiObjectNode& node, const Placement& inherited, Placement& own,
                 SceneWalk& walk) {
    if (!node.visible || node.alpha <= kInvisibleAlpha) return false;
    float parentScaleX = inherited.scaleX;
    float parentScaleY = inherited.scaleY;
    const bool listItem = !node.properties.empty() && node.hasProperty(props::kListItem);
    if (listItem) {
        // List items are placed and sized in display pixels relative to their
        // parent's position.
        parentScaleX = 1.0f;
        parentScaleY = 1.0f;
    }
    own.x = static_cast<float>(node.x) * parentScaleX + inherited.x;
    own.y = static_cast<float>(node.y) * parentScaleY + inherited.y;
    own.scaleX = static_cast<float>(node.scaleX) * parentScaleX;
    own.scaleY = static_cast<float>(node.scaleY) * parentScaleY;
    own.alpha = static_cast<float>(node.alpha) * inherited.alpha;

    // Scaled up on screen, a denser variant of the image keeps it sharp; it
    // is drawn in the 1x image's place. One that cannot be loaded leaves the
    // 1x image. Making its texture calls the game's GDraw table.
    const float scale = std::max(std::fabs(own.scaleX), std::fabs(own.scaleY));
    NodeImage shown;
    if (!rememberedNodeImage(node, scale, shown)) {
        walk.holdNodes(node);
        shown = nodeImageFor(node, scale);
    }
    TextureRecord* image = shown.record;
    const int density = shown.density;
    if (image != nullptr && image->texture != nullptr) {
        const float k = static_cast<float>(density);
        drawImageQuad(*image, own.x, own.y, image->width / k * own.scaleX,
                      image->height / k * own.scaleY,
                      QuadTint{own.alpha, own.alpha, own.alpha, own.alpha});
        ++drawing().quadCount;
    }
    drawNodeLabel(node, image, density, own, listItem, walk);
    return true;
}

// Children are pushed last first, so they are drawn in order.
void pushChildren(std::vector<PendingNode>& stack, const YoxiObjectNode& node,
                  const Placement& own) {
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
        if (const YoxiObjectNode* child = it->get()) stack.push_back(PendingNode{child, own});
    }
}

// Depth first, in child order, without recursion: a tree of any depth draws
// on a small stack. `node` is alive when the walk starts; `walk`'s stack is
// empty.
void walkSubtree(const YoxiObjectNode& node, const Placement& at, SceneWalk& walk) {
    Placement own;
    if (!drawOneNode(node, at, own, walk)) return;
    pushChildren(walk.stack, node, own);
    while (!walk.stack.empty()) {
        const PendingNode pending = walk.pop();
        if (drawOneNode(*pending.node, pending.inherited, own, walk)) {
            pushChildren(walk.stack, *pending.node, own);
        }
    }
}

}  // namespace

void drawNode(const YoxiObjectNode& node, float originX, float originY, float scaleX, float scaleY,
              float alpha) {
    // Whatever the walk holds goes with the scope, after it.
    const TreeUseScope inUse;
    SceneWalk walk;
    walkSubtree(node, Placement{originX, originY, scaleX, scaleY, alpha}, walk);
}

namespace {

// A new 1x1 opaque white texture, made through the installed table.
TextureRecord* makeWhiteTexture(SceneDrawingState& state) {
    static const std::uint8_t kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    state.whiteInstalls = shimState().gdrawInstalls.load();
    state.whiteTable = installedGDraw();
    return textureFromPixels(kWhite, 1, 1);
}

// The white texture tells which device the game draws on: it is made at the
// first draw and again after the game installed a GDraw table (another
// install may bring another device, even at the old table's address). On
// another device than the one the pipeline is ready on, every texture of the
// old device is dropped (images and glyphs are made again as they are
// drawn). Returns true when the pipeline must be initialised on the white
// texture's device; on the same device nothing changes.
bool followTheGamesDevice(SceneDrawingState& state) {
    TextureRecord* made = nullptr;
    if (state.white == nullptr) {
        made = state.white = makeWhiteTexture(state);
    } else if (state.whiteTable != installedGDraw() ||
               state.whiteInstalls != shimState().gdrawInstalls.load()) {
        made = makeWhiteTexture(state);
    }
    if (made == nullptr || made->texture == nullptr || quadRendererOnDeviceOf(made->texture))
        return false;
    if (quadRendererReady()) {
        forgetTexturesExcept(made);
        forgetGlyphTextures();
    }
    state.white = made;
    return true;
}

}  // namespace

void drawScene(YoxiPlayer* player) {
    if (installedGDraw() == nullptr || player == nullptr || !player->root) return;
    SceneDrawingState& state = drawing();
    if (followTheGamesDevice(state) || !quadRendererReady()) {
        if (state.white->texture == nullptr || !initQuadRenderer(state.white->texture)) return;
    }
    beginQuads(player->displayWidth, player->displayHeight);
    beginImageDraw();
    beginLabelRunDraw();
    if (state.debugQuad < 0) {
        const char* value = std::getenv("YOXI_SHIM_DEBUGQUAD");
        state.debugQuad = value != nullptr && value[0] == '1' ? 1 : 0;
    }
    if (state.debugQuad == 1) {
        drawQuad(nullptr, kDebugQuadPosition, kDebugQuadPosition, kDebugQuadSize, kDebugQuadSize,
                 QuadTint{1, 0, 0, 1}, false);
    }

    const float scaleX = player->stageWidth != 0 ? static_cast<float>(player->displayWidth) /
                                                       static_cast<float>(player->stageWidth)
                                                 : 1.0f;
    const float scaleY = player->stageHeight != 0 ? static_cast<float>(player->displayHeight) /
                                                        static_cast<float>(player->stageHeight)
                                                  : 1.0f;
    state.quadCount = 0;
    // The root itself draws nothing: it is the stage. A callback of the font
    // provider may destroy the player while its root is held here.
    const TreeUseScope inUse;
    const NodeRef root = player->root;
    // By index: a callback of the font provider may change the tree while it
    // is drawn. A child is alive while it is in the held root's list; the
    // walk holds it before anything reaches the game.
    SceneWalk walk;
    const Placement stage{0.0f, 0.0f, scaleX, scaleY, 1.0f};
    for (std::size_t i = 0; i < root->children.size(); ++i) {
        if (const YoxiObjectNode* child = root->children[i].get()) {
            walkSubtree(*child, stage, walk);
        }
    }
    endQuads();

    const std::int64_t drawNumber = ++state.drawCount;
    if (drawNumber <= kLoggedFirstDraws || drawNumber % kLoggedDrawInterval == 0) {
        shimLog("draw#%lld %s: %d quads (display %dx%d)", static_cast<long long>(drawNumber),
                player->sceneName.c_str(), state.quadCount, player->displayWidth,
                player->displayHeight);
    }
}

void resetSceneDrawingForTesting() {
    drawing() = SceneDrawingState();
    resetSceneImagesForTesting();
    resetImageVariantsForTesting();
    resetNodeImagesForTesting();
    forgetLabelRunsForTesting();
}

}  // namespace shim
