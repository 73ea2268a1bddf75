#pragma once
// Whether VRChat runs in VR, on the desktop or not at all, from the process table and, when its
// arguments do not tell, from the beginning of its newest output log.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/system_info.h"
#include "sources/sys_stats.h"

namespace orvane {

inline constexpr std::size_t platform_log_limit = 524'288;

using LogFinder = std::function<std::optional<std::filesystem::path>()>;

// Names compared in ASCII lower case: SteamVR and Oculus on Windows (also under Proton), and
// SteamVR, Monado and WiVRn native on Linux.
bool is_vr_runtime(std::string_view name);

// `newest_log` is asked only when VRChat runs without "--no-vr".
VrMode detect_platform(const std::vector<ProcessInfo>& processes, const LogFinder& newest_log);

}  // namespace orvane
