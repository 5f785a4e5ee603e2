#include "node_image.h"

#include <cstdint>
#include <unordered_map>

#include "image_variants.h"
#include "object_node.h"
#include "scene_images.h"

namespace shim {

namespace {

// Remembered image texts at most; past that the memory starts again (a game
// that keeps setting new copies of its image texts cannot make it grow).
constexpr std::size_t kRememberedTexts = 4096;
// Slots of the table in front of the memory, by the text's address: a scene
// that shows fewer image texts than this finds each in one look.
constexpr std::size_t kFrontSlots = 1024;

struct RememberedImage {
    // Holds the text, so no other text can take its address while it is a
    // key.
    SharedText text;
    // The text names an image file (else a frame directory): found once, so
    // a draw does not read the text.
    bool namesFile = false;
    bool variantsKnown = false;
    unsigned variants = 0;
    TextureRecord* byDensity[kMaxImageDensity + 1] = {};
    // A frame directory's last answer: for this frame, frame count and
    // scale, while the frame answers' version stays.
    bool frameKnown = false;
    std::int32_t frame = 0;
    std::int32_t frameCount = 0;
    float scale = 0.0f;
    std::uint64_t framesVersion = 0;
    NodeImage frameImage;
};

struct FrontSlot {
    const std::string* text = nullptr;
    RememberedImage* remembered = nullptr;
};

struct NodeImages {
    std::uint64_t textureGeneration = 0;
    // By the address of the immutable text a node's image holds.
    std::unordered_map<const std::string*, RememberedImage> byText;
    // Entries of byText (whose addresses stay while they are in it).
    FrontSlot front[kFrontSlots];

    void clear() {
        byText.clear();
        for (FrontSlot& slot : front) slot = FrontSlot();
    }
};

NodeImages& nodeImages() {
    static NodeImages* instance = new NodeImages();  // kept to process exit
    return *instance;
}

RememberedImage& remember(NodeImages& images, const SharedText& text) {
    const std::string* key = &text.str();
    FrontSlot& slot =
        images.front[(reinterpret_cast<std::uintptr_t>(key) / sizeof(std::string)) % kFrontSlots];
    if (slot.text == key) return *slot.remembered;
    if (images.byText.size() >= kRememberedTexts) images.clear();
    auto [it, added] = images.byText.try_emplace(key);
    if (added) {
        it->second.text = text;
        it->second.namesFile = namesImageFile(text.str());
    }
    slot = FrontSlot{key, &it->second};
    return it->second;
}

// A path's record at the scale: its variant's when that loads, else its own.
NodeImage lookUp(const std::string& path, float scale) {
    const ImageVariant variant = imageVariantFor(path, scale);
    if (variant.density > 1) {
        TextureRecord& dense = textureForPath(variant.path);
        if (dense.texture != nullptr) return NodeImage{&dense, variant.density};
    }
    return NodeImage{&textureForPath(path), 1};
}

// A frame directory's image: the last answer while it holds, else (when
// `mayLoad`) resolved, the directory looked at as scene_images does it, and
// remembered. False when the answer needs that and `mayLoad` is false.
bool frameImageFor(const YoxiObjectNode& node, float scale, RememberedImage& remembered,
                   bool mayLoad, NodeImage& out) {
    const std::uint64_t version = frameAnswersVersion();
    if (remembered.frameKnown && remembered.framesVersion == version &&
        remembered.frame == node.currentFrame && remembered.frameCount == node.totalFrames &&
        remembered.scale == scale) {
        out = remembered.frameImage;
        return true;
    }
    if (!mayLoad) return false;
    const std::string path = resolveNodeImagePath(node);
    remembered.frameImage = path.empty() ? NodeImage{} : lookUp(path, scale);
    remembered.frameKnown = true;
    remembered.framesVersion = version;
    remembered.frame = node.currentFrame;
    remembered.frameCount = node.totalFrames;
    remembered.scale = scale;
    out = remembered.frameImage;
    return true;
}

// The answer of nodeImageFor; with `mayLoad` false, false instead of
// anything that would make a texture (through the game's GDraw table) or
// look at a file.
bool answerFor(const YoxiObjectNode& node, float scale, bool mayLoad, NodeImage& out) {
    const std::string& image = node.image.str();
    if (image.empty()) {
        out = NodeImage{};
        return true;
    }
    NodeImages& images = nodeImages();
    if (images.textureGeneration != textureCacheGeneration()) {
        if (!mayLoad) return false;
        images.clear();
        images.textureGeneration = textureCacheGeneration();
    }
    RememberedImage& remembered = remember(images, node.image);
    if (!remembered.namesFile) return frameImageFor(node, scale, remembered, mayLoad, out);
    int density = 1;
    if (scale > 1.0f) {
        if (!remembered.variantsKnown) {
            if (!mayLoad) return false;
            remembered.variants = imageVariantsOf(image);
            remembered.variantsKnown = true;
        }
        density = imageDensityFor(remembered.variants, scale);
    }
    if (density > 1) {
        TextureRecord*& dense = remembered.byDensity[density];
        if (dense == nullptr) {
            if (!mayLoad) return false;
            dense = &textureForPath(imageVariantPath(image, density));
        }
        if (dense->texture != nullptr) {
            out = NodeImage{dense, density};
            return true;
        }
    }
    TextureRecord*& own = remembered.byDensity[1];
    if (own == nullptr) {
        if (!mayLoad) return false;
        own = &textureForPath(image);
    }
    out = NodeImage{own, 1};
    return true;
}

}  // namespace

NodeImage nodeImageFor(const YoxiObjectNode& node, float scale) {
    NodeImage out;
    answerFor(node, scale, true, out);
    return out;
}

bool rememberedNodeImage(const YoxiObjectNode& node, float scale, NodeImage& out) {
    return answerFor(node, scale, false, out);
}

void resetNodeImagesForTesting() { nodeImages().clear(); }

}  // namespace shim
