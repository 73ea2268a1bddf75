/*
 * Draws a card for each module in the config's order, with a switch, a preview line and options
 * that unfold, and lets the user drag cards into a new order. modules_page works from a copy of
 * the order, collects the rectangles of the drawn cards and then hands them to drag_modules, which
 * may swap two entries in the config. A card's handle starts the drag by setting buffers.dragging,
 * and drag_modules ends it. Open cards, measured body heights and the drag last between frames in
 * ModulesBuffers, while the options edit the config directly.
 */
#include "pages/modules_page.h"

#include <algorithm>
#include <cmath>

#include "engine/module_lines.h"
#include "pages/module_info.h"
#include "pages/option_rows.h"
#include "shell/card_frames.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/widgets.h"

namespace orvane {

// Moves the dragged module by at most one place per call and returns whether the drag is being
// followed. `cards` must list the rectangles in the same sequence as `order`. With cards at 0 to
// 60 and 70 to 130, dragging the first swaps them once the pointer is below 100, the middle of the
// second. A swap back then needs a pointer above 30, so the cards do not flicker.
bool drag_modules(std::optional<Module>& dragging, std::vector<Module>& order, const std::vector<ImRect>& cards,
                  bool button_down, std::optional<float> pointer_y) {
    if (!dragging) return false;
    if (!button_down) {
        dragging.reset();
        return false;
    }
    // A missing pointer pauses the drag without ending it; releasing the button does that.
    if (!pointer_y) return false;
    const auto it = std::find(order.begin(), order.end(), *dragging);
    if (it != order.end()) {
        const auto j = static_cast<std::size_t>(it - order.begin());
        auto middle = [&](std::size_t k) { return (cards[k].Min.y + cards[k].Max.y) / 2; };
        // `cards` may be shorter than `order`, so the neighbour's index is checked before its
        // rectangle is read.
        if (j > 0 && j - 1 < cards.size() && *pointer_y < middle(j - 1)) {
            std::swap(order[j], order[j - 1]);
        } else if (j + 1 < order.size() && j + 1 < cards.size() && *pointer_y > middle(j + 1)) {
            std::swap(order[j], order[j + 1]);
        }
    }
    return true;
}

// Gives the height of the body to show at progress t. A card opened for the first time has no
// measured height yet and gets 10 points, enough for the body to be drawn and measured for the
// next frame. The result is rounded to 1/32 of a point: 0.5 of 101.3 is 50.65, which becomes
// 50.65625.
float reveal_height(bool open, std::optional<float> measured, float t) {
    const float h = open && !measured ? 10.0f : t * measured.value_or(0.0f);
    return std::round(h * 32) / 32;
}

std::string_view platform_text(VrMode mode) {
    switch (mode) {
        case VrMode::Desktop: return "Detected: playing on desktop";
        case VrMode::Vr: return "Detected: playing in VR";
        // Breaks out to the shared return, which also serves values outside the enum's names.
        case VrMode::NotRunning: break;
    }
    return "VRChat isn't running right now";
}

bool countdown_hint_shown(std::string_view countdown_date) { return !parse_countdown_target(countdown_date); }

namespace {

const ImVec2 wide_edit_padding(12, 8);

void same_line(float gap) { ImGui::SameLine(0, gap); }

// A label in a row of framed controls, its text on their text's line.
void row_label(std::string_view text, const Theme& theme) {
    ImGui::AlignTextToFramePadding();
    label(text, 13, theme.text_dim);
    ImGui::SameLine();
}

void rotation_interval_row(const Theme& theme, Config& config, PageActions& actions) {
    // Taken before anything is drawn, since the items on the row move the cursor.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    row_label("Switch every", theme);
    rotate_every_field(config.rotate_every);
    ImGui::SameLine();
    label("updates", 13, theme.text_dim);
    // edit_messages_button, right-aligned
    const std::string icon = glyph_text(icon::pencil_simple);
    // The button must be placed before it is drawn, so its width is worked out here from its text
    // plus 28 points.
    const float button = text_size(font_of(Family::Proportional), 13.5f, icon + "  Edit messages").x + 28;
    ImGui::SameLine();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // In a narrow card the max keeps the button from sliding left over the label.
    ImGui::SetCursorScreenPos(ImVec2(std::max(at.x, right - button), at.y));
    if (pill_button(theme, true, icon, "Edit messages", 0).clicked) actions.go_to = Page::Messages;
}

void lyrics_timing_slider(const Theme& theme, std::int32_t& offset_ms) {
    row_label("Timing", theme);
    lyrics_offset_slider(theme, offset_ms, 260);
}

void clock_format_toggle(const Theme& theme, Config& config) {
    // The format goes grey while the clock is off but keeps its value.
    ImGui::BeginDisabled(!config.show_clock);
    toggle_row(theme, config.clock_24h, "24-hour format");
    ImGui::EndDisabled();
}

void countdown_grid(const Theme& theme, Config& config) {
    const ImVec2 edit_padding(10, 7);
    ImFont* font = font_of(Family::Proportional);
    // The wider of the two names decides where the edits start, so both line up.
    const float label_width = std::max(text_size(font, 13, "Label").x, text_size(font, 13, "Date").x);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(12, 8));
    // The style and text_edit get the same padding, which lets row_label set the names on the text
    // line of the edits.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, edit_padding);
    auto grid_row = [&](std::string_view name, const char* id, std::string& text, const char* hint) {
        const float left = ImGui::GetCursorScreenPos().x;
        row_label(name, theme);
        ImGui::SetCursorScreenPos(ImVec2(left + label_width + 12, ImGui::GetCursorScreenPos().y));
        text_edit(id, text, 220, edit_padding, hint);
    };
    grid_row("Label", "##countdown_label", config.countdown_label, nullptr);
    grid_row("Date", "##countdown_date", config.countdown_date, "2027-01-01 or 2027-01-01 18:00");
    ImGui::PopStyleVar(2);
}

// Draws one module's controls, which change the config in place. The two buttons that lead to
// other pages just set actions.go_to.
void module_options(const PageView& view, Module module, Config& config, PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    switch (module) {
        case Module::Header:
            text_edit("##title", config.title, ImGui::GetContentRegionAvail().x, wide_edit_padding,
                      "e.g. your name or a tagline");
            label("Text style (header and status messages)", 12.5f, theme.text_dim);
            text_style_picker(theme, config.text_fx);
            break;
        case Module::Status: rotation_interval_row(theme, config, actions); break;
        case Module::Song:
            toggle_row(theme, config.show_paused, "Show while paused", "Otherwise hidden when paused");
            break;
        case Module::Progress:
            label("\u2501\u2501\u2501\u2501\u25CF\u2500\u2500\u2500\u2500\u2500 1:23/3:45 \u2014 follows the Now playing song.",
                  13, theme.text_dim);
            break;
        case Module::Lyrics:
            toggle_row(theme, config.lyrics_next, "Also show the next line");
            lyrics_timing_slider(theme, config.lyrics_offset_ms);
            if (pill_button(theme, true, glyph_text(icon::microphone_stage), "Open lyrics view", 0).clicked) {
                actions.go_to = Page::Lyrics;
            }
            break;
        case Module::Time:
            toggle_row(theme, config.show_clock, "Clock");
            clock_format_toggle(theme, config);
            toggle_row(theme, config.show_date, "Date", "e.g. Tue, Dec 1");
            toggle_row(theme, config.show_uptime, "Session time", "Time since the app was opened");
            break;
        case Module::System:
            toggle_row(theme, config.show_cpu, "CPU usage");
            toggle_row(theme, config.show_ram, "RAM usage");
            break;
        case Module::Platform: label(platform_text(view.stats.platform), 13, theme.text_dim); break;
        case Module::Countdown:
            countdown_grid(theme, config);
            if (countdown_hint_shown(config.countdown_date)) {
                label("Use the format YYYY-MM-DD (optionally HH:MM).", 12, theme.amber);
            }
            break;
    }
}

// The options body: 4 px, a divider, then the description and the options, 34 px in from the left.
void module_options_body(const PageView& view, Module module, Config& config, PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    // ImGui adds ItemSpacing.y after an item, so it is taken off the height.
    ImGui::Dummy(ImVec2(0, 4 - ImGui::GetStyle().ItemSpacing.y));
    divider(theme);
    ImGui::Indent(34);
    label(module_description(module), 12.5f, theme.text_faint);
    module_options(view, module, config, actions);
    ImGui::Unindent(34);
    ImGui::Dummy(ImVec2(0, 4 - ImGui::GetStyle().ItemSpacing.y));
}

// Draws the body clipped to `visible` (none: in full) and gives the height it really used.
float module_options_reveal(const std::function<void()>& body, std::optional<float> visible) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    if (!visible) {
        ImGui::BeginGroup();
        body();
        ImGui::EndGroup();
        return ImGui::GetItemRectSize().y;
    }
    // Even when clipped, the body pushes the window's content extent down by its full height.
    // Restoring the old value and then placing a dummy of the visible height makes what follows
    // move with the unfolding instead of jumping.
    const ImVec2 max_before = window->DC.CursorMaxPos;
    ImGui::PushClipRect(start, ImVec2(start.x + width, start.y + *visible), true);
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
    // Clipping hides drawing but leaves the layout alone, so this is the full height and not the
    // visible part.
    const float used = ImGui::GetItemRectSize().y;
    ImGui::PopClipRect();
    window->DC.CursorMaxPos = max_before;
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(width, *visible));
    return used;
}

