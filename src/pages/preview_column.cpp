/*
 * Draws two cards: a mock-up of the chatbox bubble with its counts, and below it the switches and
 * quick-message controls. preview_column derives the unit count and the shown text once per call
 * and hands both to the first card; the second card edits the config and the buffers in place and
 * leaves posting, clearing, AFK and toasts as requests in PageActions. The small functions at the
 * top hold the thresholds, sizes and wording apart from the drawing. The drawing is Dear ImGui
 * immediate mode, so layout and item queries depend on the order of the calls.
 */
#include "pages/preview_column.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include "base/text.h"
#include "engine/module_lines.h"
#include "shell/card_frames.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/strokes.h"
#include "shell/widgets.h"

namespace orvane {

// Removes one pair at most, and only at the very end: "hi\x03\x1f" gives "hi". A text that is just
// the pair comes out empty, which preview_scene then draws as "Nothing to show".
std::string shown_preview_text(const std::string& composed) {
    constexpr std::string_view suffix = "\x03\x1f";
    if (composed.ends_with(suffix)) return composed.substr(0, composed.size() - suffix.size());
    return composed;
}

// Counts feeds and adds one for an unfinished last line: "a\nb" has one feed and gives 2, "a\nb\n"
// has two and also gives 2, and a lone "\n" gives 1. bubble_rows relies on this count to bound its
// loop.
std::size_t text_line_count(std::string_view text) {
    if (text.empty()) return 0;
    const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return text.back() == '\n' ? feeds : feeds + 1;
}

std::size_t preview_units(const std::string& composed) { return utf16_units(composed); }

bool ring_is_red(std::size_t units) { return units >= 135; }

bool meter_is_red(float fraction) { return fraction > 0.93f; }

// A fill of half a pixel or less is dropped, and a larger one is raised to 4 pixels so that its
// rounded ends still show. On a bar 100 wide, 0.004 gives 0, 0.01 gives 4 and 1.2 gives 100.
float meter_fill_width(float fraction, float width) {
    if (std::clamp(fraction, 0.0f, 1.0f) * width <= 0.5f) return 0.0f;
    return std::max(std::min(fraction, 1.0f) * width, 4.0f);
}

BubbleSize bubble_size(float widest, float height, bool has_lines) {
    if (!has_lines) return {90, 24};
    return {std::max(widest + 34, 90.0f), height + 24};
}

std::string afk_subtitle(std::optional<unsigned long long> away_seconds) {
    if (!away_seconds) return "Swaps your status for an AFK timer";
    return "Away for " + format_duration(*away_seconds);
}

// With a hold of 10 s, 4 s elapsed gives 0.6 and 12 s gives -0.2. The floor of 0.1 s keeps a zero
// or negative hold from dividing by zero or flipping the sign. The result is not capped above, so
// the caller limits it to 1 when it draws.
float banner_remaining(Duration elapsed, float hold_secs) {
    const double e = std::chrono::duration<double>(elapsed).count();
    return static_cast<float>(1.0 - e / std::max(static_cast<double>(hold_secs), 0.1));
}

namespace {

std::string characters(std::size_t n) { return std::to_string(n) + (n == 1 ? " character" : " characters"); }

}  // namespace

// A message that does not share the chatbox with the header is cut, while one beside the header is
// left out whole, so the two cases are worded differently. With 150 units and room for 100 beside
// the header, the result is "Not shown: 150 characters, only 100 fit beside your header". Zero
// room gets its own sentence, because a count would tell the user nothing useful.
std::optional<std::string> quick_message_warning(const QuickMessageRoom& room) {
    if (room.fits()) return std::nullopt;
    if (!room.beside_header) {
        return "Cut short: " + characters(room.units) + ", the chatbox shows " + std::to_string(room.room);
    }
    if (room.room == 0) return std::string("Not shown: your header leaves no room for it");
    return "Not shown: " + characters(room.units) + ", only " + std::to_string(room.room) + " fit beside your header";
}

// The fits() test picks the order of the subtraction. characters() takes an unsigned count, so
// subtracting the larger number from the smaller would print a huge one.
std::string quick_room_text(const QuickMessageRoom& room) {
    if (room.fits()) return characters(room.room - room.units) + " left";
    return characters(room.units - room.room) + " too many";
}

std::string_view quick_banner_prefix(const QuickMessageRoom& room) {
    if (room.fits()) return "Showing: ";
    return room.beside_header ? "Not shown: " : "Cut short: ";
}

bool enter_pressed() {
    // The trail holds the input events ImGui processed for this frame. Reading it finds an Enter
    // even when the text field has already used the key and let go of the focus; releases are
    // passed over.
    for (const ImGuiInputEvent& e : GImGui->InputEventsTrail) {
        if (e.Type == ImGuiInputEventType_Key && e.Key.Down &&
            (e.Key.Key == ImGuiKey_Enter || e.Key.Key == ImGuiKey_KeypadEnter)) {
            return true;
        }
    }
    return false;
}

namespace {

constexpr float bubble_text_size = 15.0f;
constexpr Rgba scene_fill = rgb(22, 22, 30);

// Rounds to the nearest whole number and pins the result to 0..255, so an alpha worked out
// slightly out of range cannot wrap round to the other end.
std::uint8_t byte_of(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// --- live preview -----------------------------------------------------------------------------------

void live_preview_title(const Theme& theme) {
    // The group turns the two labels into one item, which lets live_preview_header read their
    // joint height from GetItemRectSize right after this call.
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 1));
    label(bold_text("Live preview", 15), theme.text_main);
    label("What people see above your head", 12.5f, theme.text_dim);
    ImGui::PopStyleVar();
    ImGui::EndGroup();
}

void character_ring(const Theme& theme, ImVec2 top_left, std::size_t units) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 centre = top_left + ImVec2(21, 21);
    // The arc and the number both follow this eased value, so they roll together towards a new
    // count over half a second. The colour is taken from the real count and switches at once.
    const float v = tween(ImGui::GetID("preview.ring"), static_cast<float>(units), 0.5f);
    paint_progress_ring(dl, centre, 17, v / static_cast<float>(chatbox_max_units), Rgba{18, 18, 18, 18},
                        ring_is_red(units) ? theme.red : theme.accent_color, 3.5f);
    const std::string shown = std::to_string(std::lround(v));
    const ImVec2 ts = text_size(font_of(Family::Bold), 11.5f, shown);
    paint_galley(dl, centre - ts * 0.5f, Galley{shown, Family::Bold, 11.5f, theme.text_main, 0.0f, ts});
}

