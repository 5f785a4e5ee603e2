// The labels of a menu with a few lists, as the draw benchmarks draw them:
// 40 labels in four columns, about 1,000 glyphs.
#pragma once

#include <string>

#include "object_node.h"

namespace benchscene {

constexpr int kMenuLabels = 40;

inline void appendMenuLabels(const shim::NodeRef& root) {
    for (int i = 0; i < kMenuLabels; ++i) {
        shim::NodeRef n = shim::makeObjectNode();
        n->x = (i % 4) * 320 + 8;
        n->y = (i / 4) * 64 + 8;
        const std::string text = "Menu entry " + std::to_string(100 + i) + ": Options & Quit";
        n->propertyEntry(u"label") =
            shim::NodeValue::fromString(std::u16string(text.begin(), text.end()));
        root->appendChild(n);
    }
}

}  // namespace benchscene
