#include "shell/window_icon.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct Pixel {
    int r, g, b, a;
};

class WindowIcon : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pixels_ = new std::vector<std::uint8_t>(make_window_icon()); }
    static void TearDownTestSuite() { delete pixels_; }
    static Pixel at(int x, int y) {
        const std::uint8_t* p = &(*pixels_)[(static_cast<std::size_t>(y) * window_icon_side + x) * 4];
        return Pixel{p[0], p[1], p[2], p[3]};
    }
    static std::vector<std::uint8_t>* pixels_;
};
std::vector<std::uint8_t>* WindowIcon::pixels_ = nullptr;

TEST_F(WindowIcon, SizeAndTransparencyOutsideEveryLayer) {
    ASSERT_EQ(pixels_->size(), 64u * 64u * 4u);
    // Left of the jar, above the cap at the sides, and the corners: fully transparent black.
    for (auto [x, y] : {std::pair{0, 0}, {63, 63}, {0, 63}, {63, 0}, {5, 30}, {9, 30}, {60, 40}, {12, 3}}) {
        const Pixel p = at(x, y);
        EXPECT_EQ(p.a, 0) << x << "," << y;
        EXPECT_EQ(p.r + p.g + p.b, 0) << x << "," << y;
    }
}

TEST_F(WindowIcon, HalfCoveredCapPixelHasHalfAlpha) {
    // The cap starts at x = 19.4: column 19 has two of its four sample columns inside.
    const Pixel half = at(19, 4);
    EXPECT_EQ(half.a, 127);
    const Pixel full = at(25, 4);
    EXPECT_EQ(full.a, 255);
    EXPECT_EQ(full.r, half.r);  // covered samples share the row's colour
}

TEST_F(WindowIcon, LayersShowInTheirOrder) {
    // The label's drop is blue and its paper white; the liquid is opaque and blue; the glass above
    // the liquid is translucent; the handle is light and opaque.
    const Pixel drop = at(29, 46);
    EXPECT_EQ(drop.a, 255);
    EXPECT_EQ(drop.r, 92);
    const Pixel paper = at(18, 37);
    EXPECT_EQ(paper.a, 255);
    EXPECT_GT(paper.r, 240);
    const Pixel liquid = at(16, 56);
    EXPECT_EQ(liquid.a, 255);
    EXPECT_GT(liquid.b, liquid.r);
    const Pixel glass = at(25, 20);
    EXPECT_EQ(glass.a, 150);
    const Pixel handle = at(51, 20);
    EXPECT_EQ(handle.a, 255);
    EXPECT_EQ(handle.r, 214);
}

}  // namespace
}  // namespace orvane
