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

// Keeps the first 9 lines, then drops lines from the bottom and cuts a last single line with "…"
// until the text fits in 144 units (142 with the invisible background, whose two marker characters
// then end the text).
std::string fit_chatbox_lines(const std::vector<std::string>& lines, bool invisible_bg);

// A module line never breaks into two chatbox lines: line breaks inside it become blanks.
std::string single_line(std::string_view text);

}  // namespace orvane
