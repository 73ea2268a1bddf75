#include "pages/preview_column.h"

#include "base/text.h"
#include "pages/pending_cards.h"
#include "shell/card_frames.h"
#include "shell/icons.h"
#include "shell/motion.h"

namespace orvane {

std::string shown_preview_text(const std::string& composed) {
    constexpr std::string_view suffix = "\x03\x1f";
    if (composed.ends_with(suffix)) return composed.substr(0, composed.size() - suffix.size());
    return composed;
}

void preview_column(const PageView& view, Config& config, PreviewBuffers&, PageActions&) {
    const Theme& theme = view.ctx.theme;
    const std::size_t units = utf16_units(view.composed);
    const std::string shown = shown_preview_text(view.composed);
    const float invisible = animate_bool(ImGui::GetID("preview.invisible"), config.invisible_bg, 0.35f);
    const bool typing_dots = view.shared.typing && config.typing_indicator;
    const float no_fade = std::numeric_limits<float>::quiet_NaN();
    card_frame(theme, no_fade, [&] { live_preview_pending(theme, shown, units, typing_dots, invisible); });
    vertical_space(card_gap);
    card_frame(theme, no_fade, [&] { pending_card(theme, icon::lightning, "Quick actions"); });
    vertical_space(page_end_space);
}

}  // namespace orvane
