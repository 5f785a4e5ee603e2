#include "node_image.h"

#include <unordered_map>

#include "image_variants.h"
#include "object_node.h"
#include "scene_images.h"

namespace shim {

namespace {

// Remembered image texts at most; past that the memory starts again (a game
// that keeps setting new copies of its image texts cannot make it grow).
constexpr std::size_t kRememberedTexts = 4096;

struct RememberedImage {
    // Holds the text, so no other text can take its address while it is a
    // key.
    SharedText text;
    bool variantsKnown = false;
    unsigned variants = 0;
    TextureRecord* byDensity[kMaxImageDensity + 1] = {};
};

struct NodeImages {
    std::uint64_t textureGeneration = 0;
    // By the address of the immutable text a node's image holds.
    std::unordered_map<const std::string*, RememberedImage> byText;
};

NodeImages& nodeImages() {
    static NodeImages* instance = new NodeImages();  // kept to process exit
    return *instance;
}

bool namesImageFile(const std::string& image) {
    return image.size() > 4 && image.compare(image.size() - 4, 4, ".png") == 0;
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

}  // namespace

NodeImage nodeImageFor(const YoxiObjectNode& node, float scale) {
    const std::string& image = node.image.str();
    if (image.empty()) return NodeImage{};
    if (!namesImageFile(image)) {
        const std::string path = resolveNodeImagePath(node);
        return path.empty() ? NodeImage{} : lookUp(path, scale);
    }
    NodeImages& images = nodeImages();
    if (images.textureGeneration != textureCacheGeneration() ||
        images.byText.size() >= kRememberedTexts) {
        images.byText.clear();
        images.textureGeneration = textureCacheGeneration();
    }
    auto [it, added] = images.byText.try_emplace(&image);
    RememberedImage& remembered = it->second;
    if (added) remembered.text = node.image;
    int density = 1;
    if (scale > 1.0f) {
        if (!remembered.variantsKnown) {
            remembered.variants = imageVariantsOf(image);
            remembered.variantsKnown = true;
        }
        density = imageDensityFor(remembered.variants, scale);
    }
    if (density > 1) {
        TextureRecord*& dense = remembered.byDensity[density];
        if (dense == nullptr) dense = &textureForPath(imageVariantPath(image, density));
        if (dense->texture != nullptr) return NodeImage{dense, density};
    }
    TextureRecord*& own = remembered.byDensity[1];
    if (own == nullptr) own = &textureForPath(image);
    return NodeImage{own, 1};
}

void resetNodeImagesForTesting() { nodeImages().byText.clear(); }

}  // namespace shim
