#include "pages/pending_cards.h"

#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/widgets.h"

namespace orvane {

void pending_card(const Theme& theme, unsigned icon, std::string_view title, std::string_view subtitle) {
    card_header(theme, icon, title, subtitle);
}

void live_preview_pending(const Theme& theme, const std::string& shown, std::size_t units, bool typing_dots,
                          float invisible) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 1));
    label(bold_text("Live preview", 15), theme.text_main);
    label("What people see above your head", 12.5f, theme.text_dim);
    ImGui::PopStyleVar();
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::PushTextWrapPos(0.0f);
    label(shown.empty() ? std::string(typing_dots ? "\u2026" : " ") : shown, 14,
          mix(theme.text_main, theme.text_dim, invisible));
    ImGui::PopTextWrapPos();
    label(std::to_string(units) + " / 144", 12, theme.text_faint);
}

}  // namespace orvane
