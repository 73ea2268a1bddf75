/*
 * Checks the kit's painted controls, labels and text galleys by drawing them in harness frames and
 * reading back the result. Tests of interaction keep a drawing lambda, run it once to learn the
 * control's rectangle, then feed pointer input and run it again, because a click spans several
 * frames and animations need further ones to settle. Results come from two places: the Response,
 * rectangle or galley a call returns, and the texts, colours and vertices of the last frame.
 * Expected colours are computed from the fixture's theme.
 */
#include "shell/widgets.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "base/text.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "support/gui/gui_harness.h"

namespace orvane {
namespace {

class Widgets : public ::testing::Test {
protected:
    test::GuiHarness gui;
    Theme theme = make_theme(accent_color(Accent::Blue));
};

// The first frame yields the rectangle; the later ones hover, press and release at its centre.
// `changed` is true in the frame that flips the value and false in the next one.
TEST_F(Widgets, SwitchFlipsOnClickAndReportsTheChange) {
    bool value = false;
    Response r;
    auto body = [&] { r = toggle_switch(theme, value); };
    gui.frame(body);
    EXPECT_FLOAT_EQ(r.rect.GetWidth(), 42);
    EXPECT_FLOAT_EQ(r.rect.GetHeight(), 24);
    const ImVec2 centre = r.rect.GetCenter();
    gui.move_mouse(centre);
    gui.frame(body);
    gui.press(centre);
    gui.frame(body);
    EXPECT_FALSE(value);  // a click completes on release
    gui.release();
    gui.frame(body);
    EXPECT_TRUE(value);
    EXPECT_TRUE(r.changed);
    gui.frame(body);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(requested_repaint_after(), 0.0);  // the knob is still travelling
    for (int i = 0; i < 30; ++i) gui.frame(body);
    EXPECT_TRUE(std::isinf(requested_repaint_after()));  // settled: no more frames asked for
}

TEST_F(Widgets, DisabledSwitchRowDimsAndIgnoresClicks) {
    bool value = true;
    Response r;
    auto body = [&] {
        ImGui::BeginDisabled();
        r = toggle_row(theme, value, "Typing indicator", "Shows the dots while you type");
        ImGui::EndDisabled();
    };
    gui.frame(body);
    const DrawnText* title = gui.find_text("Typing indicator");
    ASSERT_NE(title, nullptr);
    // The title takes the faint colour and is compared without dimming, while the knob and overlay
    // below are compared with their alpha scaled.
    EXPECT_EQ(title->colour, to_imgui(theme.text_faint));
    EXPECT_EQ(title->size, 14.0f);
    ASSERT_NE(gui.find_text("Shows the dots while you type"), nullptr);
    gui.click(r.rect.GetCenter(), body);
    EXPECT_TRUE(value);
    // The grey knob and the surface overlay mark it as disabled, both dimmed with the row.
    const auto dimmed = [](Rgba c) {
        // Vertex colours are matched exactly, so the alpha byte is scaled and rounded while the
        // colour bytes are kept: with a DisabledAlpha of 0.6, alpha 150 becomes 90.
        const ImU32 col = to_imgui(c);
        const auto a = std::lround(static_cast<float>(col >> IM_COL32_A_SHIFT) * ImGui::GetStyle().DisabledAlpha);
        return (col & ~IM_COL32_A_MASK) | (static_cast<ImU32>(a) << IM_COL32_A_SHIFT);
    };
    EXPECT_GT(gui.count_vertices(dimmed(rgb(150, 150, 160))), 0);
    EXPECT_GT(gui.count_vertices(dimmed(at_alpha(theme.surface, 150))), 0);
    // The switch sits at the row's right edge.
    EXPECT_NEAR(r.rect.Max.x, ImGui::GetIO().DisplaySize.x - ImGui::GetStyle().WindowPadding.x, 1.0f);
}

// The highest alpha among the vertices drawn inside `rect` in the last frame.
int max_alpha_within(const ImRect& rect) {
    // Stays -1 when no vertex lies inside, so a control that drew nothing fails the checks for 255
    // and for the dimmed value alike.
    int highest = -1;
    const ImDrawData* data = ImGui::GetDrawData();
    for (const ImDrawList* list : data->CmdLists) {
        for (const ImDrawVert& v : list->VtxBuffer) {
            // The highest value is the useful one: anti-aliased edges fade out to alpha 0, so low
            // values also occur on fully opaque controls.
            if (rect.Contains(v.pos)) highest = std::max(highest, static_cast<int>(v.col >> IM_COL32_A_SHIFT));
        }
    }
    return highest;
}

// ImGui dims its own widgets inside BeginDisabled by style.DisabledAlpha; the kit's painted controls
// must look disabled the same way (a "Sign in" that cannot be clicked must not look clickable), and
// ignore clicks.
TEST_F(Widgets, EveryControlDimsAndIgnoresClicksWhenDisabled) {
    bool on = false;
    struct Control {
        const char* name;
        std::function<Response()> draw;
        bool clickable;
    };
    // The lambdas reach `on` and the theme by reference, so a call draws the current state.
    // `clickable` is false for the badge, for which only the dimming is checked.
    const Control controls[] = {
        {"primary pill", [&] { return pill_button(theme, false, glyph_text(icon::sign_in), "Sign in", NAN); }, true},
        {"secondary pill", [&] { return pill_button(theme, true, "", "Reset"); }, true},
        {"chip", [&] { return chip(theme, false, "brb"); }, true},
        {"switch", [&] { return toggle_switch(theme, on); }, true},
        {"icon button", [&] { return icon_button(theme, icon::trash, 30, true); }, true},
        {"media button", [&] { return media_button(ImHashStr("play"), 300, 300, 22, icon::play, true); }, true},
        {"badge", [&] { return badge("Synced", theme.green, false); }, false},
    };
    const float dimmed = 255 * ImGui::GetStyle().DisabledAlpha;
    for (const Control& c : controls) {
        on = false;
        Response r;
        bool disabled = false, clicked = false;
        auto body = [&] {
            ImGui::BeginDisabled(disabled);
            r = c.draw();
            ImGui::EndDisabled();
            // A click shows in a single frame's Response, so it is gathered over all the frames
            // drawn; looking at the last Response alone could miss it.
            clicked |= r.clicked;
        };
        gui.frame(body);
        // Full alpha while enabled is checked first, so the lower value afterwards can be put down
        // to the disabling.
        EXPECT_EQ(max_alpha_within(r.rect), 255) << c.name;
        disabled = true;
        gui.frame(body);
        EXPECT_NEAR(max_alpha_within(r.rect), dimmed, 1.0) << c.name;
        if (c.clickable) {
            gui.click(r.rect.GetCenter(), body);
            EXPECT_FALSE(clicked) << c.name;
            EXPECT_FALSE(on) << c.name;
            // The pointer now rests on the control, so a hover highlight that escaped the dimming
            // would show up here.
            EXPECT_NEAR(max_alpha_within(r.rect), dimmed, 1.0) << c.name << " under the pointer";
            disabled = false;
            gui.click(r.rect.GetCenter(), body);
            EXPECT_TRUE(clicked) << c.name;  // the same control takes clicks again once enabled
        }
        // Parks the pointer outside the window so that the next control's first frames are not
        // drawn hovered.
        gui.move_mouse(ImVec2(-100, -100));
    }
}

TEST_F(Widgets, SizesOfChipsBadgesPillsAndDividers) {
    Response empty_chip, send, wide, badge_r, live_badge, divider_row;
    float send_text = 0;
    gui.frame([&] {
        empty_chip = chip(theme, false, "");
        send = pill_button(theme, false, "", "Send", 90);
        wide = pill_button(theme, true, glyph_text(icon::broadcast), "Send it to every chatbox", 90);
        badge_r = badge("Synced", theme.green, false);
        live_badge = badge("Synced", theme.green, true);
        const ImVec2 before = ImGui::GetCursorScreenPos();
        divider(theme);
        // The divider's height is read from how far it moves the cursor, which includes the item
        // spacing. The rectangle has no width because only its height is used.
        divider_row = Response{ImRect(before, ImVec2(before.x, ImGui::GetCursorScreenPos().y))};
        send_text = text_size(font_of(Family::Bold), 13.5f, "Send").x;
    });
    EXPECT_FLOAT_EQ(empty_chip.rect.GetWidth(), 26);
    EXPECT_FLOAT_EQ(empty_chip.rect.GetHeight(), 32);
    // The minimum of 90 decides the width only if the label plus 28 of padding is narrower, so
    // that is asserted first. The longer label then shows that the minimum does not cap the width.
    ASSERT_LT(send_text + 28, 90);
    EXPECT_FLOAT_EQ(send.rect.GetWidth(), 90);
    EXPECT_FLOAT_EQ(send.rect.GetHeight(), 34);
    EXPECT_GT(wide.rect.GetWidth(), 90);
    // Both badges carry the same text, so the difference is the extra room a live badge takes.
    EXPECT_FLOAT_EQ(live_badge.rect.GetWidth() - badge_r.rect.GetWidth(), 14);
    EXPECT_FLOAT_EQ(badge_r.rect.GetHeight(), 24);
    EXPECT_FLOAT_EQ(divider_row.rect.GetHeight(), 13 + ImGui::GetStyle().ItemSpacing.y);
    // The pill's text joins icon and label with two blanks.
    EXPECT_NE(gui.find_text(glyph_text(icon::broadcast) + "  Send it to every chatbox"), nullptr);
}

TEST_F(Widgets, PillWithoutMinimumUsesItsTextWidth) {
    Response r;
    float text = 0;
    gui.frame([&] {
        r = pill_button(theme, true, "", "Go", std::nullopt);
        text = text_size(font_of(Family::Proportional), 13.5f, "Go").x;
    });
    // nullopt sets no lower bound: the width is the text plus 28 of padding, however short the
    // text is.
    EXPECT_FLOAT_EQ(r.rect.GetWidth(), text + 28);
}

TEST_F(Widgets, BadgeAnchorsByAlignment) {
    ImRect left, centre, right;
    gui.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        left = paint_badge(dl, 400, 300, Align::Left, VAlign::Top, "Live", theme.green, false);
        centre = paint_badge(dl, 400, 300, Align::Centre, VAlign::Middle, "Live", theme.green, false);
        right = paint_badge(dl, 400, 300, Align::Right, VAlign::Bottom, "Live", theme.green, false);
    });
    // The same text gives all three the same width. A badge is 24 high, so Middle puts its top at
    // 300 - 12 = 288 and Bottom at 300 - 24 = 276.
    const float w = left.GetWidth();
    EXPECT_FLOAT_EQ(left.Min.x, 400);
    EXPECT_FLOAT_EQ(left.Min.y, 300);
    EXPECT_FLOAT_EQ(centre.Min.x, 400 - w / 2);
    EXPECT_FLOAT_EQ(centre.Min.y, 288);
    EXPECT_FLOAT_EQ(right.Min.x, 400 - w);
    EXPECT_FLOAT_EQ(right.Min.y, 276);
}

