#include "pages/pending_cards.h"

#include <array>

#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/widgets.h"

namespace orvane {

namespace {

constexpr std::array<char32_t, 9> module_icons = {icon::text_t,           icon::chat_circle_text, icon::music_notes,
                                                  icon::timer,            icon::microphone_stage, icon::clock,
                                                  icon::cpu,              icon::virtual_reality,  icon::hourglass_medium};

}  // namespace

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

void module_card_pending(const Theme& theme, Module module, bool enabled, const std::string& preview,
                         std::optional<Module>& dragging_module) {
    const auto value = static_cast<std::uint8_t>(module);
    ImGui::PushID(value);
    const float width = ImGui::GetContentRegionAvail().x;
    const ImGuiID id = ImGui::GetID("handle");
    const Response handle = allocate_exact(ImVec2(24, 40), Sense::Click, id);
    const bool dragged = dragging_module == module;
    if (handle.held && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) dragging_module = module;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float h = animate_bool(derived_id(id, "hover"), handle.hovered || dragged);
    paint_glyph_centered(dl, font_of(Family::Proportional), 17, icon::dots_six_vertical, handle.rect.GetCenter(),
                         mix(theme.text_faint, theme.text_main, h));
    if (handle.hovered || dragged) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

    ImGui::SameLine();
    const Response tile = allocate_exact(ImVec2(40, 40), Sense::Hover, 0);
    paint_icon_tile(dl, theme, tile.rect, module_icons[value], enabled);
    ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x + 4);
    const float text_width = std::max(width - 100, 10.0f);
    const Response block = allocate_exact(ImVec2(text_width, 40), Sense::Hover, 0);
    paint_galley(dl, block.rect.Min + ImVec2(0, 2),
                 line_galley(module_label(module), Family::Bold, 14.5f, enabled ? theme.text_main : theme.text_dim,
                             text_width));
    paint_galley(dl, block.rect.Min + ImVec2(0, 23),
                 line_galley(preview, Family::Proportional, 12.5f, theme.text_faint, text_width));
    ImGui::PopID();
}

}  // namespace orvane
