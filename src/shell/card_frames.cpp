/*
 * Lays out a card's content first and paints the card behind it afterwards, since the frame's
 * height is known only once the body has run. The card functions pick a style, open an opacity
 * scope and hand the body to the shared framing routine, which returns the painted rectangle. The
 * body runs synchronously, inside the current ImGui window.
 */
#include "shell/card_frames.h"

#include <algorithm>
#include <cmath>

#include "base/maths.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/strokes.h"

namespace orvane {

FrameStyle standard_card_style(const Theme& theme) {
    FrameStyle s;
    s.fill = theme.card;
    s.border = theme.line;
    s.shadow = at_alpha(black, 70);
    s.shadow_offset = ImVec2(0, 10);
    s.shadow_blur = 28;
    return s;
}

// Colours blend by the clamped m, while border width and shadow follow s itself. At s = 0.5 the
// border is 1.5 wide, the shadow's alpha 100, its offset 11 and its blur 29.
FrameStyle module_card_style(const Theme& theme, float s, bool on) {
    const float m = clamp01(s);
    FrameStyle f;
    f.fill = mix(theme.card, theme.surface_hi, m);
    f.border_width = 1 + s;
    const Rgba base = on ? at_alpha(theme.accent_color, 45) : theme.line;
    f.border = mix(base, at_alpha(theme.accent_color, 200), m);
    f.radius = 14;
    f.margin_left = 6;
    f.margin_right = 14;
    f.margin_top = 10;
    f.margin_bottom = 10;
    f.shadow = at_alpha(black, trunc_byte(std::trunc(60 + 80 * s)));
    f.shadow_offset = ImVec2(0, std::trunc(6 + 10 * s));
    f.shadow_blur = std::trunc(18 + 22 * s);
    return f;
}

void vertical_space(float height) {
    // After an item the cursor sits one item spacing below it; replace that spacing by `height`.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorPos.y += height - ImGui::GetStyle().ItemSpacing.y;
    // The content extent only grows here, so a height below the item spacing moves the cursor up
    // without shrinking the extent.
    window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, window->DC.CursorPos.y);
}

ImRect framed(const FrameStyle& style, const std::function<void()>& body) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* dl = window->DrawList;
    const ImVec2 top = ImGui::GetCursorScreenPos();
    // Never narrower than both side margins, so the inside cannot get a negative width.
    const float width = std::max(ImGui::GetContentRegionAvail().x, style.margin_left + style.margin_right);

    ImDrawListSplitter splitter;
    // The body draws into channel 1 and the frame later into channel 0; merging puts channel 0
    // underneath.
    splitter.Split(dl, 2);
    splitter.SetCurrentChannel(dl, 1);

    // The body sees the frame's inside as its whole width.
    const float saved_content_max = window->ContentRegionRect.Max.x;
    const float saved_work_max = window->WorkRect.Max.x;
    const float inner_right = top.x + width - style.margin_right;
    window->ContentRegionRect.Max.x = inner_right;
    window->WorkRect.Max.x = inner_right;
    ImGui::SetCursorScreenPos(ImVec2(top.x + style.margin_left, top.y + style.margin_top));
    ImGui::BeginGroup();  // lines inside start at the left margin
    body();
    ImGui::EndGroup();
    const ImRect content(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // Restored before the frame becomes an item, so whatever follows the card gets the full width
    // again.
    window->ContentRegionRect.Max.x = saved_content_max;
    window->WorkRect.Max.x = saved_work_max;

    // An empty body still leaves a frame as tall as the top and bottom margins together.
    const ImRect frame(top, ImVec2(top.x + width, std::max(content.Max.y, top.y + style.margin_top) +
                                                      style.margin_bottom));
    splitter.SetCurrentChannel(dl, 0);
    const float radius = style.radius;
    paint_shadow(dl, frame, radius, style.shadow_offset, style.shadow_blur, style.shadow);
    fill_rect(dl, frame, radius, style.fill);
    if (style.border_width > 0) stroke_rect_inside(dl, frame, radius, style.border_width, style.border);
    splitter.Merge(dl);

    // Back to the corner, so that layout counts the whole frame, margins included, as one item; id
    // 0 keeps it non-interactive.
    ImGui::SetCursorScreenPos(top);
    ImGui::ItemSize(frame.GetSize());
    ImGui::ItemAdd(frame, 0);
    return frame;
}

float card_opacity(CardFade t) {
    if (!t) return 1.0f;
    return clamp01(ease_out_cubic(clamp01(*t)));
}

ImRect card_frame(const Theme& theme, CardFade t, const std::function<void()>& body) {
    OpacityScope fade(card_opacity(t));
    return framed(standard_card_style(theme), body);
}

ImRect card_frame(const Theme& theme, float t, const std::function<void()>& body) {
    // A NaN or infinite t is replaced by no_fade before it can reach the easing.
    return card_frame(theme, std::isfinite(t) ? CardFade(t) : no_fade, body);
}

ImRect module_card_frame(const Theme& theme, CardFade t, float drag, bool on, const std::function<void()>& body) {
    OpacityScope fade(card_opacity(t));
    return framed(module_card_style(theme, drag, on), body);
}

// Paints no frame of its own: the result is the bounds of the grouped content.
ImRect card_body(CardFade t, const std::function<void()>& body) {
    OpacityScope fade(card_opacity(t));
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
    return ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

}  // namespace orvane
