// PNG fixtures for the host tests: the one place stb_image_write is compiled.
#include <gtest/gtest.h>

#include "render_fixture.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace rendertest {

void writePng(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba) {
    ASSERT_GE(rgba.size(), static_cast<std::size_t>(w) * h * 4) << path;
    ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4), 0) << path;
}

}  // namespace rendertest