TEST_F(Widgets, LiveBadgeRingGrowsAndFadesOncePerCycle) {
    // At T = now * 0.9 with fractional part f, the ring has radius 3 + 7.8 f and alpha (1 - f) * 90.
    gui.frame([] {}, 1.0 / 0.9 * 10 + 0.25 / 0.9 - ImGui::GetTime());  // f = 0.25
    // The frame above moved the clock to 10.25 / 0.9, so T is 10.25 and f is 0.25; the ten whole
    // cycles do not change f. One microsecond more leaves it practically the same.
    gui.frame(
        [&] {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;  // the ring's vertices are then on its circle
            paint_badge(dl, 100, 100, Align::Left, VAlign::Top, "On", theme.green, true);
        },
        1e-6);
    // The ring is picked out by its alpha, (1 - 0.25) * 90 = 67.5, looked up as 67. The radius
    // expected below is 3 + 1.95 = 4.95.
    const ImRect ring = gui.bounds_of_colour(to_imgui(at_alpha(theme.green, 67)));
    ASSERT_TRUE(ring.Min.x < ring.Max.x);
    EXPECT_NEAR(ring.GetWidth() / 2, 3 + 7.8f * 0.25f, 1e-3f);
    EXPECT_NEAR(ring.GetCenter().x, 113, 1e-3f);
}