void live_preview_header(const Theme& theme, std::size_t units) {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    live_preview_title(theme);
    // 42 is the side of the ring's square, so the row is never shorter than the ring, which is
    // centred in whatever height results.
    const float height = std::max(ImGui::GetItemRectSize().y, 42.0f);
    character_ring(theme, ImVec2(top.x + width - 42, top.y + (height - 42) / 2), units);
    // The ring is only painted and takes no room in the layout. Going back to the top and placing
    // a Dummy over the full row makes the next item start below both the title and the ring.
    ImGui::SetCursorScreenPos(top);
    ImGui::Dummy(ImVec2(width, height));
}

// One laid-out row of the bubble's text.
struct BubbleRow {
    std::string text;
    ImVec2 extent;
};

// The text lines wrapped at `wrap` in the bubble's font.
std::vector<BubbleRow> bubble_rows(std::string_view shown, float wrap) {
    ImFont* font = font_of(Family::Proportional);
    std::vector<BubbleRow> rows;
    std::size_t start = 0;
    const std::size_t lines = text_line_count(shown);
    // The loop runs by line count rather than until no feed is found, so a final line feed adds no
    // empty row to the bubble.
    for (std::size_t i = 0; i < lines; ++i) {
        std::size_t end = shown.find('\n', start);
        if (end == std::string_view::npos) end = shown.size();
        const char* p = shown.data() + start;
        const char* line_end = shown.data() + end;
        // The wrapping loop below does not run for an empty line, so it gets its row here, one
        // text size tall; otherwise blank lines in the message would vanish from the preview.
        if (p == line_end) rows.push_back({"", ImVec2(0, bubble_text_size)});
        while (p < line_end) {
            const char* cut = font->CalcWordWrapPosition(bubble_text_size, p, line_end, wrap);
            if (cut <= p) {  // not even one character fits: take one all the same
                std::size_t pos = static_cast<std::size_t>(p - shown.data());
                next_char(shown, pos);
                cut = shown.data() + pos;
            }
            // Spaces at a wrap point belong to neither row: they are trimmed from the end here and
            // skipped before the next row starts. The rows are centred by their measured width, so
            // leftover spaces would push the visible text off centre.
            std::string row(p, cut);
            while (!row.empty() && row.back() == ' ') row.pop_back();
            rows.push_back({row, text_size(font, bubble_text_size, row)});
            p = cut;
            while (p < line_end && *p == ' ') ++p;
        }
        start = end + 1;
    }
    return rows;
}

