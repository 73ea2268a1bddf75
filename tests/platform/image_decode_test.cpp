#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/image_decode.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace orvane;
using namespace orvane::test;

namespace {

Bytes file_bytes(const std::string& name) {
    const char* root = std::getenv("ORVANE_TEST_DATA");
    const std::string text = read_file(std::filesystem::path(root ? root : "tests/data") / name);
    return Bytes(text.begin(), text.end());
}

// Bytes after the end of the file, so a header's claim passes the check on the file's size.
Bytes padded(Bytes bytes, std::size_t size) {
    bytes.resize(std::max(bytes.size(), size), 0);
    return bytes;
}

// A 4 x 4 image whose quadrants are red, green, blue and white.
RgbaImage quadrants() {
    RgbaImage image = solid_image(4, 4, 0, 0, 0);
    const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const auto* c = colours[(y / 2) * 2 + x / 2];
            std::copy(c, c + 3, pixel_at(image, x, y));
        }
    }
    return image;
}

}  // namespace

TEST(ProbeImage, SizesAreCheckedFromTheHeader) {
    const RgbaImage small = solid_image(3, 2, 10, 20, 30);
    Bytes oversized = png_bytes(small);
    oversized.resize(max_image_bytes + 1, 0);
    Bytes at_limit = png_bytes(small);
    at_limit.resize(max_image_bytes, 0);
    Bytes tga_like = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3};
    struct Case {
        const char* name;
        Bytes bytes;
        std::optional<ImageSize> size;
    };
    const Case cases[] = {
        {"png", png_bytes(small), ImageSize{3, 2}},
        {"jpeg", jpeg_bytes(small), ImageSize{3, 2}},
        {"bmp", bmp_bytes(small), ImageSize{3, 2}},
        {"gif is not read", gif_1x1(), std::nullopt},
        {"empty", {}, std::nullopt},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, std::nullopt},
        {"signature only", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, std::nullopt},
        {"tga is not read", tga_like, std::nullopt},
        {"at the byte limit", at_limit, ImageSize{3, 2}},
        {"one byte over the limit", oversized, std::nullopt},
        {"widest side", png_claiming(small, max_image_side, 1), ImageSize{max_image_side, 1}},
        {"side too wide", png_claiming(small, max_image_side + 1, 1), std::nullopt},
        {"side too high", png_claiming(small, 1, max_image_side + 1), std::nullopt},
        {"area too large", padded(png_claiming(small, 10000, 10000), 400'000), std::nullopt},
        {"area at the limit", padded(png_claiming(small, 4096, 4096), 70'000), ImageSize{4096, 4096}},
        {"area one row over", padded(png_claiming(small, 4096, 4097), 70'000), std::nullopt},
        // A few bytes claiming many pixels would decode from zeros read past the end.
        {"bmp without its rows", bmp_claiming(small, 2000, 2000), std::nullopt},
        {"bmp one row short", bmp_claiming(small, 3, 3), std::nullopt},
        {"bmp whole", bmp_claiming(small, 6, 1), ImageSize{6, 1}},
        {"jpeg too small for its blocks", jpeg_claiming(small, 4000, 4000), std::nullopt},
        {"jpeg small but plausible", jpeg_claiming(small, 64, 64), ImageSize{64, 64}},
        {"png too small for its rows", png_claiming(small, 4000, 4000), std::nullopt},
        {"zero width", png_claiming(small, 0, 5), std::nullopt},
        {"absurd width", png_claiming(small, 0x7fffffff, 0x7fffffff), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = probe_image(c.bytes);
        EXPECT_EQ(got.ok(), c.size.has_value()) << c.name << ": " << (got ? "" : got.error());
        if (got && c.size) {
            EXPECT_EQ(*got, *c.size) << c.name;
        }
    }
}

TEST(DecodeImage, EachFormatGivesItsPixels) {
    RgbaImage image = quadrants();
    pixel_at(image, 0, 0)[3] = 128;  // PNG keeps alpha
    const auto png = decode_image(png_bytes(image));
    ASSERT_TRUE(png) << png.error();
    EXPECT_EQ(png->size(), (ImageSize{4, 4}));
    EXPECT_EQ(png->pixels, image.pixels);

    pixel_at(image, 0, 0)[3] = 255;
    const auto bmp = decode_image(bmp_bytes(image));
    ASSERT_TRUE(bmp) << bmp.error();
    EXPECT_EQ(bmp->pixels, image.pixels);

    // JPEG is lossy: a flat colour comes back close.
    const auto jpeg = decode_image(jpeg_bytes(solid_image(16, 16, 200, 40, 90), 100));
    ASSERT_TRUE(jpeg) << jpeg.error();
    const std::uint8_t* p = pixel_at(*jpeg, 8, 8);
    EXPECT_NEAR(p[0], 200, 3);
    EXPECT_NEAR(p[1], 40, 3);
    EXPECT_NEAR(p[2], 90, 3);
    EXPECT_EQ(p[3], 255);

}

TEST(DecodeImage, DamagedDataFailsWithoutPixels) {
    Bytes cut = png_bytes(solid_image(64, 64, 1, 2, 3));
    cut.resize(cut.size() / 2);
    // The header and the size pass, the image data is short.
    Bytes claims_more = padded(png_claiming(solid_image(4, 4, 1, 2, 3), 1000, 1000), 5000);
    Bytes jpeg = jpeg_bytes(solid_image(32, 32, 1, 2, 3));
    jpeg.resize(200);
    for (const Bytes& bytes : {cut, claims_more, jpeg}) {
        const auto got = decode_image(bytes);
        EXPECT_FALSE(got);
    }
    // Huffman tables that are bogus or missing: decoders that trust them read and write outside their
    // tables. A DHT here claims 255 codes of every length, more than any table holds.
    Bytes dht = jpeg_bytes(solid_image(16, 16, 9, 99, 199));
    for (std::size_t i = 2; i + 21 < dht.size(); ++i) {
        if (dht[i] == 0xFF && dht[i + 1] == 0xC4) {
            std::fill(dht.begin() + static_cast<std::ptrdiff_t>(i) + 5, dht.begin() + static_cast<std::ptrdiff_t>(i) + 21, 255);
            break;
        }
    }
    EXPECT_FALSE(decode_image(dht));
    // A progressive scan naming a table no DHT defined (found by fuzzing): fails or decodes, safely.
    const auto undefined = decode_image(file_bytes("images/scan_with_undefined_table.jpg"));
    if (undefined) {
        EXPECT_EQ(undefined->pixels.size(), static_cast<std::size_t>(undefined->width * undefined->height * 4));
    }

    // Refused before decoding: the same error as the probe.
    const auto huge = decode_image(png_claiming(solid_image(1, 1, 0, 0, 0), 10000, 10000));
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().find("10000 x 10000"), std::string::npos) << huge.error();
}

TEST(FitWithin, KeepsTheAspectAndAtLeastOnePixel) {
    struct Case {
        ImageSize in, out;
    };
    const Case cases[] = {
        {{100, 50}, {320, 160}},  {{1000, 1000}, {320, 320}}, {{1, 1}, {320, 320}},   {{640, 480}, {320, 240}},
        {{333, 1000}, {107, 320}}, {{3000, 1}, {320, 1}},      {{1, 16384}, {1, 320}}, {{320, 320}, {320, 320}},
        {{50, 100}, {160, 320}},
    };
    for (const auto& c : cases) EXPECT_EQ(fit_within(c.in, 320, 320), c.out) << c.in.width << "x" << c.in.height;
}

TEST(ResizeImage, ReducingAveragesAndEnlargingKeepsFlatColours) {
    // Halving averages each 2 x 2 block, so the quadrants come out as single pixels.
    const RgbaImage halved = resize_image(quadrants(), 2, 2);
    ASSERT_EQ(halved.size(), (ImageSize{2, 2}));
    EXPECT_EQ(halved.pixels, (Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));

    // Two pixels into one: their mean.
    RgbaImage pair = solid_image(2, 1, 0, 0, 0);
    std::fill(pixel_at(pair, 1, 0), pixel_at(pair, 1, 0) + 3, 200);
    const RgbaImage one = resize_image(pair, 1, 1);
    EXPECT_NEAR(one.pixels[0], 100, 1);

    // A ratio that is not whole: the middle pixel is split between the two targets.
    RgbaImage three = solid_image(3, 1, 0, 0, 0);
    pixel_at(three, 1, 0)[0] = 90;
    pixel_at(three, 2, 0)[0] = 180;
    const RgbaImage two = resize_image(three, 2, 1);
    EXPECT_EQ(two.pixels, (Bytes{30, 0, 0, 255, 150, 0, 0, 255}));

    // One axis reduced and the other enlarged: columns keep their colours exactly.
    const RgbaImage tall = resize_image(quadrants(), 2, 9);
    ASSERT_EQ(tall.size(), (ImageSize{2, 9}));
    EXPECT_EQ(Bytes(pixel_at(tall, 0, 0), pixel_at(tall, 0, 0) + 4), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(Bytes(pixel_at(tall, 1, 8), pixel_at(tall, 1, 8) + 4), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(Bytes(pixel_at(tall, 1, 0), pixel_at(tall, 1, 0) + 4), (Bytes{0, 255, 0, 255}));
    const RgbaImage source = quadrants();
    const RgbaImage wide = resize_image(source, 7, 4);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(Bytes(pixel_at(wide, 0, y), pixel_at(wide, 0, y) + 4), Bytes(pixel_at(source, 0, y), pixel_at(source, 0, y) + 4));
        EXPECT_EQ(Bytes(pixel_at(wide, 6, y), pixel_at(wide, 6, y) + 4), Bytes(pixel_at(source, 3, y), pixel_at(source, 3, y) + 4));
    }

    // A transparent pixel lends no colour to the average.
    RgbaImage holes = solid_image(2, 1, 255, 0, 0);
    pixel_at(holes, 1, 0)[0] = 0;
    pixel_at(holes, 1, 0)[2] = 255;
    pixel_at(holes, 1, 0)[3] = 0;
    const RgbaImage merged = resize_image(holes, 1, 1);
    EXPECT_NEAR(merged.pixels[0], 255, 1);
    EXPECT_NEAR(merged.pixels[2], 0, 1);
    EXPECT_NEAR(merged.pixels[3], 128, 1);

    // Enlarging a flat image, and the exact 40 x 40 of a wide one (aspect not kept).
    for (const ImageSize to : {ImageSize{320, 320}, ImageSize{3, 7}, ImageSize{40, 40}}) {
        const RgbaImage big = resize_image(solid_image(5, 2, 30, 60, 90), to.width, to.height);
        ASSERT_EQ(big.size(), to);
        for (int i = 0; i < to.width * to.height; ++i)
            ASSERT_EQ(Bytes(big.pixels.begin() + i * 4, big.pixels.begin() + i * 4 + 4), (Bytes{30, 60, 90, 255}));
    }
}

TEST(GaussianBlur, SpreadsLightSymmetrically) {
    // A flat image stays flat, edges included.
    RgbaImage flat = solid_image(40, 40, 12, 140, 250);
    const Bytes before = flat.pixels;
    gaussian_blur(flat, 3.5f);
    EXPECT_EQ(flat.pixels, before);

    // One bright pixel in the middle becomes a symmetric bell whose light is kept.
    RgbaImage dot = solid_image(41, 41, 0, 0, 0);
    std::fill(pixel_at(dot, 20, 20), pixel_at(dot, 20, 20) + 3, 255);
    gaussian_blur(dot, 3.5f);
    const double peak = 255.0 / (2 * 3.14159265 * 3.5 * 3.5);  // the continuous kernel's centre, about 3.3
    EXPECT_NEAR(pixel_at(dot, 20, 20)[0], peak, 1.0);
    EXPECT_EQ(pixel_at(dot, 17, 20)[0], pixel_at(dot, 23, 20)[0]);
    EXPECT_EQ(pixel_at(dot, 20, 16)[0], pixel_at(dot, 24, 20)[0]);
    EXPECT_LT(pixel_at(dot, 24, 20)[0], pixel_at(dot, 21, 20)[0]);
    EXPECT_EQ(pixel_at(dot, 0, 0)[0], 0);  // beyond 3 sigma
    // A hard edge becomes a ramp through the middle grey, far parts untouched.
    RgbaImage edge = solid_image(40, 4, 0, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x) std::fill(pixel_at(edge, x, y), pixel_at(edge, x, y) + 3, 255);
    gaussian_blur(edge, 3.5f);
    EXPECT_EQ(pixel_at(edge, 0, 0)[0], 255);
    EXPECT_EQ(pixel_at(edge, 39, 3)[0], 0);
    EXPECT_GT(pixel_at(edge, 19, 1)[0], 128);
    EXPECT_LT(pixel_at(edge, 20, 1)[0], 128);
    // The kernel sums to one: the ramp is symmetric about the edge.
    for (int d = 0; d < 12; ++d) EXPECT_NEAR(pixel_at(edge, 19 - d, 1)[0] + pixel_at(edge, 20 + d, 1)[0], 255, 1) << d;
    for (int x = 1; x < 40; ++x) EXPECT_LE(pixel_at(edge, x, 2)[0], pixel_at(edge, x - 1, 2)[0]);

    // Transparent neighbours lend no colour: a red pixel among clear ones stays red where it spreads.
    RgbaImage lone = solid_image(15, 15, 0, 255, 0, 0);
    std::copy_n(Bytes{255, 0, 0, 255}.begin(), 4, pixel_at(lone, 7, 7));
    gaussian_blur(lone, 3.5f);
    for (const auto& [x, y] : {std::pair{7, 7}, {5, 7}, {7, 10}}) {
        const std::uint8_t* p = pixel_at(lone, x, y);
        EXPECT_GT(p[3], 0);
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 0);
    }

    // Degenerate inputs are left alone.
    RgbaImage empty;
    gaussian_blur(empty, 3.5f);
    RgbaImage tiny = solid_image(1, 1, 9, 9, 9);
    gaussian_blur(tiny, 0.0f);
    EXPECT_EQ(tiny.pixels, (Bytes{9, 9, 9, 255}));
}
