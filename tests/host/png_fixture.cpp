// PNG fixtures for the host tests, written by the tools' PNG writer.
#include <gtest/gtest.h>

#include "png_writer.h"
#include "render_fixture.h"

namespace rendertest {

void writePng(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba) {
    ASSERT_GE(rgba.size(), static_cast<std::size_t>(w) * h * 4) << path;
    ASSERT_TRUE(pngwriter::writePng(path, w, h, rgba)) << path;
}

}  // namespace rendertest