// Clicks are handed back rather than applied, so module_card draws the body with the state the
// frame began with.
struct HeaderClicks {
    bool toggle_open = false;
};

// Starts a drag by setting `dragging` but leaves ending it to drag_modules. The switch writes to
// the config at once, while `enabled` was read before the card was drawn, so the tile and the name
// follow from the next frame.
HeaderClicks module_card_header(const PageView& view, Module module, bool enabled, float openness,
                                const std::string& preview, Config& config, std::optional<Module>& dragging) {
    const Theme& theme = view.ctx.theme;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const float row_width = ImGui::GetContentRegionAvail().x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    HeaderClicks out;

    // Drag handle
    const ImGuiID handle_id = ImGui::GetID("handle");
    const Response handle = allocate_exact(ImVec2(24, 40), Sense::Click, handle_id);
    const bool dragged = dragging == module;
    // IsMouseDragging waits until the pointer has passed ImGui's drag threshold, so a plain click
    // on the handle starts nothing.
    if (handle.held && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) dragging = module;
    // The handle stays lit during its drag even when the pointer has left it.
    const float hh = animate_bool(derived_id(handle_id, "hover"), handle.hovered || dragged);
    paint_glyph_centered(dl, font_of(Family::Proportional), 17, icon::dots_six_vertical, handle.rect.GetCenter(),
                         mix(theme.text_faint, theme.text_main, hh));
    if (handle.hovered || dragged) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

    // Icon tile, dimming with the switch
    ImGui::SameLine();
    const float e = animate_bool(ImGui::GetID("enabled"), enabled, 0.25f);
    const Response tile = allocate_exact(ImVec2(40, 40), Sense::Hover, 0);
    // The tile takes a yes or no, so it changes halfway through the fade while the name's colour
    // mixes gradually.
    paint_icon_tile(dl, theme, tile.rect, module_icon(module), e > 0.5f);
    same_line(spacing + 4);

    // Text block: the name and the preview line; a click opens or closes the card
    const float block_width = std::max(ImGui::GetContentRegionAvail().x - 100, 10.0f);
    const Response block = allocate_exact(ImVec2(block_width, 40), Sense::Click, ImGui::GetID("name"));
    paint_galley(dl, block.rect.Min + ImVec2(0, 2),
                 line_galley(module_label(module), Family::Bold, 14.5f, mix(theme.text_dim, theme.text_main, e),
                             block_width));
    paint_galley(dl, block.rect.Min + ImVec2(0, 23),
                 line_galley(preview, Family::Proportional, 12.5f, theme.text_faint, block_width));
    if (block.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    out.toggle_open = block.clicked;

    // module_header_controls, from the right: the switch, 8 px, the chevron
    ImGui::SameLine();
    // 80 is the switch (42), the gap (8) and the chevron (30) together. In a narrow card the
    // controls move right rather than cover the text.
    const float row_right = std::max(row.x + row_width, ImGui::GetCursorScreenPos().x + 80);
    ImGui::SetCursorScreenPos(ImVec2(row_right - 42, row.y + 8));
    toggle_switch(theme, module_switch(config, module));
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(row_right - 42 - 8 - 30, row.y + 5));
    const Response chevron = allocate_exact(ImVec2(30, 30), Sense::Click, ImGui::GetID("chevron"));
    const float v = animate_bool(derived_id(chevron.id, "hover"), chevron.hovered);
    if (v > 0) fill_rect(dl, chevron.rect, 9, white_alpha(static_cast<std::uint8_t>(14 * v)));
    paint_triangle(dl, chevron.rect.GetCenter(), 5, openness, mix(theme.text_dim, theme.text_main, v));
    if (chevron.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    out.toggle_open = out.toggle_open || chevron.clicked;
    // The row ends 40 px below its top whatever the controls took.
    ImGui::SetCursorScreenPos(ImVec2(row.x, row.y));
    ImGui::Dummy(ImVec2(0, 40));
    return out;
}

void module_card(const PageView& view, Module module, bool enabled, const std::string& preview, Config& config,
                 ModulesBuffers& buffers, PageActions& actions) {
    auto& state = buffers.cards[static_cast<std::size_t>(module)];
    const auto value = static_cast<std::uint8_t>(module);
    // Ids come from the module and not from its place, so a card keeps its animations when it is
    // moved.
    ImGui::PushID(value);
    const float t = ease_out_cubic(animate_bool(ImGui::GetID("open"), state.open));
    const HeaderClicks clicks = module_card_header(view, module, enabled, t, preview, config, buffers.dragging);
    auto body = [&] { module_options_body(view, module, config, actions); };
    // Fully open, the body is drawn without a clip, so it can change height at once, as when the
    // date hint appears. Fully closed, it is not drawn at all. The height stored here is what
    // reveal_height scales in the next frame.
    if (t >= 1.0f) {
        state.body_height = module_options_reveal(body, std::nullopt);
    } else if (t > 0.0f) {
        state.body_height = module_options_reveal(body, reveal_height(state.open, state.body_height, t));
    }
    // The repaint gets the animation going without waiting for further input.
    if (clicks.toggle_open) {
        state.open = !state.open;
        request_repaint();
    }
    ImGui::PopID();
}

}  // namespace

