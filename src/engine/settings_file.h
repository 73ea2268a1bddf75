#pragma once
// The settings file: where it is, how it is read (leniently about what is missing, strictly about
// what is malformed, and silently) and how it is written.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/config.h"
#include "base/result.h"
#include "platform/cookie_seal.h"
#include "platform/settings_folder.h"

namespace orvane {

inline constexpr std::string_view settings_folder_name = "OrvaneChatbox";
inline constexpr std::string_view settings_file_name = "config-v3.json";

std::filesystem::path config_path(const EnvLookup& env = process_env);

// The settings as the text holds them (the cookie as stored, `order` as listed), or why the text
// is no settings file. Leading byte-order marks are skipped.
Result<Config> parse_config(std::string_view text);

// What a start with this file text gives: every default when the text is no settings file, else
// its values with the cookie unprotected and `order` completed.
Config config_from_text(std::string_view text, const CookieProtection& protection);

// The file's text: two-blank indent, keys in the record's order, the cookie protected.
std::string serialise_config(const Config& config, const CookieProtection& protection);

// Keeps the first occurrence of each module, in their order.
std::vector<Module> dedup_order(const std::vector<Module>& order);
// dedup_order, then every missing module appended in value order.
std::vector<Module> normalise_order(const std::vector<Module>& order);

// A settings file is a few kilobytes; anything larger is not one.
inline constexpr std::size_t settings_file_max_bytes = 16 << 20;

// What start-up found at the settings path.
enum class SettingsOrigin : std::uint8_t {
    Missing,     // nothing there
    Read,        // a settings file, taken
    Unreadable,  // something that gave no settings: damaged, no regular file, too large, no access
};
struct LoadedSettings {
    Config config;  // the defaults unless the origin is Read
    SettingsOrigin origin = SettingsOrigin::Missing;
};

// Never fails: a file that is missing, unreadable or damaged gives the defaults. Only a regular file
// of at most settings_file_max_bytes is read, opened without blocking: a FIFO or a device under that
// name is unreadable, never a wait or a read without end.
LoadedSettings read_settings(const CookieProtection& protection, const std::filesystem::path& path = config_path());
// read_settings, its settings only.
Config load_config(const CookieProtection& protection, const std::filesystem::path& path = config_path());

// Before the first save replaces what start-up could not read, it is moved beside itself, never over
// an earlier one: "config-v3.json.damaged", else ".damaged-2" and so on (a link's regular target is
// moved in its own folder, see replace_target). Gives where it went, its folder without links or
// ".."; none when nothing is there to keep any more, or when it is a folder (which the save then
// reports).
Result<std::optional<std::filesystem::path>> keep_unreadable_settings(const std::filesystem::path& path);

// Writes the whole file through a temporary file in the same folder (see atomic_file.h); the
// folder is made private to the user and the file readable by the user only. A settings file that is
// a link to a regular file stays a link: the file it names is replaced, in that file's folder. An
// error reads as those of atomic_file.h (see failure_reason).
Status save_config(const Config& config, const CookieProtection& protection,
                   const std::filesystem::path& path = config_path());

}  // namespace orvane
