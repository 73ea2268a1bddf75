#pragma once
// Where VRChat writes its output logs: under USERPROFILE when that is set, else in the Proton prefix
// of the first Steam library that has one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The environment that decides the folder; from_env() reads the process's own.
struct LogLocation {
    std::optional<std::string> userprofile;
    std::optional<std::string> home;
    static LogLocation from_env();
};

// Library paths listed in a Steam libraryfolders.vdf text, in file order.
std::vector<std::string> steam_library_paths(std::string_view vdf);

// The Steam libraries to look in, in order: the installs under HOME (~/.steam/steam,
// ~/.local/share/Steam, the Flatpak one), then every library that those installs list.
std::vector<std::filesystem::path> steam_libraries(const std::filesystem::path& home);

// The folder holding VRChat's logs, nothing when none is found.
std::optional<std::filesystem::path> vrchat_log_folder(const LogLocation& where);

// Among the folder's entries named "output_log_*.txt" (case-sensitive), the one written last; on
// equal times the one listed later.
std::optional<std::filesystem::path> newest_output_log_in(const std::filesystem::path& folder);

std::optional<std::filesystem::path> newest_output_log(const LogLocation& where = LogLocation::from_env());

}  // namespace orvane
