#include "image_variants.h"

#include <unordered_map>

#include "game_path.h"

namespace shim {

namespace {

// Per 1x path, bit k set when "X@kx.png" exists.
std::unordered_map<std::string, unsigned>& variantsFound() {
    static auto* found = new std::unordered_map<std::string, unsigned>();  // kept to process exit
    return *found;
}

}  // namespace

std::string imageVariantPath(const std::string& path, int density) {
    return path.substr(0, path.size() - 4) + "@" + std::to_string(density) + "x.png";
}

unsigned imageVariantsOf(const std::string& path) {
    auto& found = variantsFound();
    const auto known = found.find(path);
    if (known != found.end()) return known->second;
    unsigned bits = 0;
    for (int k = 2; k <= kMaxImageDensity; ++k) {
        // Only files inside the game directory are looked at (as for the
        // image itself).
        if (gameFileOpens(imageVariantPath(path, k))) bits |= 1u << k;
    }
    found.emplace(path, bits);
    return bits;
}

int imageDensityFor(unsigned variants, float scale) {
    if (!(scale > 1.0f)) return 1;
    int chosen = 1;
    for (int k = 2; k <= kMaxImageDensity; ++k) {
        if ((variants & (1u << k)) == 0) continue;
        chosen = k;
        if (static_cast<float>(k) >= scale) break;  // the smallest that covers the scale
    }
    return chosen;
}

bool namesImageFile(const std::string& image) {
    return image.size() > 4 && image.compare(image.size() - 4, 4, ".png") == 0;
}

ImageVariant imageVariantFor(const std::string& path, float scale) {
    if (!(scale > 1.0f) || !namesImageFile(path)) return ImageVariant{path, 1};
    const int chosen = imageDensityFor(imageVariantsOf(path), scale);
    if (chosen == 1) return ImageVariant{path, 1};
    return ImageVariant{imageVariantPath(path, chosen), chosen};
}

void resetImageVariantsForTesting() { variantsFound().clear(); }

}  // namespace shim
