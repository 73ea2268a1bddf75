// Album art: what making a cover costs (decode, scale, blur, colour) for a 512 x 512 cover and a
// 3000 x 3000 JPEG (as music folders often hold), all of it on the "album-art" worker; what the
// window's frames cost at a track change and when the pixels arrive (textures only); and what a
// frame costs while the track stays (nothing should be decoded).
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
#include "sources/cover_worker.h"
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

Bytes jpeg_of(int side) {
    const RgbaImage image = cover_pixels(side);
    Bytes out;
    stbi_write_jpg_to_func(append_to, &out, side, side, 4, image.pixels.data(), 90);
    return out;
}

const Bytes& jpeg_cover() {
    static const Bytes bytes = jpeg_of(512);
    return bytes;
}

// A large photo-like cover, as a JPEG file of a music folder holds it.
const Bytes& large_jpeg_cover() {
    static const Bytes bytes = jpeg_of(3000);
    return bytes;
}

struct CoverCase {
    const Bytes& bytes;
    const char* label;
};
CoverCase cover_case(std::int64_t arg) {
    if (arg == 2) return {large_jpeg_cover(), "jpeg 3000x3000"};
    return arg ? CoverCase{jpeg_cover(), "jpeg 512x512"} : CoverCase{png_cover(), "png 512x512"};
}

void BM_DecodeCover(benchmark::State& state) {
    const CoverCase c = cover_case(state.range(0));
    state.SetLabel(c.label);
    for (auto _ : state) benchmark::DoNotOptimize(decode_image(c.bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes.size()));
}
BENCHMARK(BM_DecodeCover)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A whole cover's image work, on the worker: decode, fit to 320, the colour, 40 x 40 and the blur.
void BM_MakeAlbumCover(benchmark::State& state) {
    const CoverCase c = cover_case(state.range(0));
    state.SetLabel(c.label);
    for (auto _ : state) benchmark::DoNotOptimize(make_album_cover(c.bytes));
}
BENCHMARK(BM_MakeAlbumCover)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The window's two frames of a track change with a 3000 x 3000 JPEG cover: the frame of the change
// (the old textures go, the job is sent) and the frame that takes the pixels (the two textures are
// made). The worker's turn between them is not counted.
void BM_AlbumArtTrackChangeFrames(benchmark::State& state) {
    test::GuiHarness gui(ImVec2(1340, 880), false);
    auto [covers, worker] = make_cover_worker();
    MediaSnapshot snapshots[2];
    for (int i = 0; i < 2; ++i) {
        snapshots[i].track_key = i ? "one\x1f" "artist" : "two\x1f" "artist";
        snapshots[i].album_art = std::make_shared<const Bytes>(large_jpeg_cover());
    }
    std::optional<AlbumArt> art;
    const bool change = state.range(0) == 0;
    state.SetLabel(change ? "the change" : "the pixels arrive");
    int i = 0;
    for (auto _ : state) {
        const std::optional<MediaSnapshot> current = snapshots[i++ % 2];
        if (change) {
            benchmark::DoNotOptimize(refresh_album_art(art, current, 1.0, covers));
            state.PauseTiming();
            worker.serve(Duration{0});
            refresh_album_art(art, current, 1.0, covers);
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            refresh_album_art(art, current, 1.0, covers);
            worker.serve(Duration{0});
            state.ResumeTiming();
            benchmark::DoNotOptimize(refresh_album_art(art, current, 1.0, covers));
        }
    }
}
// The worker's turn takes a third of a second untimed: a fixed count keeps the run short.
BENCHMARK(BM_AlbumArtTrackChangeFrames)->Arg(0)->Arg(1)->Iterations(12)->Unit(benchmark::kMicrosecond);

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
    auto [covers, worker] = make_cover_worker();
    std::optional<AlbumArt> art;
    gui.bare_frame([&] { refresh_album_art(art, current, gui_now(), covers); });
    worker.serve(Duration{0});
    gui.bare_frame([&] { refresh_album_art(art, current, gui_now(), covers); });
    for (auto _ : state) benchmark::DoNotOptimize(refresh_album_art(art, current, 1.0, covers));
}
BENCHMARK(BM_AlbumArtSteadyFrame)->Unit(benchmark::kNanosecond);

}  // namespace
