#pragma once
// The frames the page router draws around card bodies, and the opacity step that fades a card in.
#include <functional>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "shell/painters.h"
#include "shell/palette.h"

namespace orvane {

struct FrameStyle {
    Rgba fill;
    float border_width = 1.0f;
    Rgba border;
    float radius = 16.0f;
    float margin_left = 18.0f, margin_right = 18.0f, margin_top = 18.0f, margin_bottom = 18.0f;
    Rgba shadow;
    ImVec2 shadow_offset;
    float shadow_blur = 0.0f;
};

// Fill `card`, 1 px `line`, radius 16, margin 18, shadow black at alpha 70 offset (0, 10) blur 28.
FrameStyle standard_card_style(const Theme& theme);
// The module card's frame, lifted by the drag amount s (0..1); `on` is the module's switch.
FrameStyle module_card_style(const Theme& theme, float s, bool on);

// Space between two cards and after the last card of a page.
inline constexpr float card_gap = 14.0f;
inline constexpr float page_end_space = 24.0f;

// Draws `body` inside the frame at the cursor, across the whole available width. The body sees the
// width inside the margins. Gives the frame's rectangle.
ImRect framed(const FrameStyle& style, const std::function<void()>& body);

// A card's fade value t from fade_in (0..1), or none for a card that shows at once.
using CardFade = std::optional<float>;
inline constexpr std::nullopt_t no_fade = std::nullopt;

// The cards' opacity for fade value t: ease-out cubic of t clamped to 0..1; 1 without a fade.
float card_opacity(CardFade t);

// The card closures: the opacity step, then the standard frame, the module frame or no frame.
ImRect card_frame(const Theme& theme, CardFade t, const std::function<void()>& body);
ImRect module_card_frame(const Theme& theme, CardFade t, float drag, bool on, const std::function<void()>& body);
ImRect card_body(CardFade t, const std::function<void()>& body);
// The standard frame for callers that still mark "no fade" with a value that is not finite (NaN).
ImRect card_frame(const Theme& theme, float t, const std::function<void()>& body);

// Makes the gap below the last item exactly `height` (instead of the item spacing).
void vertical_space(float height);

}  // namespace orvane