void paint_dashed_rect(ImDrawList* dl, const ImRect& r, Rgba colour) {
    if (colour.a == 0) return;
    // Dashes of 5 with gaps of 4 start afresh at each corner, and the last one is cut at the
    // side's end: a side of 20 gets 0-5, 9-14 and 18-20. The small floor under the division covers
    // a side of no length, for which the loop then draws nothing.
    auto dashes = [&](ImVec2 a, ImVec2 b) {
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        const ImVec2 dir = (b - a) / std::max(length, 0.001f);
        for (float s = 0; s < length; s += 9.0f) {
            stroke_line(dl, a + dir * s, a + dir * std::min(s + 5.0f, length), 1.0f, colour);
        }
    };
    dashes(r.Min, ImVec2(r.Max.x, r.Min.y));
    dashes(ImVec2(r.Max.x, r.Min.y), r.Max);
    dashes(r.Max, ImVec2(r.Min.x, r.Max.y));
    dashes(ImVec2(r.Min.x, r.Max.y), r.Min);
}

ImRect scaled_about_centre(const ImRect& r, float s) {
    const ImVec2 c = r.GetCenter();
    const ImVec2 half = r.GetSize() * (0.5f * s);
    return ImRect(c - half, c + half);
}

void preview_scene(const UiCtx& ctx, const std::string& shown_text, double changed_at, float invisible, bool typing) {
    const Theme& theme = ctx.theme;
    const double now = ctx.now;
    const float width = ImGui::GetContentRegionAvail().x;
    const bool nothing = shown_text.empty();
    const std::string shown = nothing ? std::string("Nothing to show") : shown_text;
    // The wrap width less 60 plus the bubble's 34 of padding keeps the widest wrapped bubble 26
    // narrower than the scene, 13 on each side.
    const std::vector<BubbleRow> rows = bubble_rows(shown, width - 60);
    float widest = 0, total = 0;
    for (const BubbleRow& row : rows) {
        widest = std::max(widest, row.extent.x);
        total += row.extent.y;
    }
    const BubbleSize bubble = bubble_size(widest, total, !rows.empty());
    // The bubble's foot sits 143 above the scene's bottom (62 + 81 below), give or take the
    // breathing. With 176 added to its height, about 33 stay free above it, enough for the typing
    // pill that rises 26 over the bubble. Change these numbers together.
    const Response area = allocate_exact(ImVec2(width, std::max(bubble.height + 176, 250.0f)), Sense::Hover, 0);
    const ImRect scene = area.rect;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The body and the lower glow reach past the scene's bottom and rely on this clip to be cut
    // off. It is matched by PopClipRect at the end, so a return in between would leave the clip on
    // the draw list.
    dl->PushClipRect(scene.Min, scene.Max, true);
    const float left = scene.Min.x, top = scene.Min.y, right = scene.Max.x, bottom = scene.Max.y;
    const float cx = (left + right) / 2;

    paint_gradient_rect(dl, scene, 12, rgb(16, 16, 22), rgb(6, 6, 9), false);
    paint_texture(dl, ctx.glow, ImRect(cx - 0.6f * width, bottom - 80, cx + 0.6f * width, bottom + 80),
                  at_alpha(theme.accent_color, 50));
    const ImU32 dot = to_imgui(rgb(28, 28, 36));
    for (float y = top + 14; y < bottom - 6; y += 16) {
        for (float x = left + 14; x < right - 6; x += 16) dl->AddCircleFilled(ImVec2(x, y), 0.8f, dot, 6);
    }

    // The figure, breathing.
    const float b = 1.5f * static_cast<float>(std::sin(1.3 * now));
    // The head's centre moves up to 1.5 pixels either way, with a full breath in about 4.8 s (2 pi
    // / 1.3). The bubble and the name tag are placed from fy and so move with it.
    const float fy = bottom - 62 + b;
    paint_texture(dl, ctx.glow, ImRect(cx - 100, fy - 75, cx + 100, fy + 75), at_alpha(theme.accent_color, 34));
    const ImRect body(cx - 62, bottom - 30 + b, cx + 62, bottom + 60);
    fill_rect(dl, body, 40, scene_fill);
    stroke_rect_inside(dl, body, 40, 1.5f, at_alpha(theme.accent_color, 120));
    fill_rect(dl, ImRect(cx - 11, fy + 18, cx + 11, fy + 34), 4, scene_fill);
    fill_circle(dl, ImVec2(cx, fy), 27, rgb(24, 24, 32));
    stroke_circle(dl, ImVec2(cx, fy), 27 - 0.75f, 1.5f, at_alpha(theme.accent_color, 150));
    const double cycle = std::fmod(now, 4.0);
    // A blink: for the first 0.12 s of every 4 s the eyes shrink from 9 to 1.8 pixels tall.
    const float eye_half = cycle >= 0 && cycle < 0.12 ? 0.9f : 4.5f;
    for (const float ex : {cx - 9, cx + 9}) {
        fill_rect(dl, ImRect(ex - 2.5f, fy - 2 - eye_half, ex + 2.5f, fy - 2 + eye_half), 3,
                  at_alpha(theme.accent_light, 200));
    }

    // The pop after a change.
    const float p = std::clamp(static_cast<float>((now - changed_at) / 0.6), 0.0f, 1.0f);
    // p runs from 0 to 1 in the 0.6 s after a change. Frames are requested only until it gets
    // there, so the pop itself asks for no more redraws once it is over.
    if (p < 1) request_repaint();
    // The glow and the accent border fade by a cube, fast at first: halfway through, k is already
    // 0.125.
    const float k = (1 - p) * (1 - p) * (1 - p);
    // The bubble swells by half a sine wave, from its own size to 4.5 % larger at p = 0.5 and
    // back, so it starts and ends without a jump.
    const float s = 1 + 0.045f * std::sin(std::numbers::pi_v<float> * p);
    // The bubble's foot stays 81 above the head's centre and the bubble grows upwards. The name
    // tag's top is at 63 above it, which leaves 18 for the 7 pixel tail and a gap.
    const float bubble_top = std::max(fy - 81 - bubble.height, top + 14);
    const ImRect placed(cx - bubble.width / 2, bubble_top, cx + bubble.width / 2, bubble_top + bubble.height);
    const ImRect drawn = scaled_about_centre(placed, s);
    // The fade between the two looks: the fill, shadow and border weaken by shown_k while the
    // dashed outline, the text shadow and the badge strengthen by invisible. Halfway, both sets
    // are drawn at part strength.
    const float shown_k = 1 - invisible;
    if (k > 0) paint_texture(dl, ctx.glow, scaled_about_centre(drawn, 1.8f), at_alpha(theme.accent_color, byte_of(90 * k)));
    if (invisible < 1) {
        paint_shadow(dl, drawn, 12, ImVec2(0, 6), 18, at_alpha(black, byte_of(120 * shown_k)));
    }
    const Rgba bubble_fill = at_alpha(rgb(36, 36, 42), byte_of(255 * 0.97f * shown_k));
    fill_rect(dl, drawn, 12, bubble_fill);
    stroke_rect_inside(dl, drawn, 12, 1.5f, at_alpha(theme.accent_color, byte_of(230 * k * shown_k)));
    if (invisible > 0) {
        ImRect outline = drawn;
        outline.Expand(2);
        paint_dashed_rect(dl, outline, white_alpha(byte_of(255 * 0.22f * invisible)));
    }
    if (bubble_fill.a > 0) {
        dl->AddTriangleFilled(ImVec2(cx - 7, drawn.Max.y), ImVec2(cx + 7, drawn.Max.y), ImVec2(cx, drawn.Max.y + 7),
                              to_imgui(bubble_fill));
    }

    // The text, which does not scale with the pop.
    const Rgba text_colour = nothing ? rgb(140, 140, 150) : white;
    const Rgba shadow = at_alpha(black, byte_of(255 * std::min(0.8f * invisible, 1.0f)));
    // Starts 11 below the bubble's top, which leaves 13 of the 24 that bubble_size adds for the
    // space underneath. Using placed instead of the scaled rectangle keeps the letters still
    // during the pop.
    float y = placed.Min.y + 11;
    for (const BubbleRow& row : rows) {
        const ImVec2 pos(cx - row.extent.x / 2, y);
        if (invisible > 0) {
            // Three dark copies, down to the right, down to the left and straight down, give the
            // light text an edge to stand out by once there is no bubble behind it.
            for (const ImVec2 off : {ImVec2(1, 1), ImVec2(-1, 1), ImVec2(0, 1.5f)}) {
                paint_galley(dl, pos + off, Galley{row.text, Family::Proportional, bubble_text_size, shadow, 0, row.extent});
            }
        }
        paint_galley(dl, pos, Galley{row.text, Family::Proportional, bubble_text_size, text_colour, 0, row.extent});
        y += row.extent.y;
    }

    if (invisible > 0) {
        paint_badge(dl, right - 10, top + 10, Align::Right, VAlign::Top, "No bubble", at_alpha(theme.accent_light, byte_of(255 * invisible)),
                    false);
    }

    // VRChat's typing indicator above the bubble's top-right corner.
    const float t = animate_bool(ImGui::GetID("preview.typing"), typing, 0.2f);
    if (t > 0) {
        // The dots move with the clock, so frames are requested for as long as any of the pill is
        // visible, the fade-out included.
        request_repaint();
        const float pill_left = drawn.Max.x - 18;
        // The pill rises its last 8 pixels as it fades in and sinks by the same amount as it fades
        // out.
        const float pill_top = drawn.Min.y - 26 + (1 - t) * 8;
        const ImRect pill(pill_left, pill_top, pill_left + 46, pill_top + 22);
        fill_rect(dl, pill, 11, at_alpha(rgb(52, 52, 62), byte_of(255 * t)));
        const float mid = (pill.Min.y + pill.Max.y) / 2;
        for (int i = 0; i < 3; ++i) {
            // Only the upper half of the sine lifts a dot, so each rests on the line for half of
            // its cycle of about 0.9 s. The lag of 0.7 per dot makes the hop travel from left to
            // right.
            const float hop = std::max(static_cast<float>(std::sin(7 * now - 0.7 * i)), 0.0f);
            fill_circle(dl, ImVec2(pill_left + 13 + 10.0f * i, mid - 3 * hop), 2.6f, white_alpha(byte_of(255 * t)));
        }
    }

    // The name tag.
    const ImRect tag(cx - 39, fy - 50 - 13, cx + 39, fy - 50 + 13);
    fill_rect(dl, tag, 13, rgb(24, 24, 30));
    stroke_rect_inside(dl, tag, 13, 1.5f, theme.accent_color);
    const ImVec2 ts = text_size(font_of(Family::Bold), 12, "You");
    paint_galley(dl, tag.GetCenter() - ts * 0.5f, Galley{"You", Family::Bold, 12, theme.text_main, 0, ts});
    dl->PopClipRect();
}

