#pragma once
// Small images made by the tests themselves: pixels, and their bytes as PNG, JPEG or BMP files.
#include <cstdint>
#include <vector>

#include "platform/image_decode.h"

namespace orvane::test {

using Bytes = std::vector<std::uint8_t>;

// Every pixel the same straight-alpha RGBA colour.
RgbaImage solid_image(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);
// The pixel at (x, y): 4 bytes.
std::uint8_t* pixel_at(RgbaImage& image, int x, int y);
const std::uint8_t* pixel_at(const RgbaImage& image, int x, int y);

Bytes png_bytes(const RgbaImage& image);
Bytes jpeg_bytes(const RgbaImage& image, int quality = 95);
// An uncompressed 24-bit BMP (alpha dropped), written byte by byte.
Bytes bmp_bytes(const RgbaImage& image);
// A valid 1 x 1 GIF of one white pixel.
Bytes gif_1x1();

// The file's header changed to claim width x height (the pixel data stays as it was).
Bytes png_claiming(const RgbaImage& image, std::uint32_t width, std::uint32_t height);
Bytes jpeg_claiming(const RgbaImage& image, std::uint16_t width, std::uint16_t height);
Bytes bmp_claiming(const RgbaImage& image, std::uint32_t width, std::uint32_t height);

}  // namespace orvane::test
