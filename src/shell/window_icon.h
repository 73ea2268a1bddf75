#pragma once
// The 64 x 64 window icon, rasterised from the logo's geometry at start-up.
#include <cstdint>
#include <vector>

namespace orvane {

inline constexpr int window_icon_side = 64;

// Rows top to bottom, 4 bytes a pixel: R, G, B, A (straight alpha).
std::vector<std::uint8_t> make_window_icon();

}  // namespace orvane