TEST_F(Widgets, ChipHighlightsWhenSelected) {
    bool selected = false;
    auto body = [&] { chip(theme, selected, "Blue"); };
    gui.frame(body);
    EXPECT_EQ(gui.drawn("Blue").colour, to_imgui(theme.text_dim));
    selected = true;
    // The highlight is animated, so a single frame after the change could still show a colour in
    // between.
    for (int i = 0; i < 20; ++i) gui.frame(body);  // 0.2 s selection animation
    EXPECT_EQ(gui.drawn("Blue").colour, to_imgui(theme.text_main));
    EXPECT_GT(gui.count_vertices(to_imgui(at_alpha(theme.accent_color, 45))), 0);
}

TEST_F(Widgets, IconAndMediaButtonsClickOnlyWhenEnabled) {
    bool enabled = false;
    Response icon, media;
    auto body = [&] {
        // Before `::` C++ considers only namespaces, types and templates, so icon::trash still
        // names the constant although a local variable is called icon too.
        icon = icon_button(theme, icon::trash, 30, enabled);
        media = media_button(ImHashStr("play"), 300, 300, 22, icon::play, true);
    };
    gui.frame(body);
    EXPECT_FLOAT_EQ(icon.rect.GetWidth(), 30);
    gui.click(icon.rect.GetCenter(), body);
    EXPECT_FALSE(icon.clicked);
    // Here the button is disabled through its own argument, not by BeginDisabled, and shows it
    // with the faint colour at alpha 90.
    EXPECT_EQ(gui.drawn(glyph_text(icon::trash)).colour, to_imgui(at_alpha(theme.text_faint, 90)));
    enabled = true;
    bool icon_clicked = false, media_clicked = false;
    auto watch = [&] {
        body();
        icon_clicked |= icon.clicked;
        media_clicked |= media.clicked;
    };
    gui.click(icon.rect.GetCenter(), watch);
    EXPECT_TRUE(icon_clicked);
    EXPECT_FALSE(media_clicked);
    gui.click(ImVec2(300, 300), watch);
    EXPECT_TRUE(media_clicked);
    EXPECT_FLOAT_EQ(media.rect.GetWidth(), 44);
    const DrawnText* glyph = gui.find_text(glyph_text(icon::play));
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->font, font_of(Family::PhFill));
    EXPECT_EQ(glyph->colour, IM_COL32(14, 14, 18, 255));
}

