// Album art: what a track change costs (decode, scale, blur, colour) for a 512 x 512 cover, and what
// a frame costs while the track stays (nothing should be decoded).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "platform/image_decode.h"
#include "shell/album_art.h"
#include "shell/motion.h"
#include "sources/album_cover.h"
#include "support/gui/gui_harness.h"

namespace {

using namespace orvane;
using Bytes = std::vector<std::uint8_t>;

// A cover with gradients and grain, so the encoders have real work to undo.
RgbaImage cover_pixels(int side) {
    RgbaImage image{side, side, {}};
    image.pixels.resize(static_cast<std::size_t>(side) * side * 4);
    std::uint32_t seed = 12345;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 28);
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * side + x) * 4];
            p[0] = static_cast<std::uint8_t>((x * 255 / side + grain) & 255);
            p[1] = static_cast<std::uint8_t>((y * 255 / side + grain) & 255);
            p[2] = static_cast<std::uint8_t>(((x ^ y) + grain) & 255);
            p[3] = 255;
        }
    }
    return image;
}

void append_to(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

const Bytes& png_cover() {
    static const Bytes bytes = [] {
        const RgbaImage image = cover_pixels(512);
        Bytes out;
        stbi_write_png_to_func(append_to, &out, 512, 512, 4, image.pixels.data(), 512 * 4);
        return out;
    }();
    return bytes;
}

const Bytes& jpeg_cover() {
    static const Bytes bytes = [] {
        const RgbaImage image = cover_pixels(512);
        Bytes out;
        stbi_write_jpg_to_func(append_to, &out, 512, 512, 4, image.pixels.data(), 90);
        return out;
    }();
    return bytes;
}

void BM_DecodeCover(benchmark::State& state) {
    const Bytes& bytes = state.range(0) ? jpeg_cover() : png_cover();
    state.SetLabel(state.range(0) ? "jpeg 512x512" : "png 512x512");
    for (auto _ : state) benchmark::DoNotOptimize(decode_image(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeCover)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A whole rebuild's image work: decode, fit to 320, the colour, 40 x 40 and the blur.
void BM_MakeAlbumCover(benchmark::State& state) {
    const Bytes& bytes = state.range(0) ? jpeg_cover() : png_cover();
    state.SetLabel(state.range(0) ? "jpeg 512x512" : "png 512x512");
    for (auto _ : state) benchmark::DoNotOptimize(make_album_cover(bytes));
}
BENCHMARK(BM_MakeAlbumCover)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The blur on its own: the 40 x 40 backdrop, and a whole 512 x 512 cover for scale.
void BM_GaussianBlur(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const RgbaImage source = cover_pixels(side);
    for (auto _ : state) {
        RgbaImage image = source;
        gaussian_blur(image, cover_blur_sigma);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_GaussianBlur)->Arg(40)->Arg(512)->Unit(benchmark::kMicrosecond);

// A frame in which the track stays: the refresh only compares.
void BM_AlbumArtSteadyFrame(benchmark::State& state) {
    test::GuiHarness gui(ImVec2(1340, 880), false);
    MediaSnapshot snapshot;
    snapshot.track_key = "title\x1f" "artist";
    snapshot.album_art = std::make_shared<const Bytes>(jpeg_cover());
    const std::optional<MediaSnapshot> current = snapshot;
    std::optional<AlbumArt> art;
    gui.bare_frame([&] { refresh_album_art(art, current, gui_now()); });
    for (auto _ : state) benchmark::DoNotOptimize(refresh_album_art(art, current, 1.0));
}
BENCHMARK(BM_AlbumArtSteadyFrame)->Unit(benchmark::kNanosecond);

}  // namespace