void modules_page(const PageView& view, Config& config, ModulesBuffers& buffers, PageActions& actions,
                  CardColumn& cards) {
    const Theme& theme = view.ctx.theme;
    const std::vector<Module> order = config.order;  // a swap during the frame leaves the loop alone
    // Built from the same copy of the order, so previews[i] belongs to order[i].
    const std::vector<std::string> previews =
        module_preview_lines(order, config, view.shared.compose_state, view.compose, view.clock);
    std::vector<ImRect> rects;
    rects.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Module m = order[i];
        const auto value = static_cast<std::uint8_t>(m);
        const bool on = module_switch(config, m);
        // Hashed from the module's value with a fixed seed, so the animation stays with the module
        // when its index changes in mid-drag.
        const float s = animate_bool(ImHashData(&value, 1, ImHashStr("module.drag")), buffers.dragging == m, 0.15f);
        // A module without a preview gets an empty line. Binding to a const reference keeps the
        // temporary string alive for the rest of the loop body.
        const std::string& preview = i < previews.size() ? previews[i] : std::string();
        rects.push_back(cards.add(
            static_cast<unsigned>(i),
            [&](float t) {
                module_card_frame(theme, t, s, on, [&] { module_card(view, m, on, preview, config, buffers, actions); });
            },
            2.0f));
    }
    if (!buffers.dragging) return;
    const ImGuiIO& io = ImGui::GetIO();
    // ImGui marks an absent mouse with an invalid position, which must not be compared with the
    // cards.
    const std::optional<float> pointer =
        ImGui::IsMousePosValid(&io.MousePos) ? std::optional<float>(io.MousePos.y) : std::nullopt;
    // Swaps in config.order, not in the copy, so the new order is drawn from the next frame, which
    // the repaint asks for.
    if (drag_modules(buffers.dragging, config.order, rects, ImGui::IsMouseDown(ImGuiMouseButton_Left), pointer)) {
        request_repaint();
    }
}

}  // namespace orvane
