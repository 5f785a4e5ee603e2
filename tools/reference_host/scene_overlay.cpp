#include "scene_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

#include "object_node.h"
#include "scene_bundle.h"
#include "scene_data_document.h"
#include "utf.h"

namespace refhost {

namespace {

// The library's focus rectangle when a node has no positive width or height.
constexpr double kDefaultFocusWidth = 200.0;
constexpr double kDefaultFocusHeight = 40.0;
// Drawing skips nodes at or below this alpha.
constexpr double kInvisibleAlpha = 0.001;
// Frames of a frame directory the library looks at when the current one is missing.
constexpr int kMaxProbedFrames = 10000;
constexpr int kMaxFocusables = 4096;

bool fileOpens(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

// The width and height a PNG file's header gives, or false.
bool pngSize(const std::string& path, double& width, double& height) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    unsigned char h[24];
    const bool read = std::fread(h, 1, sizeof h, f) == sizeof h;
    std::fclose(f);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!read || std::equal(kSignature, kSignature + 8, h) == false) return false;
    auto big = [&](int at) {
        return (std::uint32_t{h[at]} << 24) | (std::uint32_t{h[at + 1]} << 16) |
               (std::uint32_t{h[at + 2]} << 8) | std::uint32_t{h[at + 3]};
    };
    width = big(16);
    height = big(20);
    return width > 0 && height > 0;
}

// The image file a node shows, chosen as the library chooses it: a ".png"
// path as it is; a frame directory's current frame, else its first frame
// that opens.
std::string imageFileOf(const std::string& image, int currentFrame, int totalFrames) {
    if (image.empty()) return std::string();
    if (image.size() > 4 && image.compare(image.size() - 4, 4, ".png") == 0) return image;
    const std::string current = image + "/" + std::to_string(currentFrame) + ".png";
    if (fileOpens(current)) return current;
    if (totalFrames < 0) return std::string();
    const int last = std::min(std::max(1, totalFrames), kMaxProbedFrames);
    for (int i = 1; i <= last; ++i) {
        const std::string path = image + "/" + std::to_string(i) + ".png";
        if (fileOpens(path)) return path;
    }
    return std::string();
}

class PlayerReader {
public:
    PlayerReader(YoxiPlayer* player, const OverlayEntryPoints& entry)
        : player_(player), entry_(entry) {}

    const YoxiValuePath* root() const { return entry_.rootPath(player_); }

    // The path of a node's child (or object property) of that name, with its
    // handle; null when there is no such object. The library makes the
    // missing nodes of a path it is asked a handle for, so the overlay asks
    // for a handle only after a read (which makes nothing) found the object.
    const YoxiValuePath* child(const YoxiValuePath* parent, const std::string& name,
                               void*& handle) {
        handle = nullptr;
        if (type(parent, name.c_str()) != YOXI_TYPE_OBJECT) return nullptr;
        YoxiValuePath& path = paths_.emplace_back();
        if (entry_.makeNameRef(&path, parent, name.c_str()) == 0) return nullptr;
        handle = entry_.refFromPath(&path);
        return handle != nullptr ? &path : nullptr;
    }

    const YoxiValuePath* fromRef(void* ref) {
        YoxiValuePath& path = paths_.emplace_back();
        entry_.pathFromRef(&path, player_, static_cast<YoxiValueRef>(ref));
        return &path;
    }

    int type(const YoxiValuePath* path, const char* name) const {
        std::int32_t t = 0;
        return entry_.getType(path, nullptr, name, &t) == YOXI_VALUE_OK ? t : 0;
    }

    double number(const YoxiValuePath* path, const char* name, double fallback) const {
        double value = 0.0;
        if (type(path, name) != YOXI_TYPE_NUMBER) return fallback;
        return entry_.getNumber(path, nullptr, name, &value) == YOXI_VALUE_OK ? value : fallback;
    }

    bool boolean(const YoxiValuePath* path, const char* name, bool fallback) const {
        std::int32_t value = 0;
        if (type(path, name) != YOXI_TYPE_BOOLEAN) return fallback;
        return entry_.getBoolean(path, nullptr, name, &value) == YOXI_VALUE_OK ? value != 0
                                                                               : fallback;
    }

