/*
 * Notices live in a list that the caller owns, in the order they were pushed. Each frame drops the
 * expired ones, then works out every remaining pill's place and opacity afresh from its age and
 * its rank counted from the newest. No animation state is kept, so a push or a removal moves the
 * others to their new slots at once.
 */
#include "shell/toasts.h"

#include <algorithm>
#include <cmath>

#include "base/maths.h"
#include "shell/fonts.h"
#include "shell/layout.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/strokes.h"
#include "shell/type_scale.h"
#include "shell/widgets.h"

namespace orvane {

namespace {

constexpr float pill_height = 42.0f;
constexpr float pill_radius = 21.0f;
const Rgba pill_fill = rgb(28, 28, 36);

template <typename Text>
void push(std::vector<Toast>& toasts, double now, char32_t icon, Text&& text, Rgba colour) {
    toasts.push_back(Toast{std::string(std::forward<Text>(text)), icon, now, colour});
    // Each push adds one entry, so erasing one is enough to restore the limit.
    if (toasts.size() > max_toasts) toasts.erase(toasts.begin());
}

}  // namespace

void push_toast(std::vector<Toast>& toasts, double now, char32_t icon, std::string&& text, Rgba colour) {
    push(toasts, now, icon, std::move(text), colour);
}

void push_toast(std::vector<Toast>& toasts, double now, char32_t icon, const std::string& text, Rgba colour) {
    push(toasts, now, icon, text, colour);
}

void age_toasts(std::vector<Toast>& toasts, double now) {
    std::erase_if(toasts, [now](const Toast& t) { return now - t.created >= toast_lifetime; });
}

// Rises over the first 0.4 s and fades over the last 0.4 s. At age 2.8 in slot 1, rise is 1 and
// out is 0.5, so the opacity is 0.5 and the centre 44 + 54 - 6 = 92 points up.
ToastPlacement toast_placement(double age, std::size_t slot) {
    const auto a = static_cast<float>(age);
    const float rise = ease_out_back(std::min(a / 0.4f, 1.0f));
    // 2.6 + 0.4 equals toast_lifetime; change them together, or toasts vanish before they have
    // faded or linger unseen.
    const float out = clamp01((a - 2.6f) / 0.4f);
    ToastPlacement p;
    p.opacity = clamp01(a / 0.15f) * (1 - out);
    // With pills 42 high, a step of 54 leaves 12 points between neighbours at rest.
    p.centre_y_from_bottom = 44 + 54 * static_cast<float>(slot) - 36 * (1 - rise) - 12 * out;
    return p;
}

void paint_toasts(const std::vector<Toast>& toasts, double now, const ImRect& screen) {
    if (toasts.empty()) return;
    request_repaint();  // they move every frame
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    dl->PushClipRect(screen.Min, screen.Max);
    // Centred between the side columns.
    const float x_mid = (screen.Min.x + left_column_width + screen.Max.x - right_column_width) / 2;
    for (std::size_t i = 0; i < toasts.size(); ++i) {
        const Toast& toast = toasts[toasts.size() - 1 - i];  // newest first, lowest
        const ToastPlacement p = toast_placement(now - toast.created, i);
        const float k = p.opacity;
        const float cy = screen.Max.y - p.centre_y_from_bottom;

        const Galley glyph =
            nowrap_galley(glyph_text(toast.icon), Family::PhFill, type::toast_icon, at_opacity(toast.colour, k), 0);
        const Galley text = nowrap_galley(toast.text, Family::Proportional, type::body_small, at_opacity(white, k), 0);
        // 46 is 18 before the glyph, 10 between glyph and text, and 18 after the text.
        const float width = glyph.extent.x + text.extent.x + 46;
        const ImRect pill(x_mid - width / 2, cy - pill_height / 2, x_mid + width / 2, cy + pill_height / 2);

        paint_shadow(dl, pill, pill_radius, ImVec2(0, 8), 24, at_alpha(black, round_byte(110 * k)));
        fill_rect(dl, pill, pill_radius, at_opacity(pill_fill, 0.97f * k));
        stroke_rect_inside(dl, pill, pill_radius, 1, at_opacity(toast.colour, 0.4f * k));
        const float glyph_x = pill.Min.x + 18;
        paint_galley(dl, ImVec2(glyph_x, cy - glyph.extent.y / 2), glyph);
        paint_galley(dl, ImVec2(glyph_x + glyph.extent.x + 10, cy - text.extent.y / 2), text);
    }
    dl->PopClipRect();
}

void show_toasts(std::vector<Toast>& toasts, double now, const ImRect& screen) {
    age_toasts(toasts, now);
    paint_toasts(toasts, now, screen);
}

}  // namespace orvane
