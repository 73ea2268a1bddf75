/*
 * Lets the user edit the rotating status messages and pick the text style, with a live length for
 * each message and a sample of the style. The messages live in the config, and a parallel list of
 * row ids in the buffers gives each row an identity that outlasts changes of position. Both lists
 * are brought to the same length before the rows are drawn, and a deletion is carried out on both
 * after the loop. The style card takes its sample from the same messages.
 */
#include "pages/messages_page.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/text.h"
#include "engine/send_decision.h"
#include "engine/text_fx.h"
#include "pages/option_rows.h"
#include "shell/card_frames.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/widgets.h"

namespace orvane {

// Counted after styling, because a styled character may lie outside the 16-bit range and then
// takes two units. 31 such characters make 62 units and set the warning; exactly 60 units do not.
MessageLength message_length(std::string_view message, TextFx fx) {
    const std::size_t units = utf16_units(apply_text_fx(message, fx));
    return MessageLength{units, units > 60};
}

std::string rotation_estimate(std::uint32_t rotate_every, float interval_secs) {
    char text[64];
    // Rounded to whole seconds: a switch every 3 updates at an interval of 2 s reads "about 6s".
    std::snprintf(text, sizeof text, "updates (about %.0fs)",
                  static_cast<double>(rotate_every) * static_cast<double>(effective_interval(interval_secs)));
    return text;
}

std::string style_sample(const std::vector<std::string>& messages) {
    const auto it = std::find_if(messages.begin(), messages.end(), [](const std::string& m) { return !is_blank(m); });
    return it == messages.end() ? std::string("Hey there!") : *it;
}

void sync_row_ids(MessagesBuffers& buffers, std::size_t count) {
    // The min makes this resize shrink or do nothing, never add. With ids 4, 5, 6 and next_id 7, a
    // count of 2 leaves 4, 5 and a count of 4 gives 4, 5, 6, 7. Surplus ids go from the end, so
    // whoever deletes a message in the middle must erase its id too.
    buffers.row_ids.resize(std::min(buffers.row_ids.size(), count));
    while (buffers.row_ids.size() < count) buffers.row_ids.push_back(buffers.next_id++);
}

namespace {

void status_rotation_row(const Theme& theme, Config& config) {
    ImGui::AlignTextToFramePadding();
    label("Switch every", 13, theme.text_dim);
    ImGui::SameLine();
    rotate_every_field(config.rotate_every);
    ImGui::SameLine();
    label(rotation_estimate(config.rotate_every, config.interval_secs), 13, theme.text_dim);
}

// A number or count centred in `area`, in the given family and colour.
void centred_figure(ImDrawList* dl, const ImRect& area, const std::string& text, Family family, Rgba colour) {
    const ImVec2 size = text_size(font_of(family), 11.5f, text);
    paint_galley(dl, area.GetCenter() - size * 0.5f, line_galley(text, family, 11.5f, colour, 100));
}

// One message: the number badge, the edit, the styled length and the delete button. Gives whether
// the delete button was clicked.
bool message_row(const Theme& theme, std::size_t index, std::string& message, TextFx fx, float edit_width) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Pushed just to read the height of a frame with this padding. It must match the padding given
    // to text_edit below, or the row height is off.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12, 8));
    const float row = ImGui::GetFrameHeight();
    ImGui::PopStyleVar();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // Changes only y and keeps the x that SameLine set, so items of different heights share one
    // middle line.
    auto at_middle = [&](float height) {
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, start.y + (row - height) / 2));
    };

    at_middle(26);
    const Response badge = allocate_exact(ImVec2(26, 26), Sense::Hover, 0);
    fill_circle(dl, badge.rect.GetCenter(), 12, at_alpha(theme.accent_color, 30));
    centred_figure(dl, badge.rect, std::to_string(index + 1), Family::Bold, theme.accent_light);

    ImGui::SameLine();
    at_middle(row);
    text_edit("##message", message, edit_width, ImVec2(12, 8), "Write something\u2026");

    ImGui::SameLine();
    at_middle(26);
    // Counted after the edit, so the figure already includes what was typed in this frame.
    const MessageLength length = message_length(message, fx);
    const Response counter = allocate_exact(ImVec2(40, 26), Sense::Hover, 0);
    centred_figure(dl, counter.rect, std::to_string(length.units), Family::Proportional,
                   length.long_warning ? theme.amber : theme.text_faint);

    ImGui::SameLine();
    at_middle(28);
    const bool remove = icon_button(theme, icon::trash, 28, true).clicked;
    // Goes back and claims the row as one item of fixed height, so the next row starts in the
    // right place whatever the moved cursor left behind.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(0, row));
    return remove;
}

