#pragma once
// Small numeric helpers shared across the program: clamping to the unit range and turning a float into
// a byte (a colour channel, an alpha, a corner radius).
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane {

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// v clamped to 0..255, then truncated toward zero.
inline std::uint8_t trunc_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

// v rounded half away from zero, then clamped to 0..255.
inline std::uint8_t round_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

}  // namespace orvane
