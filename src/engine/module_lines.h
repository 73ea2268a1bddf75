#pragma once
// The lines that each chatbox module contributes, and the small formatters the window shares.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/config.h"
#include "base/shared.h"
#include "engine/compose_inputs.h"
#include "sources/lyrics_state.h"
#include "platform/media_snapshot.h"
#include "sources/sys_stats.h"

namespace orvane {

std::vector<std::string> module_lines(Module module, const Config& config, const ComposeState& state,
                                      const ComposeInputs& inputs, const Clock& clock = real_clock());

// "{}m" below an hour, else "{}h {}m".
std::string format_duration(std::uint64_t seconds);

// One character per cell in [start, end): "━" before the position cell, "●" at it, "─" after.
std::string progress_bar_text(std::size_t position_cell, std::size_t start, std::size_t end);

// v with `decimals` places, rounded as printf does (the exact value, halves to even), locale-free.
void append_fixed(std::string& out, double v, int decimals);

// "{}:{:02}" of the whole seconds; minutes are not capped.
std::string format_minutes_seconds(Duration d);

// The countdown's target as a local time (seconds since the epoch); nothing when the text matches
// neither "%Y-%m-%d %H:%M" nor "%Y-%m-%d", or the local time is skipped or repeated by a
// daylight-saving change.
std::optional<std::time_t> parse_countdown_target(std::string_view countdown_date);

std::vector<std::string> nonblank_messages(const std::vector<std::string>& messages);

std::vector<std::string> module_preview_lines(const std::vector<Module>& modules, const Config& config,
                                              const ComposeState& state, const ComposeInputs& inputs,
                                              const Clock& clock = real_clock());

}  // namespace orvane