void preview_meter(const Theme& theme, const char* key, const char* name, std::size_t count, std::size_t maximum,
                   float width) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The group makes the label row and the bar a single item, so the SameLine in preview_meters
    // puts the second meter beside the whole of the first.
    ImGui::BeginGroup();
    // meter_label_row with meter_value_label at its right end
    const std::string value = std::to_string(count) + "/" + std::to_string(maximum);
    const ImVec2 name_size = text_size(font_of(Family::Proportional), 11.5f, name);
    const ImVec2 value_size = text_size(font_of(Family::Proportional), 11.5f, value);
    const Response row = allocate_exact(ImVec2(width, std::max(name_size.y, value_size.y)), Sense::Hover, 0);
    paint_galley(dl, row.rect.Min, Galley{name, Family::Proportional, 11.5f, theme.text_faint, 0, name_size});
    paint_galley(dl, ImVec2(row.rect.Max.x - value_size.x, row.rect.Min.y),
                 Galley{value, Family::Proportional, 11.5f, theme.text_dim, 0, value_size});
    const Response bar = allocate_exact(ImVec2(width, 4), Sense::Hover, 0);
    fill_rect(dl, bar.rect, 2, Rgba{14, 14, 14, 14});
    // maximum is a divisor and must be above 0. The ID made from key holds the animation, so two
    // meters in the same window need different keys or they would share one value.
    const float f = tween(ImGui::GetID(key), static_cast<float>(count) / static_cast<float>(maximum), 0.5f);
    const float fill = meter_fill_width(f, width);
    if (fill > 0) {
        // The colour follows the eased value, unlike the ring's: the bar turns red when the moving
        // fill passes the limit, not when the count changes.
        fill_rect(dl, ImRect(bar.rect.Min, ImVec2(bar.rect.Min.x + fill, bar.rect.Max.y)), 2,
                  meter_is_red(f) ? theme.red : theme.accent_color);
    }
    ImGui::EndGroup();
}

