// Which variant of an image a node is drawn from: the smallest whose
// density covers the on-screen scale, else the densest there is, looked up
// once per path.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image_variants.h"
#include "test_files.h"

namespace {

TEST(ImageVariants, TheSmallestCoveringTheScaleElseTheDensest) {
    struct Case {
        const char* name;           // the 1x file, variants beside it
        std::vector<int> variants;  // densities whose @kx file exists
        float scale;
        int density;  // the one chosen (1: the image itself)
    };
    const Case cases[] = {
        {"none.png", {}, 3.0f, 1},        {"two.png", {2}, 1.0f, 1},
        {"two.png", {2}, 0.5f, 1},        {"two.png", {2}, 1.5f, 2},
        {"two.png", {2}, 2.0f, 2},        {"two.png", {2}, 6.0f, 2},
        {"all.png", {2, 3, 4}, 2.01f, 3}, {"all.png", {2, 3, 4}, 4.0f, 4},
        {"all.png", {2, 3, 4}, -3.0f, 1}, {"gap.png", {2, 4}, 2.5f, 4},
        {"gap.png", {2, 4}, 1.2f, 2},     {"four.png", {4}, 1.1f, 4},
    };
    for (const Case& c : cases) {
        testfiles::write(c.name, "1x");
        for (int k : c.variants) {
            const std::string stem(c.name, std::string(c.name).size() - 4);
            testfiles::write(stem + "@" + std::to_string(k) + "x.png", "variant");
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.scale));
        const shim::ImageVariant v = shim::imageVariantFor(c.name, c.scale);
        EXPECT_EQ(v.density, c.density);
        const std::string stem(c.name, std::string(c.name).size() - 4);
        EXPECT_EQ(v.path, c.density == 1 ? std::string(c.name)
                                         : stem + "@" + std::to_string(c.density) + "x.png");
    }
    // Not a PNG path (a frame directory's name): never a variant.
    testfiles::write("dir@2x.png", "variant");
    EXPECT_EQ(shim::imageVariantFor("dir", 2.0f).path, "dir");
    shim::resetImageVariantsForTesting();
}

// What exists is remembered: a variant removed (or added) while the game
// runs changes nothing until the memory is dropped, and no file is opened
// per draw.
TEST(ImageVariants, WhatExistsIsLookedUpOncePerPath) {
    testfiles::write("kept.png", "1x");
    testfiles::write("kept@2x.png", "variant");
    EXPECT_EQ(shim::imageVariantFor("kept.png", 2.0f).density, 2);
    std::remove("kept@2x.png");
    testfiles::write("kept@3x.png", "variant");
    EXPECT_EQ(shim::imageVariantFor("kept.png", 3.0f).density, 2);
    shim::resetImageVariantsForTesting();
    EXPECT_EQ(shim::imageVariantFor("kept.png", 3.0f).density, 3);
    shim::resetImageVariantsForTesting();
}

}  // namespace
