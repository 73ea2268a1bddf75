#pragma once
// Turns the settings, the AFK state and the live inputs of one moment into the chatbox text, fitted
// to VRChat's limits: at most 9 lines and 144 UTF-16 units (142 with the invisible background).
#include <string>

#include "engine/module_lines.h"

namespace orvane {

inline constexpr std::size_t chatbox_max_lines = 9;
inline constexpr std::size_t chatbox_max_units = 144;

bool module_enabled(Module module, const Config& config, const ComposeState& state);

std::string compose_chatbox(const Config& config, const ComposeState& state, const ComposeInputs& inputs,
                            const Clock& clock = real_clock());

// The lines while a quick message is held: the header when it shows, then the styled message.
std::vector<std::string> quick_message_lines(const Config& config, const ComposeState& state, std::string_view quick,
                                             const Clock& clock = real_clock());

// How a quick message fares beside the header: the message's length as it would be sent (styled,
// in UTF-16 units) and the room the chatbox leaves it. One that does not fit is not sent as typed:
// beside a header it is dropped whole, alone it is cut with "…".
struct QuickMessageRoom {
    std::size_t units = 0;
    std::size_t room = 0;
    bool beside_header = false;
    bool fits() const { return units <= room; }
};
// `message` as the user typed it; it is trimmed as posting does.
QuickMessageRoom quick_message_room(const Config& config, const ComposeState& state, std::string_view message,
                                    const Clock& clock = real_clock());

// Keeps the first 9 lines, then drops lines from the bottom and cuts a last single line with "…"
// until the text fits in 144 units (142 with the invisible background, whose two marker characters
// then end the text).
std::string fit_chatbox_lines(const std::vector<std::string>& lines, bool invisible_bg);

// A module line never breaks into two chatbox lines: line breaks inside it become blanks.
std::string single_line(std::string_view text);

}  // namespace orvane
