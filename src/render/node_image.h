// The texture a node draws for its image, at the scale it is shown: the
// record of its image file in the texture cache, or of the denser
// variant that matches the scale, and that variant's density.
//
// Asked for every node at every draw, so the answer is remembered per image
// text: for image files (a text ending in ".png") the records of the file
// and of its variants, found once, are reused while the same text is shown,
// with no path copied, hashed or compared per draw; for a frame directory
// the last answer (frame, frame count and scale), while scene_images says
// no frame directory's answer can have changed (frameAnswersVersion), so a
// frame file added or removed is still seen by the next draw.
#pragma once

#include "texture_cache.h"

namespace shim {

struct YoxiObjectNode;

struct NodeImage {
    TextureRecord* record = nullptr;  // null: the node shows no image
    int density = 1;                  // image pixels per 1x pixel
};

// `scale`: display pixels per image pixel (the larger of the two axes).
NodeImage nodeImageFor(const YoxiObjectNode& node, float scale);

// nodeImageFor's answer when it is remembered: found without making a
// texture (which calls the game's GDraw table) or looking at a file. False
// when it is not; nodeImageFor then finds it.
bool rememberedNodeImage(const YoxiObjectNode& node, float scale, NodeImage& out);

// Tests only: forgets every remembered answer.
void resetNodeImagesForTesting();

}  // namespace shim
