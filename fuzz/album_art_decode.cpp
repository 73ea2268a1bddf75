// Cover bytes come from players and web servers: the header checks, the decoders, the scaling and the
// blur must take any bytes without faulting, and what they accept must come out in the promised sizes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sources/album_cover.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane;
    const std::span<const std::uint8_t> bytes(data, size);
    const auto probed = probe_image(bytes);
    const auto cover = make_album_cover(bytes);
    if (!cover) return 0;
    if (!probed) __builtin_trap();  // nothing decodes that the header check refused
    const RgbaImage& art = cover->art;
    const RgbaImage& blur = cover->blur;
    if (art.width < 1 || art.height < 1 || art.width > cover_side || art.height > cover_side) __builtin_trap();
    if (art.width != cover_side && art.height != cover_side) __builtin_trap();
    if (art.pixels.size() != static_cast<std::size_t>(art.width) * art.height * 4) __builtin_trap();
    if (blur.width != cover_blur_side || blur.height != cover_blur_side) __builtin_trap();
    if (blur.pixels.size() != static_cast<std::size_t>(cover_blur_side) * cover_blur_side * 4) __builtin_trap();
    const AlbumColour c = cover->colour;
    if (c.r > 210 || c.g > 210 || c.b > 210) __builtin_trap();
    return 0;
}