void preview_meters(const Theme& theme, std::size_t units, std::size_t lines) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // The gap comes off before halving, so both meters and the gap fill the row exactly: 300 wide
    // with a gap of 8 gives 146 each.
    const float column = (ImGui::GetContentRegionAvail().x - spacing) / 2;
    preview_meter(theme, "preview.meter.chars", "Characters", units, chatbox_max_units, column);
    ImGui::SameLine(0, spacing);
    preview_meter(theme, "preview.meter.lines", "Lines", lines, chatbox_max_lines, column);
}

void live_preview_card(const PageView& view, const std::string& shown, std::size_t units, float invisible,
                       bool typing) {
    live_preview_header(view.ctx.theme, units);
    vertical_space(10);
    preview_scene(view.ctx, shown, view.preview_changed_at, invisible, typing);
    vertical_space(8);
    // The two meters read different texts: the units include a final invisible-bubble pair, while
    // the lines are counted in the text that the bubble shows.
    preview_meters(view.ctx.theme, units, text_line_count(shown));
}

// --- quick actions ------------------------------------------------------------------------------------

void toast(PageActions& actions, const Theme& theme, char32_t glyph, std::string text) {
    actions.toasts.push_back(ToastRequest{glyph, std::move(text), theme.accent_light});
}

// Posts `text` and says what the chatbox will show of it: `shown` when it fits, else why it will not
// be shown whole, in amber.
void post_with_report(const PageView& view, const Config& config, std::string_view text, std::string shown,
                      PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    // The message is posted whether or not it fits; the room worked out below only decides which
    // toast the user sees.
    actions.post_quick_message = trim(text);
    const QuickMessageRoom room = quick_message_room(config, view.shared.compose_state, text, view.clock);
    if (std::optional<std::string> warning = quick_message_warning(room)) {
        actions.toasts.push_back(ToastRequest{icon::warning, std::move(*warning), theme.amber});
    } else {
        toast(actions, theme, icon::paper_plane_tilt, std::move(shown));
    }
}

