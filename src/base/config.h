#pragma once
// The settings record: every user setting, its defaults, and the equality that decides when the
// settings file is written.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

enum class Module : std::uint8_t { Header, Status, Song, Progress, Lyrics, Time, System, Platform, Countdown };
enum class TextFx : std::uint8_t { Normal, SmallCaps, Fullwidth, Bold };
enum class Accent : std::uint8_t { Blue, Cyan, Purple, Pink, Green, Orange };

inline constexpr std::array<Module, 9> all_modules = {
    Module::Header, Module::Status, Module::Song, Module::Progress, Module::Lyrics,
    Module::Time, Module::System, Module::Platform, Module::Countdown};
inline constexpr std::array<TextFx, 4> all_text_fx = {TextFx::Normal, TextFx::SmallCaps, TextFx::Fullwidth,
                                                      TextFx::Bold};
inline constexpr std::array<Accent, 6> all_accents = {Accent::Blue, Accent::Cyan, Accent::Purple,
                                                      Accent::Pink, Accent::Green, Accent::Orange};

// Names as stored in the settings file (case-sensitive).
std::string_view module_name(Module m);
std::string_view text_fx_name(TextFx fx);
std::string_view accent_name(Accent a);
std::optional<Module> module_from_name(std::string_view name);
std::optional<TextFx> text_fx_from_name(std::string_view name);
std::optional<Accent> accent_from_name(std::string_view name);
// Label shown in the window ("Now playing" for Song, ...).
std::string_view module_label(Module m);

struct SavedAvatar {
    std::string id;
    std::string name;
    bool operator==(const SavedAvatar&) const = default;
};

bool saved_avatars_equal(const std::vector<SavedAvatar>& a, const std::vector<SavedAvatar>& b);

// The avatar index's upload address when the user has not set another.
inline constexpr std::string_view default_index_url = "https://avatars.orvanechatbox.io/api/avatars";

// Field order is the order of the keys in the settings file.
struct Config {
    std::string ip = "127.0.0.1";
    std::uint16_t port = 9000;
    float interval_secs = 2.0f;
    bool notify_sound = false;
    bool typing_indicator = true;
    std::vector<Module> order{all_modules.begin(), all_modules.end()};
    bool show_header = false;
    std::string title;
    TextFx text_fx = TextFx::Normal;
    bool show_status = true;
    std::vector<std::string> messages{"Hey there!", "Just vibing", "Come say hi"};
    std::uint32_t rotate_every = 3;
    bool show_music = true;
    bool show_progress = true;
    bool show_paused = false;
    bool show_lyrics = true;
    bool lyrics_next = false;
    std::int32_t lyrics_offset_ms = 0;
    bool show_time = true;
    bool show_clock = true;
    bool clock_24h = false;
    bool show_date = false;
    bool show_uptime = false;
    bool show_system = false;
    bool show_cpu = true;
    bool show_ram = true;
    bool show_platform = false;
    bool show_countdown = false;
    std::string countdown_label = "New Year";
    std::string countdown_date = "2027-01-01";
    float quick_hold_secs = 10.0f;
    Accent accent = Accent::Blue;
    bool accent_from_art = false;
    bool invisible_bg = false;
    float avatar_height = 1.6f;
    bool avatar_live = true;
    std::vector<SavedAvatar> avatars;
    std::string vrc_cookie;
    bool share_avatars = false;
    std::string index_url{default_index_url};

    // All 40 fields; floats by value, so 0.0 equals -0.0 and NaN equals nothing.
    bool operator==(const Config&) const = default;
};

Config config_defaults();
std::vector<std::string> default_messages();

}  // namespace orvane
