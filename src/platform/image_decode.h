#pragma once
// Image files from outside the program (album covers): the format recognised from the bytes (PNG,
// JPEG, BMP), decoded to 8-bit RGBA, plus the scaling and the blur the window needs. The header is
// read and its sizes checked before any pixel memory is allocated, so a small file that claims huge
// dimensions costs nothing. PNG goes to libpng, JPEG to libjpeg-turbo, BMP to stb_image.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"

namespace orvane {

struct ImageSize {
    int width = 0;
    int height = 0;
    bool operator==(const ImageSize&) const = default;
};

// Pixels row by row from the top, 4 bytes each: red, green, blue and straight (not premultiplied) alpha.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    ImageSize size() const { return ImageSize{width, height}; }
};

// What an image may be before it is decoded: the bytes a player may hand over, a side, and the area
// (4096 x 4096 decodes to 64 MB, freed as soon as the cover is scaled; covers are shown at 320).
inline constexpr std::size_t max_image_bytes = 16'000'000;
inline constexpr int max_image_side = 16384;
inline constexpr std::int64_t max_image_pixels = 4096 * 4096;

// The dimensions from the header alone. An error when the bytes are empty or more than
// max_image_bytes, the format is not one of ours, a side is 0 or above max_image_side, the area is
// above max_image_pixels, or the bytes are too few to hold that many pixels (a BMP's rows, one bit for
// each 8 x 8 block of a JPEG).
Result<ImageSize> probe_image(std::span<const std::uint8_t> bytes);

// The whole image as RGBA, once probe_image has accepted the bytes; an error when the data is damaged.
Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes);

// The size that fits in box_w x box_h with the aspect ratio kept: k = min(box_w / w, box_h / h), each
// side round(side * k) and at least 1 (smaller images are enlarged).
ImageSize fit_within(ImageSize size, int box_w, int box_h);

// The image at width x height. Each axis on its own: a reduced axis averages the source pixels each
// target pixel covers; an enlarged one interpolates linearly. Colours are weighted by alpha.
// Sides must be at least 1.
RgbaImage resize_image(const RgbaImage& image, int width, int height);

// A Gaussian blur of standard deviation `sigma` in pixels, with the kernel cut at 3 sigma and the
// edges extended. Colours are weighted by alpha, so transparent pixels lend no colour.
void gaussian_blur(RgbaImage& image, float sigma);

}  // namespace orvane
