/*
 * Holds three tables, for icon, description and settings flag, and looks a module up in them by
 * its numeric value.
 */
#include "pages/module_info.h"

#include <array>

#include "shell/icons.h"

namespace orvane {

namespace {

// The three tables must follow the order of Module's values. Lookups are not range-checked, and an
// entry left out of an initialiser would silently become zero or empty, so a new module needs a
// line in each.
constexpr std::array<char32_t, 9> icons = {icon::text_t,           icon::chat_circle_text, icon::music_notes,
                                           icon::timer,            icon::microphone_stage, icon::clock,
                                           icon::cpu,              icon::virtual_reality,  icon::hourglass_medium};

constexpr std::array<std::string_view, 9> descriptions = {
    "A fixed line at the top",
    "Rotating lines you write (AFK replaces this)",
    "Song and artist from Spotify, browsers, etc.",
    "A progress bar with timestamps",
    "The line being sung, synced to the song",
    "Clock, date and session time",
    "CPU and RAM usage",
    "Whether you're playing in VR or on desktop",
    "Days until a date you pick",
};

// Pointers to members, not to one Config, so module_switch can apply them to whichever config it
// is given and return a reference that callers may write through.
constexpr std::array<bool Config::*, 9> switches = {
    &Config::show_header, &Config::show_status, &Config::show_music,    &Config::show_progress, &Config::show_lyrics,
    &Config::show_time,   &Config::show_system, &Config::show_platform, &Config::show_countdown};

}  // namespace

char32_t module_icon(Module module) { return icons[static_cast<std::size_t>(module)]; }
std::string_view module_description(Module module) { return descriptions[static_cast<std::size_t>(module)]; }
bool& module_switch(Config& config, Module module) { return config.*switches[static_cast<std::size_t>(module)]; }

}  // namespace orvane
