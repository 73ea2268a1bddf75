#pragma once
// The right-hand column: the live preview of the chatbox and the quick actions.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/composer.h"
#include "shell/page_frame.h"

namespace orvane {

// The composed text as the preview shows it: without a final invisible-bubble pair.
std::string shown_preview_text(const std::string& composed);

// Text lines: the pieces between line feeds, where a final line feed starts no new line.
std::size_t text_line_count(std::string_view text);

// The character count of the preview: UTF-16 units of the text as sent, invisible-bubble pair included.
std::size_t preview_units(const std::string& composed);

// The character ring turns red from 135 units; a meter bar once its value passes 93 % of the maximum.
bool ring_is_red(std::size_t units);
bool meter_is_red(float fraction);
// How wide a meter's fill is drawn on a bar `width` wide; 0 when it is not drawn.
float meter_fill_width(float fraction, float width);

// The bubble around laid-out lines `widest` wide and `height` tall in all.
struct BubbleSize {
    float width = 0, height = 0;
};
BubbleSize bubble_size(float widest, float height, bool has_lines);

// The AFK row's subtitle: the pitch while not AFK, else how long the user has been away.
std::string afk_subtitle(std::optional<unsigned long long> away_seconds);

// What is left of a quick message's hold after `elapsed`, 1 at the post and 0 or less once it is over.
float banner_remaining(Duration elapsed, float hold_secs);

// What the window says about a quick message, from how it fares beside the header (engine/composer.h).
// The warning for a post that the chatbox will not show whole, in the user's words; none when it fits.
std::optional<std::string> quick_message_warning(const QuickMessageRoom& room);
// The room the edit shows while the user types: "12 characters left", or "3 characters too many".
std::string quick_room_text(const QuickMessageRoom& room);
// The banner's words before the held message: "Showing: " only while it is shown whole.
std::string_view quick_banner_prefix(const QuickMessageRoom& room);

// True when the frame's input events hold a press (or repeat) of Enter.
bool enter_pressed();

void preview_column(const PageView& view, Config& config, PreviewBuffers& buffers, PageActions& actions);

}  // namespace orvane