void quick_message_chips(const PageView& view, const Config& config, PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    static constexpr std::string_view chips[] = {"brb", "one sec", "gtg, bye o/", "hi!"};
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    for (std::size_t i = 0; i < std::size(chips); ++i) {
        // The chip's width is worked out before it is drawn, as text plus 26, because the wrap has
        // to be decided first. That 26 must agree with the width chip() really takes.
        const float w = text_size(font_of(Family::Proportional), 13, chips[i]).x + 26;
        if (i > 0) {
            ImGui::SameLine(0, 6);
            // The test follows SameLine so that the cursor is already where the chip would go: at
            // 200, a chip 60 wide with the edge at 250 would end at 260, so it moves to a new
            // line. The first chip is not tested and stays in the row even if it is too wide.
            if (ImGui::GetCursorScreenPos().x + w > right) ImGui::NewLine();
        }
        if (chip(theme, false, chips[i]).clicked) {
            // Posts the chip's own words and leaves the user's draft in the edit untouched.
            post_with_report(view, config, chips[i], "Showing \"" + std::string(chips[i]) + "\"", actions);
        }
    }
    ImGui::PopStyleVar();
}

void quick_send_button(const PageView& view, const Config& config, bool enter, std::string& quick_text,
                       PageActions& actions) {
    const bool clicked = pill_button(view.ctx.theme, false, glyph_text(icon::paper_plane_tilt), "Send", 90).clicked;
    // A blank draft is neither posted nor cleared. The clear must come after the post, since
    // post_with_report reads the draft through a view of this same string.
    if ((clicked || enter) && !is_blank(quick_text)) {
        post_with_report(view, config, quick_text, "Quick message sent", actions);
        quick_text.clear();
    }
}

// "Quick message"; gives the line it takes, where the room counter goes once the edit has its text.
ImRect quick_message_label(const Theme& theme) {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float right = top.x + ImGui::GetContentRegionAvail().x;
    label("Quick message", 12.5f, theme.text_dim);
    return ImRect(top, ImVec2(right, top.y + ImGui::GetItemRectSize().y));
}

// At the right end of the label's line: how much room the chatbox leaves the draft, amber when over.
void quick_room_counter(const PageView& view, const Config& config, const std::string& quick_text, const ImRect& line) {
    const Theme& theme = view.ctx.theme;
    const QuickMessageRoom room = quick_message_room(config, view.shared.compose_state, quick_text, view.clock);
    const std::string text = quick_room_text(room);
    const ImVec2 size = text_size(font_of(Family::Proportional), type::small, text);
    // Painted straight onto the draw list at the saved line, so the layout cursor stays below the
    // edit, where the chips come next.
    paint_galley(ImGui::GetWindowDrawList(), ImVec2(line.Max.x - size.x, line.GetCenter().y - size.y / 2),
                 Galley{text, Family::Proportional, type::small, room.fits() ? theme.text_faint : theme.amber, 0, size});
}

