#pragma once
// The Home page's two summaries: the four session figures (messages sent, session time, CPU, RAM)
// and "In your chatbox", what each module would put into the chatbox right now.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/config.h"
#include "base/shared.h"
#include "engine/compose_inputs.h"
#include "pages/home_page.h"
#include "shell/page_frame.h"
#include "shell/palette.h"
#include "sources/sys_stats.h"

namespace orvane {

// What one figure tile shows. The CPU and RAM tiles draw their history instead of a subtitle.
struct StatTile {
    char32_t icon = 0;
    std::string title, value, subtitle;
    const std::vector<float>* sparkline = nullptr;
    Rgba sparkline_colour;
    std::optional<Rgba> live_dot;
};

// The four tiles, left to right: Sent, Session, CPU (its graph red above 85%), RAM.
std::array<StatTile, 4> stat_tiles(const SessionFigures& figures, bool sending, const SysStats& stats,
                                   const Theme& theme);

// One row of "In your chatbox": a module that is on and its lines joined by "  /  " (empty when it
// gives none). Status counts as on while AFK, as the composer has it, so the rows never disagree
// with the chatbox.
struct SummaryRow {
    Module module = Module::Header;
    std::string text;
    bool operator==(const SummaryRow&) const = default;
};
std::vector<SummaryRow> summary_rows(const Config& config, const ComposeState& state, const ComposeInputs& inputs,
                                     const Clock& clock);

// The figure tiles across the available width.
void session_stats(const PageView& view, const SessionFigures& figures);
// The card's contents; "Edit" asks for the Modules page.
void chatbox_summary_card(const PageView& view, const Config& config, PageActions& actions);

}  // namespace orvane
