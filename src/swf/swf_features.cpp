/*
 * Keeps one fixed table of content kinds and answers whether a kind is drawn by searching it.
 */
#include "swf_features.h"

namespace swf {

const std::vector<SwfFeature>& swfFeatures() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<SwfFeature> features = {
        {"shape", true},
        {"bitmap", true},
        {"text", true},
        {"button", true},
        {"sprite", true},
        {"mask", true},
        {"colour transform", true},
        {"morph shape", true},
        {"scaling grid", true},
        {"filter", true},
        {"blend mode", true},
        {"button colour transform", true},
        {"embedded CFF font", false},
        {"sound", false},
        {"video", false},
        {"code", false},
        {"binary data", false},
        {"imported symbol", false},
        {"unknown tag", false},
    };
    return features;
}

bool isDrawn(const std::string& kind) {
    for (const SwfFeature& f : swfFeatures()) {
        // Compares the text, not the pointers, and case counts: "Filter" would not match.
        if (kind == f.kind) return f.drawn;
    }
    return false;
}

}  // namespace swf
