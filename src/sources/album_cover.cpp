/*
 * Turns encoded cover bytes into a fitted picture, a small blurred copy and one representative
 * colour. make_album_cover decodes and shrinks first, then derives both the colour and the blur
 * from the shrunken picture, so neither touches the full-size pixels. A decoding error is passed
 * on to the caller.
 */
#include "sources/album_cover.h"

#include <algorithm>

namespace orvane {

AlbumColour album_colour(const RgbaImage& image) {
    std::uint64_t weights = 0, r = 0, g = 0, b = 0;
    // The smaller count wins, so a buffer shorter than its stated dimensions is not read past its
    // end.
    const std::size_t n = std::min(image.pixels.size() / 4, static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t p = 0; p < n; ++p) {
        const std::uint8_t* px = &image.pixels[p * 4];
        const auto [lo, hi] = std::minmax({px[0], px[1], px[2]});
        // For example, (200, 100, 50) weighs 301; the + 1 lets a wholly grey picture still have an
        // average.
        const std::uint64_t w = 2u * (hi - lo) + 1u;
        weights += w;
        r += px[0] * w;
        g += px[1] * w;
        b += px[2] * w;
    }
    // With no pixels this avoids dividing by zero, and the result is black.
    weights = std::max<std::uint64_t>(weights, 1);
    const std::uint64_t ar = r / weights, ag = g / weights, ab = b / weights;
    const std::uint64_t m = std::max({ar, ag, ab, std::uint64_t{1}});
    // avg / m x 210, the fraction dropped; multiplying first keeps the brightest channel exactly 210.
    auto scale = [m](std::uint64_t avg) { return static_cast<std::uint8_t>(std::min<std::uint64_t>(avg * 210 / m, 255)); };
    return AlbumColour{scale(ar), scale(ag), scale(ab)};
}

Result<AlbumCover> make_album_cover(std::span<const std::uint8_t> bytes) {
    AlbumCover cover;
    {
        auto decoded = decode_image(bytes);
        if (!decoded) return make_error(decoded.error());
        const ImageSize fitted = fit_within(decoded->size(), cover_side, cover_side);
        cover.art = resize_image(*decoded, fitted.width, fitted.height);
    }  // the full-size pixels are freed here, before the rest is made
    cover.colour = album_colour(cover.art);
    cover.blur = resize_image(cover.art, cover_blur_side, cover_blur_side);
    gaussian_blur(cover.blur, cover_blur_sigma);
    return cover;
}

}  // namespace orvane