TEST_F(Widgets, LineGalleyCutsWithAnEllipsis) {
    Galley short_one, long_one, tiny;
    gui.frame([&] {
        short_one = line_galley("Hello", Family::Proportional, 12, theme.text_dim, 200);
        long_one = line_galley("A line far too long to fit in a narrow card at all", Family::Proportional, 12,
                               theme.text_dim, 100);
        tiny = line_galley("日本語のテキスト", Family::Proportional, 12, theme.text_dim, 0);
    });
    EXPECT_EQ(short_one.text, "Hello");
    EXPECT_LE(long_one.extent.x, 100);
    // U+2026 takes three bytes in UTF-8, hence the last three bytes of the text.
    EXPECT_EQ(long_one.text.substr(long_one.text.size() - 3), "\u2026");
    EXPECT_EQ(long_one.text.rfind("A line", 0), 0u);
    EXPECT_LE(tiny.extent.x, 10.5f);  // at least 10 wide, cut at character boundaries
    // These characters take three bytes each. A cut inside one would leave invalid UTF-8, which a
    // lossy decode does not give back unchanged.
    EXPECT_EQ(decode_lossy(tiny.text), tiny.text);
}

// What the kit draws for a user's text: labels and galleys hand the toolkit each line in visual
// order, composed, and measure it as drawn; the text itself is kept as given.
TEST_F(Widgets, TextIsDrawnInVisualOrderComposedAndMeasuredAsDrawn) {
    const std::string mixed = "Hello \u05E9\u05DC\u05D5\u05DD world";
    const std::string mixed_drawn = "Hello \u05DD\u05D5\u05DC\u05E9 world";
    const std::string accent = "Cafe\u0301";
    Galley g;
    gui.frame([&] {
        g = line_galley(mixed, Family::Proportional, 15, theme.text_main, 400);
        paint_galley(ImGui::GetWindowDrawList(), ImVec2(10, 10), g);
        label(accent, 13, theme.text_main);
        label(mixed, 13, theme.text_main, Family::Bold);
    });
    EXPECT_EQ(g.text, mixed);
    EXPECT_EQ(gui.drawn(mixed, 15).shown, mixed_drawn);
    EXPECT_EQ(gui.drawn(mixed, 13).shown, mixed_drawn);
    EXPECT_EQ(gui.drawn(accent).shown, "Caf\u00E9");
    ImFont* font = font_of(Family::Proportional);
    // The expected width is measured straight from the font on the visual-order string, and the
    // galley must match it exactly although its `text` keeps the order given.
    EXPECT_EQ(g.extent.x, font->CalcTextSizeA(15, FLT_MAX, 0, mixed_drawn.data(), mixed_drawn.data() + mixed_drawn.size()).x);
    // The accent joins its letter: the word is as wide as with the precomposed letter.
    EXPECT_EQ(text_size(font, 13, accent).x, text_size(font, 13, "Caf\u00E9").x);
}

