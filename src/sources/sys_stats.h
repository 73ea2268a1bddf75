#pragma once
// The computer's load and whether VRChat runs in VR, as the system monitor publishes them.
#include <cstdint>
#include <vector>

namespace orvane {

enum class VrMode : std::uint8_t { Desktop = 0, Vr = 1, NotRunning = 2 };

inline constexpr std::size_t stats_history_len = 48;

struct SysStats {
    std::vector<float> cpu_history;  // fractions of 1, oldest first
    std::vector<float> ram_history;
    double ram_used_gib = 0;
    double ram_total_gib = 0;
    float cpu_percent = 0;
    bool ready = false;  // from the second sample on
    VrMode platform = VrMode::NotRunning;
};

}  // namespace orvane