// "Show for [n] sec", right-aligned in the rest of the row, vertically centred on a row `height` tall.
void quick_hold_row(const Theme& theme, float& hold_secs, float height) {
    // The drag field's flag clamps what the user enters, but not a value that was already out of
    // range. This line does, and writes it back through the reference: 0.5 becomes 3 and 500
    // becomes 120.
    hold_secs = std::clamp(hold_secs, 3.0f, 120.0f);
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    const ImVec2 row_top = ImGui::GetCursorScreenPos();
    ImFont* font = font_of(Family::Proportional);
    const ImVec2 before = text_size(font, 12, "Show for");
    const ImVec2 after = text_size(font, 12, "sec");
    constexpr float field_width = 52, gap = 6;
    const float field_height = ImGui::GetFrameHeight();
    // Placed from the right edge inwards: with right at 300, "sec" 20 wide and "Show for" 50 wide,
    // left is 300 - 20 - 6 - 52 - 6 - 50 = 166.
    const float left = right - after.x - gap - field_width - gap - before.x;
    const float mid = row_top.y + height / 2;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    paint_galley(dl, ImVec2(right - after.x, mid - after.y / 2),
                 Galley{"sec", Family::Proportional, 12, theme.text_dim, 0, after});
    paint_galley(dl, ImVec2(left, mid - before.y / 2),
                 Galley{"Show for", Family::Proportional, 12, theme.text_dim, 0, before});
    // Only the field is a real item, and it is placed by hand. The caller has to put the cursor
    // back and claim the row's height afterwards.
    ImGui::SetCursorScreenPos(ImVec2(left + before.x + gap, mid - field_height / 2));
    ImGui::SetNextItemWidth(field_width);
    ImGui::DragFloat("##quick_hold", &hold_secs, 0.5f, 3.0f, 120.0f, "%.0f", ImGuiSliderFlags_AlwaysClamp);
}

