/*
 * Turns the settings enums into text and back through constant tables indexed by the enumerator's
 * number, so each table must keep the order of its enum in config.h. Stored names are looked up in
 * both directions, labels only from enum to text. Default settings come from the member
 * initialisers of Config.
 */
#include "base/config.h"

namespace orvane {

namespace {
constexpr std::array<std::string_view, 9> module_names = {"Header", "Status", "Song", "Progress", "Lyrics",
                                                          "Time", "System", "Platform", "Countdown"};
// The size is fixed at 9, so a forgotten entry still compiles and leaves an empty label at the
// end.
constexpr std::array<std::string_view, 9> module_labels = {
    "Header", "Status messages", "Now playing", "Song progress", "Live lyrics",
    "Time & date", "System stats", "VR / Desktop", "Countdown"};
constexpr std::array<std::string_view, 4> text_fx_names = {"Normal", "SmallCaps", "Fullwidth", "Bold"};
constexpr std::array<std::string_view, 6> accent_names = {"Blue", "Cyan", "Purple", "Pink", "Green", "Orange"};

template <typename E, std::size_t N>
std::optional<E> find_name(const std::array<std::string_view, N>& names, std::string_view name) {
    // The match is exact and its index becomes the enumerator: "Song" is found at 2 and gives
    // Module::Song, while "song" gives nullopt.
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}
}  // namespace

// The argument must be a declared enumerator, since the index is not range-checked.
std::string_view module_name(Module m) { return module_names[static_cast<std::size_t>(m)]; }
std::string_view module_label(Module m) { return module_labels[static_cast<std::size_t>(m)]; }
std::string_view text_fx_name(TextFx fx) { return text_fx_names[static_cast<std::size_t>(fx)]; }
std::string_view accent_name(Accent a) { return accent_names[static_cast<std::size_t>(a)]; }
std::optional<Module> module_from_name(std::string_view n) { return find_name<Module>(module_names, n); }
std::optional<TextFx> text_fx_from_name(std::string_view n) { return find_name<TextFx>(text_fx_names, n); }
std::optional<Accent> accent_from_name(std::string_view n) { return find_name<Accent>(accent_names, n); }

bool saved_avatars_equal(const std::vector<SavedAvatar>& a, const std::vector<SavedAvatar>& b) { return a == b; }

Config config_defaults() { return Config{}; }

std::vector<std::string> default_messages() { return Config{}.messages; }

}  // namespace orvane
