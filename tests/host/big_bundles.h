// Bundles of extreme shape, generated in memory: a chain of nodes each at
// the next depth, and a row of siblings all at depth 0. Every node shows the
// same image and sits one unit right of its parent or of the stage origin.
// Used by the host tests and the Windows core tests.
#pragma once

#include <string>

namespace bigbundles {

// Node i is named "n<i>"; `image` is its image field.
inline std::string deepChain(int levels, const std::string& image) {
    std::string text;
    text.reserve(static_cast<std::size_t>(levels) * (image.size() + 40));
    for (int i = 0; i < levels; ++i) {
        text += "N\t";
        text += std::to_string(i);
        text += "\t-\t-\tn";
        text += std::to_string(i);
        text += '\t';
        text += image;
        text += "\t1\t1\t0\t1\t1\n";
    }
    return text;
}

// Siblings "n0" ... at depth 0, at x = i; then navigation lines for the
// first and the last sibling.
inline std::string wideRow(int count, const std::string& image) {
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * (image.size() + 40));
    for (int i = 0; i < count; ++i) {
        text += "N\t0\t-\t-\tn";
        text += std::to_string(i);
        text += '\t';
        text += image;
        text += "\t1\t";
        text += std::to_string(i);
        text += "\t0\t1\t1\n";
    }
    const std::string last = "n" + std::to_string(count - 1);
    text += "V\tn0\t-\t" + last + "\t-\t-\n";
    text += "V\t" + last + "\tn0\t-\t-\t-\n";
    return text;
}

}  // namespace bigbundles
