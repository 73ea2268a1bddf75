#pragma once
// Where per-user settings live.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

// Reads one environment variable; none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> process_env(const char* name);

// APPDATA when it is set (kept as it stands, even empty: then the path is relative to the working
// directory), else $XDG_CONFIG_HOME when it is an absolute path, else the home folder's ".config".
std::filesystem::path app_data_folder(const EnvLookup& env = process_env);

}  // namespace orvane
