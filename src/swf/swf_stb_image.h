// stb_image's JPEG, PNG and GIF decoders for the movie reader, compiled in a
// translation unit of their own (swf_stb_image.cpp says why).
#pragma once

#include <cstdint>

namespace swf {

// The size of encoded image data, read from its header; false when stb_image
// cannot tell it.
bool stbImageSize(const std::uint8_t* data, int size, int& width, int& height);
// The image decoded to straight RGBA (width * height * 4 bytes, to be given
// to stbImageFree), or null.
unsigned char* stbImageRgba(const std::uint8_t* data, int size, int& width, int& height);
void stbImageFree(unsigned char* pixels);
// Why the last call on this thread failed.
const char* stbImageFailure();

}  // namespace swf