    // A string property, or empty when the property is not a string.
    std::string text(const YoxiValuePath* path, const char* name) const {
        const int t = type(path, name);
        if (t != YOXI_TYPE_STRING_UTF8 && t != YOXI_TYPE_STRING_UTF16) return std::string();
        std::vector<char> buffer(4096);
        std::int32_t length = 0;
        if (entry_.getString(path, nullptr, name, static_cast<std::int32_t>(buffer.size()),
                             buffer.data(), &length) != YOXI_VALUE_OK)
            return std::string();
        if (length < 0) length = 0;
        if (static_cast<std::size_t>(length) >= buffer.size())
            length = static_cast<std::int32_t>(buffer.size()) - 1;
        return std::string(buffer.data(), static_cast<std::size_t>(length));
    }

private:
    YoxiPlayer* player_;
    const OverlayEntryPoints& entry_;
    std::deque<YoxiValuePath> paths_;  // paths name their parents by address
};

// A number as the overlay prints it: integers without a fraction.
std::string numberText(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

struct Placed {
    float x0, y0, x1, y1;
    float centreX() const { return (x0 + x1) * 0.5f; }
    float centreY() const { return (y0 + y1) * 0.5f; }
};

// The part of the line between two boxes' centres that lies outside both,
// so an arrow runs from one box's edge to the other's and leaves the
// captions inside readable. Boxes that overlap keep the centre line.
OverlayLink linkBetween(const Placed& from, const Placed& to, LinkDirection direction) {
    const float x0 = from.centreX(), y0 = from.centreY();
    const float dx = to.centreX() - x0, dy = to.centreY() - y0;
    // The parameter t (0 at from's centre, 1 at to's) where the line crosses
    // a box's edge: leaving `from`, entering `to`.
    auto crossing = [&](const Placed& box, bool leaving) {
        float lo = -1e30f, hi = 1e30f;
        const float start[2] = {x0, y0}, step[2] = {dx, dy};
        const float min[2] = {box.x0, box.y0}, max[2] = {box.x1, box.y1};
        for (int axis = 0; axis < 2; ++axis) {
            if (std::fabs(step[axis]) < 1e-6f) continue;
            float a = (min[axis] - start[axis]) / step[axis];
            float b = (max[axis] - start[axis]) / step[axis];
            if (a > b) std::swap(a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b);
        }
        return leaving ? hi : lo;
    };
    float t0 = crossing(from, true);
    float t1 = crossing(to, false);
    if (!(t0 >= 0.0f && t1 <= 1.0f && t0 < t1)) {
        t0 = 0.0f;
        t1 = 1.0f;
    }
    return OverlayLink{x0 + dx * t0, y0 + dy * t0, x0 + dx * t1, y0 + dy * t1, direction};
}

}  // namespace

bool OverlayEntryPoints::complete() const {
    return rootPath && makeNameRef && pathFromRef && refFromPath && getType && getNumber &&
           getBoolean && getString && focusables;
}

Overlay collectOverlay(YoxiPlayer* player, const std::string& scene,
                       const OverlayEntryPoints& entry, const OverlayFrame& frame) {
    Overlay overlay;
    if (player == nullptr || !entry.complete()) return overlay;
    PlayerReader reader(player, entry);

    // From movie coordinates to pixels of the target, as the library draws.
    const float toDisplayX = frame.stageWidth != 0 ? static_cast<float>(frame.displayWidth) /
                                                         static_cast<float>(frame.stageWidth)
                                                   : 1.0f;
    const float toDisplayY = frame.stageHeight != 0 ? static_cast<float>(frame.displayHeight) /
                                                          static_cast<float>(frame.stageHeight)
                                                    : 1.0f;
    const float offsetX = (static_cast<float>(frame.targetWidth) - frame.displayWidth) * 0.5f;
    const float offsetY = (static_cast<float>(frame.targetHeight) - frame.displayHeight) * 0.5f;

    void* focused = nullptr;
    std::vector<FocusableItem> items(kMaxFocusables);
    std::int32_t count = 0;
    entry.focusables(player, &focused, items.data(), kMaxFocusables, &count);
    items.resize(static_cast<std::size_t>(std::max(0, std::min(count, kMaxFocusables))));

    // Boxes of the bundle's nodes, walked without recursion (a bundle may
    // nest deeply). A node the player no longer holds, and a hidden one,
    // take their subtree with them.
    std::vector<std::pair<void*, Placed>> boxOf;  // node handle -> its box
    std::string text;
    const shim::NodeRef bundleRoot = std::make_shared<shim::YoxiObjectNode>();
    // The bundle as the library reads it: its bytes as stored, its lines
    // through the library's loader.
    if (shim::readDataFile(shim::sceneBundlePath(scene), text)) {
        shim::loadSceneBundleText(bundleRoot, text);
    }
    struct Pending {
        const shim::YoxiObjectNode* node;
        const YoxiValuePath* parentPath;
        float x, y, scaleX, scaleY;
    };
    std::vector<Pending> stack;
    for (auto it = bundleRoot->children.rbegin(); it != bundleRoot->children.rend(); ++it)
        stack.push_back({it->get(), reader.root(), 0.0f, 0.0f, toDisplayX, toDisplayY});
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        const std::string name = shim::utf16ToUtf8(p.node->name);
        void* handle = nullptr;
        const YoxiValuePath* path = reader.child(p.parentPath, name, handle);
        if (path == nullptr) continue;
        if (!reader.boolean(path, "visible", true)) continue;
        if (reader.number(path, "alpha", 1.0) <= kInvisibleAlpha) continue;

        const float x = static_cast<float>(reader.number(path, "x", p.node->x));
        const float y = static_cast<float>(reader.number(path, "y", p.node->y));
        const float sx = static_cast<float>(reader.number(path, "scaleX", p.node->scaleX));
        const float sy = static_cast<float>(reader.number(path, "scaleY", p.node->scaleY));
        const float ownX = x * p.scaleX + p.x;
        const float ownY = y * p.scaleY + p.y;
        const float ownScaleX = sx * p.scaleX;
        const float ownScaleY = sy * p.scaleY;

        double w = 0.0, h = 0.0;
        const std::string image =
            imageFileOf(p.node->image, static_cast<int>(reader.number(path, "currentFrame", 1.0)),
                        static_cast<int>(reader.number(path, "totalFrames", p.node->totalFrames)));
        if (image.empty() || !pngSize(image, w, h)) {
            // No image drawn: the focus rectangle.
            w = reader.number(path, "width", 0.0);
            h = reader.number(path, "height", 0.0);
            if (!(w > 0.0)) w = kDefaultFocusWidth;
            if (!(h > 0.0)) h = kDefaultFocusHeight;
        }
        OverlayBox box;
        box.x0 = ownX + offsetX;
        box.y0 = ownY + offsetY;
        box.x1 = box.x0 + static_cast<float>(w) * ownScaleX;
        box.y1 = box.y0 + static_cast<float>(h) * ownScaleY;
        box.focused = handle == focused;
        box.caption = name;
        if (reader.type(path, "id") == YOXI_TYPE_NUMBER)
            box.caption += " #" + numberText(reader.number(path, "id", 0.0));
        overlay.boxes.push_back(box);
        boxOf.emplace_back(handle, Placed{box.x0, box.y0, box.x1, box.y1});

        for (auto it = p.node->children.rbegin(); it != p.node->children.rend(); ++it)
            stack.push_back({it->get(), path, ownX, ownY, ownScaleX, ownScaleY});
    }

