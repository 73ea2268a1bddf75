/*
 * Wraps ImGui inputs so that they edit settings values in place through references. The text edit,
 * the style chips and the rotation field report a change to the caller, while the lyrics slider
 * just writes its value back. The two numeric controls also correct a stored value that is out of
 * range, even when the user touches nothing.
 */
#include "pages/option_rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <imgui_internal.h>

#include "shell/fonts.h"
#include "shell/painters.h"
#include "shell/widgets.h"

namespace orvane {

namespace {

int grow_string(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        // Resizing may move the string's storage, so ImGui must be given the new pointer; with the
        // old one it would go on writing to freed memory.
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

// Indexed by the numeric value of `TextFx`, so the order here must match that enum.
constexpr std::array<std::string_view, 4> chip_labels = {
    "Normal", "\uA731\u1D0D\u1D00\u029F\u029F \u1D04\u1D00\u1D18\uA731", "\uFF37\uFF49\uFF44\uFF45",
    "\U0001D401\U0001D428\U0001D425\U0001D41D"};

}  // namespace

bool text_edit(const char* id, std::string& text, float width, ImVec2 padding, const char* hint) {
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, padding);
    ImGui::SetNextItemWidth(width);
    const bool changed = ImGui::InputTextWithHint(id, hint ? hint : "", text.data(), text.capacity() + 1,
                                                  ImGuiInputTextFlags_CallbackResize, grow_string, &text);
    ImGui::PopStyleVar();
    return changed;
}

std::string_view text_style_chip_label(TextFx fx) { return chip_labels[static_cast<std::size_t>(fx)]; }

bool text_style_picker(const Theme& theme, TextFx& fx) {
    const float gap = 6.0f;
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    bool changed = false;
    bool first = true;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(gap, gap));
    for (const TextFx value : all_text_fx) {
        const std::string_view text = text_style_chip_label(value);
        if (!first) {
            const float width = text_size(font_of(Family::Proportional), 13, text).x + 26;
            ImGui::SameLine(0, gap);
            // SameLine has already put the cursor after the previous chip; if this one would end
            // past the right edge, NewLine moves it to the next row.
            if (ImGui::GetCursorScreenPos().x + width > right) ImGui::NewLine();
        }
        first = false;
        // A click on an earlier chip changes `fx` before the old choice is drawn, so neither looks
        // selected until the next frame.
        if (chip(theme, fx == value, text).clicked && fx != value) {
            fx = value;
            changed = true;
        }
    }
    ImGui::PopStyleVar();
    return changed;
}

bool rotate_every_field(std::uint32_t& rotate_every) {
    const std::uint32_t low = 1, high = 60;
    ImGui::SetNextItemWidth(56);
    bool changed = ImGui::DragScalar("##rotate_every", ImGuiDataType_U32, &rotate_every, 0.25f, &low, &high, "%u",
                                     ImGuiSliderFlags_AlwaysClamp);
    // The slider flag limits just what the user enters. A stored 0 is raised to 1 here and
    // reported as a change.
    const std::uint32_t kept = std::clamp(rotate_every, low, high);
    if (kept != rotate_every) {
        rotate_every = kept;
        changed = true;
    }
    return changed;
}

void lyrics_offset_slider(const Theme& theme, std::int32_t& offset_ms, float max_width) {
    constexpr int limit = 3000, step = 50;
    int v = std::clamp<int>(offset_ms, -limit, limit);
    ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x - 80, max_width));
    // The value is written beside the slider, where the handle never covers it.
    ImGui::SliderInt("##lyrics-offset", &v, -limit, limit, "", ImGuiSliderFlags_AlwaysClamp);
    // Rounds to the nearest step: 1234 / 50 = 24.68 becomes 25, so 1250. The limit is itself a
    // multiple of 50, so rounding cannot leave the range.
    offset_ms = static_cast<std::int32_t>(std::lround(static_cast<double>(v) / step) * step);
    ImGui::SameLine();
    label(std::to_string(offset_ms) + " ms", 13, theme.text_main);
}

}  // namespace orvane
