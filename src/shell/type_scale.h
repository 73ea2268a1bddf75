#pragma once
// The window's text sizes, in points, by role. Every text and every icon glyph drawn on its own takes
// its size from here; the family (proportional, "bold", "display", "ph-fill") is chosen where it is
// drawn. Sizes that scale with a shape (an icon tile's glyph at 0.48 of its side) stay with the shape.
namespace orvane::type {

// The display family.
inline constexpr float page_title = 28.0f;  // the page's name in the header
inline constexpr float brand = 20.0f;       // "Orvane" beside the logo

// Titles and emphasis, mostly in "bold".
inline constexpr float title = 15.0f;     // card headers, the send button
inline constexpr float emphasis = 14.5f;  // a banner's headline, a module's name

// Running text and labels.
inline constexpr float body = 14.0f;        // the style's base size, switch rows, navigation rows
inline constexpr float body_small = 13.5f;  // the page's subtitle, pill buttons, toasts
inline constexpr float label = 13.0f;       // chips, short labels and figures
inline constexpr float caption = 12.5f;     // card subtitles, previews
inline constexpr float small = 12.0f;       // secondary lines, the status chip, counters
inline constexpr float tiny = 11.5f;        // badges, the send card's last line
inline constexpr float micro = 10.5f;       // spaced capital captions ("MENU"), key hints

// Icon glyphs drawn on their own.
inline constexpr float toast_icon = 16.0f;
inline constexpr float handle_icon = 17.0f;  // a drag handle
inline constexpr float nav_icon = 18.0f;
inline constexpr float banner_icon = 20.0f;

}  // namespace orvane::type