    // Where a link ends: the centre of the node's box, else of its focus
    // rectangle as the player reports it.
    auto placeOf = [&](void* handle, const FocusableItem* item, Placed& out) {
        for (const auto& [h, placed] : boxOf) {
            if (h == handle) {
                out = placed;
                return true;
            }
        }
        if (item == nullptr) return false;
        out = Placed{item->x0 * toDisplayX + offsetX, item->y0 * toDisplayY + offsetY,
                     item->x1 * toDisplayX + offsetX, item->y1 * toDisplayY + offsetY};
        return true;
    };
    auto itemOf = [&](void* handle) -> const FocusableItem* {
        for (const FocusableItem& item : items)
            if (item.node == handle) return &item;
        return nullptr;
    };

    // Links: a control's link names a child of the stage; a link naming no
    // node, or none, leaves the nearest control in that direction (centres
    // of focus rectangles in movie coordinates, |along| + 3 x |across|, more
    // than one unit ahead, the earlier control on a tie).
    static const struct {
        const char* property;
        LinkDirection direction;
    } kDirections[] = {{"navUp", LinkDirection::Up},
                       {"navDown", LinkDirection::Down},
                       {"navLeft", LinkDirection::Left},
                       {"navRight", LinkDirection::Right}};
    for (const FocusableItem& from : items) {
        const YoxiValuePath* fromPath = reader.fromRef(from.node);
        Placed start{};
        if (!placeOf(from.node, &from, start)) continue;
        const float cx = (from.x0 + from.x1) * 0.5f;
        const float cy = (from.y0 + from.y1) * 0.5f;
        for (const auto& d : kDirections) {
            void* target = nullptr;
            const std::string link = reader.text(fromPath, d.property);
            if (!link.empty()) {
                reader.child(reader.root(), link, target);
            }
            if (target == nullptr) {
                float best = 1e30f;
                for (const FocusableItem& to : items) {
                    if (to.node == from.node) continue;
                    const float dx = (to.x0 + to.x1) * 0.5f - cx;
                    const float dy = (to.y0 + to.y1) * 0.5f - cy;
                    bool ahead = false;
                    switch (d.direction) {
                        case LinkDirection::Up: ahead = dy < -1.0f; break;
                        case LinkDirection::Down: ahead = dy > 1.0f; break;
                        case LinkDirection::Left: ahead = dx < -1.0f; break;
                        case LinkDirection::Right: ahead = dx > 1.0f; break;
                    }
                    if (!ahead) continue;
                    const bool vertical =
                        d.direction == LinkDirection::Up || d.direction == LinkDirection::Down;
                    const float score = vertical ? std::fabs(dy) + 3.0f * std::fabs(dx)
                                                 : std::fabs(dx) + 3.0f * std::fabs(dy);
                    if (score < best) {
                        best = score;
                        target = to.node;
                    }
                }
            }
            Placed end{};
            if (target == nullptr || target == from.node || !placeOf(target, itemOf(target), end))
                continue;
            overlay.links.push_back(linkBetween(start, end, d.direction));
        }
    }
    return overlay;
}

}  // namespace refhost
