#pragma once
// The frame around the pages: the navigation column with the send control, the header with the
// status chip, the central area that hosts the page router, the preview column, the OSC-off banner
// and the Ctrl+1..7 shortcut.
#include <cstdint>
#include <functional>
#include <string>

#include "base/clock.h"
#include "base/shared.h"
#include "shell/page.h"
#include "shell/palette.h"
#include "shell/toasts.h"
#include "shell/ui_ctx.h"

namespace orvane {

inline constexpr float left_column_width = 236.0f;
inline constexpr float right_column_width = 364.0f;

// The smallest window the layout is made for. Tiling window managers may make it smaller still; then
// the central area and the preview column keep the width they have at this size and scroll sideways.
inline constexpr int window_min_width = 1160;
inline constexpr int window_min_height = 720;
inline constexpr float page_columns_min_width = window_min_width - left_column_width;

// The OSC connection's state in words, by `listening`.
struct OscStatus {
    std::string detail;
    std::string title;
    Rgba colour;
};
OscStatus osc_status_text(const Theme& theme, const Shared& shared);

// The header chip's text, colour and indicator, by `sending` and `listening`. `now` is the monotonic
// time the seconds until the next update are counted against.
struct StatusChip {
    std::string text;
    Rgba colour;
    bool live = false;      // a progress ring instead of a dot
    float progress = 0.0f;  // of the ring, 0..1
};
StatusChip status_chip_state(const Theme& theme, const Shared& shared, Instant now);

// Ctrl with 1..7 (repeats included) moves the page variable to that page; the highest wins. A digit
// counts when Ctrl was down as it went down, however quickly both are let go.
void page_shortcut(Page& page);

// The left column: brand, navigation rows, send card. A click on a row sets `page`; the start/stop
// button flips `sending`. A window too short for all of it scrolls the column.
void left_column(const UiCtx& ctx, Shared& shared, Page& page, bool live);

// The region right of the left column, at least page_columns_min_width wide (scrolling sideways when
// the window is narrower); `body` receives the rectangle the central area and the right column share,
// in screen coordinates.
void page_columns(const std::function<void(const ImRect& columns)>& body);

// The right column of `columns`, 364 px wide, holding `body` (the live preview and the quick actions).
void right_column(const ImRect& columns, const std::function<void()>& body);

// The central area of `columns`: the header for `page`, then a scroll area of its own per page holding
// `router`, which receives the page's entrance value e.
void central_area(const ImRect& columns, const UiCtx& ctx, Page page, const Shared& shared, Instant now,
                  const std::function<void(float e)>& router);

// The Home page's banner while nothing listens on the target port; leaves 14 px after itself.
void osc_warning_banner(const UiCtx& ctx, std::uint16_t port);

}  // namespace orvane
