#pragma once
// The pictures the window makes from a track's cover bytes, without any GUI: the cover fitted to
// 320 x 320, a 40 x 40 blurred copy for the backdrop, and the album colour that may become the accent.
#include <cstdint>
#include <span>

#include "base/result.h"
#include "platform/image_decode.h"

namespace orvane {

inline constexpr int cover_side = 320;
inline constexpr int cover_blur_side = 40;
inline constexpr float cover_blur_sigma = 3.5f;

struct AlbumColour {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const AlbumColour&) const = default;
};
// The album colour when there is no usable cover.
inline constexpr AlbumColour no_cover_colour{90, 90, 110};

struct AlbumCover {
    RgbaImage art;   // fitted to 320 x 320, aspect kept
    RgbaImage blur;  // 40 x 40, aspect not kept, blurred
    AlbumColour colour;
};

// The colour of a cover: every pixel weighs 2 x (max - min of its channels) + 1, so saturated pixels
// count up to 511 times a grey one; the weighted average is scaled so its brightest channel is 210.
AlbumColour album_colour(const RgbaImage& image);

// Decodes the cover bytes (bounded before decoding, see probe_image) and makes the three results.
Result<AlbumCover> make_album_cover(std::span<const std::uint8_t> bytes);

}  // namespace orvane