void message_list_buttons(const Theme& theme, Config& config, MessagesBuffers& buffers) {
    // The new message has no row id yet; sync_row_ids supplies one in the next frame.
    if (pill_button(theme, false, glyph_text(icon::plus), "Add message", 0).clicked) config.messages.emplace_back();
    ImGui::SameLine();
    if (pill_button(theme, true, glyph_text(icon::arrow_counter_clockwise), "Reset", 0).clicked) {
        config.messages = default_messages();
        buffers.row_ids.clear();  // new rows, new ids
    }
}

void status_messages_card(const PageView& view, Config& config, MessagesBuffers& buffers) {
    const Theme& theme = view.ctx.theme;
    card_header(theme, icon::chat_circle_text, "Status messages", "Shown one at a time, rotated. AFK replaces them.");
    vertical_space(12);
    toggle_row(theme, config.show_status, "Rotate messages");
    status_rotation_row(theme, config);
    divider(theme);

    const float edit_width = std::max(ImGui::GetContentRegionAvail().x - 150, 120.0f);
    // Must come before the loop, which indexes row_ids by message.
    sync_row_ids(buffers, config.messages.size());
    std::optional<std::size_t> remove;
    for (std::size_t i = 0; i < config.messages.size(); ++i) {
        const float p = fade_progress(view.ctx.page_since + static_cast<double>(i + 1) * fade_in_stagger,
                                      fade_in_duration);
        OpacityScope fade(ease_out_cubic(p));
        // The id belongs to the message, not to its index, so the text fields below a deleted row
        // keep their own ImGui state.
        ImGui::PushID(static_cast<int>(buffers.row_ids[i]));
        if (message_row(theme, i, config.messages[i], config.text_fx, edit_width)) remove = i;
        ImGui::PopID();
    }
    // Erasing waits until the loop is over, so no row is skipped and no index goes stale. Both
    // lists lose the same position.
    if (remove) {
        config.messages.erase(config.messages.begin() + static_cast<std::ptrdiff_t>(*remove));
        buffers.row_ids.erase(buffers.row_ids.begin() + static_cast<std::ptrdiff_t>(*remove));
    }
    if (config.messages.empty()) label("No messages yet.", 13, theme.text_faint);
    vertical_space(6);
    message_list_buttons(theme, config, buffers);
}

void text_style_card(const PageView& view, Config& config) {
    const Theme& theme = view.ctx.theme;
    card_header(theme, icon::text_aa, "Text style", "Applies to the header and status messages");
    vertical_space(12);
    // Comes before the sample, so a newly picked style shows in the same frame.
    text_style_picker(theme, config.text_fx);
    vertical_space(6);
    const Response box = allocate_exact(ImVec2(ImGui::GetContentRegionAvail().x, 44), Sense::Hover, 0);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    fill_rect(dl, box.rect, 10, at_alpha(black, 80));
    const Galley sample = line_galley(apply_text_fx(style_sample(config.messages), config.text_fx),
                                      Family::Proportional, 15, white, box.rect.GetWidth() - 24);
    paint_galley(dl, ImVec2(box.rect.Min.x + 12, box.rect.GetCenter().y - sample.extent.y / 2), sample);
}

}  // namespace

void messages_page(const PageView& view, Config& config, MessagesBuffers& buffers, PageActions&, CardColumn& cards) {
    cards.framed_card(0, [&] { status_messages_card(view, config, buffers); });
    cards.framed_card(2, [&] { text_style_card(view, config); });
}

}  // namespace orvane