// A right-to-left line too long for its place keeps its beginning, which is its right end, and the
// ellipsis goes to its left end, where it stops.
TEST_F(Widgets, LineGalleyCutsRightToLeftTextAtItsEnd) {
    const std::string words = "\u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5 \u05D6\u05D7\u05D8 \u05D9\u05DB\u05DC "
                              "\u05DE\u05E0\u05E1 \u05E2\u05E4\u05E6 \u05E7\u05E8\u05E9";
    Galley g;
    gui.frame([&] {
        g = line_galley(words, Family::Proportional, 13, theme.text_main, 80);
        paint_galley(ImGui::GetWindowDrawList(), ImVec2(10, 10), g);
    });
    EXPECT_LE(g.extent.x, 80);
    ASSERT_TRUE(g.text.ends_with("\u2026"));
    EXPECT_TRUE(g.text.starts_with("\u05D0\u05D1\u05D2 ")) << g.text;
    // The lookup goes by the held text, where the ellipsis is last. In the drawn form the ellipsis
    // comes first, and the first word, its letters reversed, ends the line.
    const std::string& shown = gui.drawn(g.text).shown;
    EXPECT_TRUE(shown.starts_with("\u2026")) << shown;
    EXPECT_TRUE(shown.ends_with(" \u05D2\u05D1\u05D0")) << shown;
}

TEST_F(Widgets, SpacedCaptionAddsLetterSpacingPerCharacter) {
    Galley plain, spaced;
    gui.frame([&] {
        plain = nowrap_galley("MENU", Family::Bold, 10.5f, theme.text_faint, 0);
        spaced = nowrap_galley("MENU", Family::Bold, 10.5f, theme.text_faint, 1.6f);
        paint_galley(ImGui::GetWindowDrawList(), ImVec2(10, 10), spaced);
    });
    // Spacing counts for the last letter too: four letters add 4 * 1.6 = 6.4, not the 4.8 of the
    // three gaps between them.
    EXPECT_NEAR(spaced.extent.x - plain.extent.x, 4 * 1.6f, 1e-3);
    // Spaced letters are drawn one by one, so they are found as separate texts.
    EXPECT_NE(gui.find_text("M"), nullptr);
    EXPECT_NE(gui.find_text("U"), nullptr);
}

TEST_F(Widgets, CardHeaderShowsTileTitleAndSubtitle) {
    gui.frame([&] { card_header(theme, icon::house, "Now playing", "From your media player"); });
    const DrawnText* title = gui.find_text("Now playing");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font, font_of(Family::Bold));
    EXPECT_EQ(title->size, 15.0f);
    EXPECT_EQ(gui.drawn("From your media player").colour, to_imgui(theme.text_dim));
    const DrawnText* icon = gui.find_text(glyph_text(icon::house));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->colour, to_imgui(theme.accent_light));
    // Compares left edges: the title must start clear of the icon, to its right.
    EXPECT_GT(title->pos.x, icon->pos.x + 20);
}

}  // namespace
}  // namespace orvane