void quick_message_banner(const PageView& view, const Config& config, PageActions& actions) {
    const Shared& shared = view.shared;
    if (!shared.quick_message) return;
    const float r = banner_remaining(view.now - shared.quick_message_at, config.quick_hold_secs);
    // An expired message is just not drawn; nothing is cleared here. This return also skips the
    // repaint request at the end, so the countdown stops asking for frames.
    if (r <= 0) return;
    const Theme& theme = view.ctx.theme;
    // A message the chatbox does not show whole says so, in amber, for as long as it is held.
    const QuickMessageRoom room = quick_message_room(config, shared.compose_state, *shared.quick_message, view.clock);
    const Rgba tint = room.fits() ? theme.accent_color : theme.amber;
    vertical_space(6);
    const float w = ImGui::GetContentRegionAvail().x;
    const Response banner = allocate_exact(ImVec2(w, 46), Sense::Hover, 0);
    const ImRect& b = banner.rect;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    fill_rect(dl, b, 10, at_alpha(tint, 22));
    stroke_rect_inside(dl, b, 10, 1, at_alpha(tint, 60));
    paint_galley(dl, b.Min + ImVec2(12, 8),
                 line_galley(std::string(quick_banner_prefix(room)) + *shared.quick_message, Family::Proportional, 13,
                             theme.text_main, w - 70));
    // The track is as wide as the text above it, w - 70, and ends 58 short of the banner's right
    // edge. The close button's square starts at 38 from that edge, so 20 stay free between them.
    const ImRect track(b.Min.x + 12, b.Max.y - 12, b.Min.x + 12 + (w - 70), b.Max.y - 9);
    fill_rect(dl, track, 2, white_alpha(20));
    // The remainder can be above 1 when the post is stamped later than the frame's time, and the
    // cap keeps the fill inside the track. Near the end, a fill of more than half a pixel is drawn
    // at least 3 wide.
    const float fill = std::min(r, 1.0f) * track.GetWidth();
    if (fill > 0.5f) {
        fill_rect(dl, ImRect(track.Min, ImVec2(track.Min.x + std::max(fill, 3.0f), track.Max.y)), 2,
                  room.fits() ? theme.accent_light : theme.amber);
    }
    // The close glyph.
    const ImVec2 c(b.Max.x - 24, (b.Min.y + b.Max.y) / 2);
    ImRect close(c - ImVec2(14, 14), c + ImVec2(14, 14));
    // The banner's space is already laid out, so the button is registered by hand on top of it.
    // Clipping limits the clickable area to the part of the square inside the window's visible
    // region.
    close.ClipWith(ImGui::GetCurrentWindow()->ClipRect);
    const ImGuiID id = ImGui::GetID("quick.close");
    bool hovered = false, held = false;
    bool clicked = false;
    // ItemAdd returns false when the square is clipped away; the behaviour is then skipped and
    // hovered and clicked keep their false values.
    if (ImGui::ItemAdd(close, id)) clicked = ImGui::ButtonBehavior(close, id, &hovered, &held);
    if (hovered) {
        fill_rect(dl, ImRect(c - ImVec2(14, 14), c + ImVec2(14, 14)), 8, white_alpha(14));
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    paint_glyph_centered(dl, font_of(Family::Proportional), 14, icon::x, c, hovered ? theme.text_main : theme.text_dim);
    if (clicked) actions.clear_quick_message = true;
    // The bar shrinks with time and not with input, so every drawn banner asks for another frame.
    request_repaint();
}

void quick_actions_card(const PageView& view, Config& config, PreviewBuffers& buffers, PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    card_header(theme, icon::lightning, "Quick actions");
    vertical_space(12);

    const auto& afk_since = view.shared.compose_state.afk_since;
    // The switch is refilled from the shared state on each call, so it also follows changes made
    // elsewhere. A click only lasts if the request in set_afk takes effect; otherwise the next
    // frame shows the old position again.
    buffers.afk = afk_since.has_value();
    const std::string subtitle =
        afk_subtitle(afk_since ? std::optional(whole_seconds_between(*afk_since, view.now)) : std::nullopt);
    if (toggle_row(theme, buffers.afk, "AFK", subtitle).changed) {
        actions.set_afk = buffers.afk;
        toast(actions, theme, icon::coffee, buffers.afk ? "AFK on" : "Welcome back");
    }
    // Unlike AFK, this switch writes straight into the config, with no request in actions.
    if (toggle_row(theme, config.invisible_bg, "Invisible chatbox", "Hides the bubble, your text floats on its own")
            .changed) {
        toast(actions, theme, config.invisible_bg ? icon::eye_slash : icon::eye,
              config.invisible_bg ? "Chatbox bubble hidden" : "Chatbox bubble back");
    }
    divider(theme);
    const ImRect label_line = quick_message_label(theme);

    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12, 8));
    // A tiny negative width is ImGui's way of saying "stretch to the right edge"; 0 would mean the
    // default width.
    ImGui::SetNextItemWidth(-std::numeric_limits<float>::min());
    ImGui::PushFont(font_of(Family::Proportional), 14);
    ImGui::InputTextWithHint("##quick_text", "Type and press Enter", &buffers.quick_text);
    ImGui::PopFont();
    ImGui::PopStyleVar();
    // IsItemActive and IsItemDeactivated ask about the last item, so no widget may be added
    // between the edit and these two lines. The flag is set on every pass and drops back to false
    // when the window loses focus, the edit is left or the text is blank.
    actions.typing = view.window_focused && ImGui::IsItemActive() && !is_blank(buffers.quick_text);
    // The edit is also deactivated by a click elsewhere, Tab or Escape. Only together with an
    // Enter in the same frame does it count as sending.
    const bool enter = ImGui::IsItemDeactivated() && enter_pressed();
    quick_room_counter(view, config, buffers.quick_text, label_line);

    quick_message_chips(view, config, actions);
    vertical_space(2);
    const ImVec2 row_start = ImGui::GetCursorScreenPos();
    quick_send_button(view, config, enter, buffers.quick_text, actions);
    ImGui::SameLine();
    quick_hold_row(theme, config.quick_hold_secs, 34);
    // The hold row leaves the cursor wherever its field ended. Returning to the row's start and
    // claiming 34, the height the hold row was centred on, puts the banner cleanly below the
    // button and the field.
    ImGui::SetCursorScreenPos(row_start);
    ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, 34));
    quick_message_banner(view, config, actions);
}

}  // namespace

void preview_column(const PageView& view, Config& config, PreviewBuffers& buffers, PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    const std::size_t units = preview_units(view.composed);
    const std::string shown = shown_preview_text(view.composed);
    // Read before the quick actions are drawn, so flipping the invisible switch starts the
    // preview's 0.35 s fade on the next frame, not in this one.
    const float invisible = animate_bool(ImGui::GetID("preview.invisible"), config.invisible_bg, 0.35f);
    // The dots need both the live typing state and the user's setting, so switching the indicator
    // off hides them in the preview too.
    const bool typing_dots = view.shared.typing && config.typing_indicator;
    const float no_fade = std::numeric_limits<float>::quiet_NaN();
    card_frame(theme, no_fade, [&] { live_preview_card(view, shown, units, invisible, typing_dots); });
    vertical_space(card_gap);
    card_frame(theme, no_fade, [&] { quick_actions_card(view, config, buffers, actions); });
    vertical_space(page_end_space);
}

}  // namespace orvane
