/*
 * Checks the colour picked from a cover's pixels, then the scaled art, blurred copy and colour
 * made from encoded bytes. The colour cases build one-row images from exact pixel counts, so the
 * expected values can be worked out by hand. The cover cases encode flat images as PNG and put
 * them through make_album_cover as a whole, and bytes that hold no usable picture must give a
 * failed result.
 */
#include <gtest/gtest.h>

#include "sources/album_cover.h"
#include "support/test_images.h"

using namespace orvane;
using namespace orvane::test;

namespace orvane {
// Unary plus promotes a channel to int, so an 8-bit value prints as a number and not as a
// character. GoogleTest finds PrintTo by argument-dependent lookup, hence the namespace.
void PrintTo(const AlbumColour& c, std::ostream* os) { *os << "(" << +c.r << ", " << +c.g << ", " << +c.b << ")"; }
}  // namespace orvane

namespace {

// An image made of runs of pixels, each run `count` pixels of one colour.
struct Run {
    int count;
    std::uint8_t r, g, b;
};
RgbaImage runs(std::initializer_list<Run> list) {
    RgbaImage image;
    for (const Run& run : list) {
        for (int i = 0; i < run.count; ++i) image.pixels.insert(image.pixels.end(), {run.r, run.g, run.b, 255});
        image.width += run.count;
    }
    image.height = 1;
    return image;
}

}  // namespace

TEST(AlbumColour, SaturatedPixelsOutweighGreyOnesAndTheBrightestChannelIs210) {
    struct Case {
        const char* name;
        RgbaImage image;
        AlbumColour colour;
    };
    // The weights quoted below fit 1 + 2 x (brightest - darkest channel): a spread of 100 gives
    // 201, one of 255 gives 511. Black has no channel to scale up and stays black.
    const Case cases[] = {
        {"all one grey", runs({{9, 128, 128, 128}}), {210, 210, 210}},
        {"white", runs({{4, 255, 255, 255}}), {210, 210, 210}},
        {"all black", runs({{4, 0, 0, 0}}), {0, 0, 0}},
        {"pure red", runs({{3, 255, 0, 0}}), {210, 0, 0}},
        // 128 x 210 / 255 = 105.4: the fraction is dropped.
        {"orange", runs({{1, 255, 128, 0}}), {210, 105, 0}},
        // The grey weighs 1, the blue 201: (200 / 202, 0, 20100 / 202) = (0, 0, 99).
        {"grey and dark blue", runs({{1, 200, 200, 200}, {1, 0, 0, 100}}), {0, 0, 210}},
        // 300 greys (weight 1 each) against one red of weight 511: (160305, 30000, 30000) / 811 is
        // (197, 36, 36), and 36 x 210 / 197 = 38.
        {"many greys, one red", runs({{300, 100, 100, 100}, {1, 255, 0, 0}}), {210, 38, 38}},
        {"dim colour scaled up", runs({{2, 20, 10, 5}}), {210, 105, 52}},
        {"no pixels", RgbaImage{}, {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(album_colour(c.image), c.colour) << c.name;
}

TEST(AlbumCover, FittedCoverBlurredCopyAndColour) {
    struct Case {
        const char* name;
        RgbaImage image;
        ImageSize art;
    };
    // The longer side becomes 320. 100 x 50 grows by 3.2 to 320 x 160; 1000 x 3 would shrink to a
    // height of 0.96, and one row must remain.
    const Case cases[] = {
        {"wide cover enlarged", solid_image(100, 50, 40, 80, 160), {320, 160}},
        {"large cover reduced", solid_image(640, 640, 40, 80, 160), {320, 320}},
        {"thin strip", solid_image(1000, 3, 40, 80, 160), {320, 1}},
    };
    for (const auto& c : cases) {
        const auto cover = make_album_cover(png_bytes(c.image));
        ASSERT_TRUE(cover) << c.name << ": " << cover.error();
        EXPECT_EQ(cover->art.size(), c.art) << c.name;
        EXPECT_EQ(cover->art.pixels.size(), static_cast<std::size_t>(c.art.width * c.art.height * 4)) << c.name;
        EXPECT_EQ(cover->blur.size(), (ImageSize{cover_blur_side, cover_blur_side})) << c.name;
        // 40 x 210 / 160 = 52.5, cut to 52, and 80 x 210 / 160 = 105.
        EXPECT_EQ(cover->colour, (AlbumColour{52, 105, 210})) << c.name;
        // A flat cover stays flat through the scaling and the blur.
        EXPECT_EQ(Bytes(cover->blur.pixels.begin(), cover->blur.pixels.begin() + 4), (Bytes{40, 80, 160, 255}));
    }
}

TEST(AlbumCover, BytesThatDoNotDecodeAreAnError) {
    for (const Bytes& bytes : {Bytes{}, Bytes{'n', 'o', 'p', 'e'}, png_claiming(solid_image(2, 2, 0, 0, 0), 9000, 9000)})
        EXPECT_FALSE(make_album_cover(bytes));
}
