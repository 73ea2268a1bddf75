// The Modules page: the cards' header rows, the options of every module, the reveal and the drag.
#include "pages/modules_page.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "pages/module_info.h"
#include "pages/option_rows.h"
#include "support/gui/gui_harness.h"
#include "support/gui/page_scene.h"

namespace orvane {
namespace {

// Once a height has been measured, the result is height x t, rounded to 1/32 px, whether opening
// or closing: 100 x 0.33333 x 32 is about 1066.7, which rounds to 1067, and 1067 / 32 = 33.34375.
// Without a measure, opening gives a fixed 10 px, so there is something to draw and measure, and
// closing gives 0.
TEST(ModulesPage, RevealHeight) {
    struct Case {
        bool open;
        std::optional<float> measured;
        float t, height;
    };
    const Case cases[] = {
        {true, std::nullopt, 0.3f, 10.0f},   // first opening: nothing measured yet
        {false, std::nullopt, 0.3f, 0.0f},   // closing before any measure
        {true, 200.0f, 0.5f, 100.0f},
        {false, 200.0f, 0.25f, 50.0f},
        {true, 100.0f, 0.33333f, 33.34375f},  // 33.333 to the nearest 1/32
        {true, 100.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reveal_height(c.open, c.measured, c.t), c.height) << c.open << " " << c.t;
    }
}

TEST(ModulesPage, PlatformAndCountdownTexts) {
    EXPECT_EQ(platform_text(VrMode::Desktop), "Detected: playing on desktop");
    EXPECT_EQ(platform_text(VrMode::Vr), "Detected: playing in VR");
    EXPECT_EQ(platform_text(VrMode::NotRunning), "VRChat isn't running right now");
    // The time part is optional, but the date must be a real one: month 13 has the right shape and
    // still brings up the hint. An empty date does too.
    const std::pair<const char*, bool> dates[] = {
        {"2027-01-01", false}, {"2027-01-01 18:00", false}, {"01/01/2027", true}, {"", true}, {"2027-13-01", true}};
    for (const auto& [date, hint] : dates) EXPECT_EQ(countdown_hint_shown(date), hint) << date;
}

class ModulesCards : public ::testing::Test {
protected:
    test::PageScene p;
    // This and actions refer into p, so p has to be declared before them. Assigning to either
    // changes what the next frame draws with.
    Config& config = p.config;
    PageActions& actions = p.actions;
    ModulesBuffers buffers;

    ModulesCards() {
        p.page = Page::Modules;
        p.cards = [this](const PageView& v, CardColumn& c) { modules_page(v, config, buffers, actions, c); };
    }

    // Found by label and by size 14.5, so the same word drawn at another size is not taken for the
    // header. If the name is missing, the failure is recorded and an empty text returned, which
    // lets the position helpers carry on without a null pointer.
    const DrawnText& name(Module m) {
        const DrawnText* t = p.text(std::string(module_label(m)), 14.5f);
        EXPECT_NE(t, nullptr) << module_label(m);
        static const DrawnText none;
        return t ? *t : none;
    }
    // The name is drawn 2 px below the top of its row; the other points are measured from here.
    float row_top(Module m) { return name(m).pos.y - 2; }
    // The card's right inner edge: the harness window's work area less the module frame's margin.
    float row_right() {
        for (ImGuiWindow* w : GImGui->Windows) {
            if (std::string_view(w->Name) == "##harness") return w->WorkRect.Max.x - 14;
        }
        ADD_FAILURE() << "no harness window";
        return 0;
    }
    ImVec2 name_point(Module m) { return name(m).pos + ImVec2(10, 6); }
    ImVec2 switch_point(Module m) { return ImVec2(row_right() - 21, row_top(m) + 20); }
    ImVec2 chevron_point(Module m) { return ImVec2(row_right() - 65, row_top(m) + 20); }
    // Works leftwards from the name. With the name at x = 100 and an item spacing of 8, the handle
    // is at 100 - 4 - 16 - 40 - 12 = 28.
    ImVec2 handle_point(Module m) {
        return ImVec2(name(m).pos.x - 4 - 2 * ImGui::GetStyle().ItemSpacing.x - 40 - 12, row_top(m) + 20);
    }
    bool description_drawn(Module m) { return p.text(std::string(module_description(m)), 12.5f) != nullptr; }
    const DrawnText* drawn(const std::string& words) { return p.text(words); }
};

TEST_F(ModulesCards, NameAndChevronOpenAndCloseTheSwitchDoesNot) {
    p.run(0.5);
    EXPECT_FALSE(description_drawn(Module::Song));

    p.click(name_point(Module::Song));
    EXPECT_TRUE(buffers.cards[static_cast<int>(Module::Song)].open);
    p.frame();
    EXPECT_TRUE(description_drawn(Module::Song));  // sliding open (first opening: 10 px)
    p.run(0.5);
    EXPECT_TRUE(drawn("Show while paused"));
    // Progress follows Song in the default order, so the distance between their header rows tells
    // how much height Song's card takes. Later steps compare against this fully open value.
    const float song_open_gap = row_top(Module::Progress) - row_top(Module::Song);

    p.click(chevron_point(Module::Song));
    p.run(0.5);
    EXPECT_FALSE(buffers.cards[static_cast<int>(Module::Song)].open);
    // The description goes only when the slide has ended, hence the half second before this check.
    EXPECT_FALSE(description_drawn(Module::Song));
    EXPECT_LT(row_top(Module::Progress) - row_top(Module::Song), song_open_gap - 40);

    ASSERT_TRUE(config.show_music);
    p.click(switch_point(Module::Song));
    EXPECT_FALSE(config.show_music);
    // The switch lies in the same header row as the name and chevron, yet its click must change
    // only show_music and leave the card closed.
    EXPECT_FALSE(buffers.cards[static_cast<int>(Module::Song)].open);
    p.click(switch_point(Module::Song));
    EXPECT_TRUE(config.show_music);

    // The chevron opens too, and a second opening slides to the measured height.
    p.click(chevron_point(Module::Song));
    EXPECT_TRUE(buffers.cards[static_cast<int>(Module::Song)].open);
    p.frame();
    p.frame();
    const float sliding = row_top(Module::Progress) - row_top(Module::Song);
    // Two frames in, the card is still sliding, so the distance is below the full one. It must
    // already be within 60 px of it, which shows that the slide uses the height kept from the
    // first opening.
    EXPECT_GT(sliding, song_open_gap - 60);  // already more than the 10 px of a first opening
    EXPECT_LT(sliding, song_open_gap);
    p.run(0.5);
    EXPECT_EQ(row_top(Module::Progress) - row_top(Module::Song), song_open_gap);
}

TEST_F(ModulesCards, EveryModulesOptions) {
    p.stats.platform = VrMode::Vr;
    // Sets the flags directly instead of clicking, so all the cards are open from the first frame.
    for (Module m : all_modules) buffers.cards[static_cast<int>(m)].open = true;
    p.run(0.6);
    const char* texts[] = {"Text style (header and status messages)",
                           "Switch every",
                           "updates",
                           "Show while paused",
                           "\u2501\u2501\u2501\u2501\u25CF\u2500\u2500\u2500\u2500\u2500 1:23/3:45 \u2014 follows the Now playing song.",
                           "Also show the next line",
                           "Timing",
                           "Clock",
                           "24-hour format",
                           "Date",
                           "Session time",
                           "CPU usage",
                           "RAM usage",
                           "Detected: playing in VR",
                           "Label",
                           "Normal",
                           "\uA731\u1D0D\u1D00\u029F\u029F \u1D04\u1D00\u1D18\uA731",
                           "\uFF37\uFF49\uFF44\uFF45",
                           "\U0001D401\U0001D428\U0001D425\U0001D41D"};
    for (const char* t : texts) EXPECT_NE(drawn(t), nullptr) << t;
    // Every chip's letters are in the window's fonts (none drawn as the missing-glyph box).
    for (TextFx fx : all_text_fx) {
        // Finding a label among the drawn texts does not prove that the font has its letters, so
        // each code point is looked up. Bold letters lie above U+FFFF, and the cast keeps them
        // whole only where ImWchar is 32 bits wide.
        for (char32_t c : to_u32(text_style_chip_label(fx))) {
            EXPECT_TRUE(font_of(Family::Proportional)->IsGlyphInFont(static_cast<ImWchar>(c)))
                << text_style_chip_label(fx) << " " << static_cast<unsigned>(c);
        }
    }
    // The default countdown date is well formed, so the hint stays away until the date is changed
    // below.
    EXPECT_EQ(drawn("Use the format YYYY-MM-DD (optionally HH:MM)."), nullptr);

    config.countdown_date = "01/01/2027";
    p.frame();
    const DrawnText* hint = drawn("Use the format YYYY-MM-DD (optionally HH:MM).");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->colour, to_imgui(p.theme.amber));
    EXPECT_EQ(hint->size, 12.0f);

    p.stats.platform = VrMode::NotRunning;
    p.frame();
    EXPECT_NE(drawn("VRChat isn't running right now"), nullptr);
}

TEST_F(ModulesCards, TwentyFourHourIsInertWhileTheClockIsOff) {
    buffers.cards[static_cast<int>(Module::Time)].open = true;
    config.show_clock = false;
    p.run(0.6);
    const DrawnText* row = drawn("24-hour format");
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->colour, to_imgui(p.theme.text_main));
    // The toggle has no text of its own to search for; it is placed from the option's label and
    // the row's right edge. The same point is clicked again once the clock is on, and working
    // there proves that the first click was ignored and did not simply miss.
    const ImVec2 toggle(row_right() - 21, row->pos.y + 8);
    p.click(toggle);
    EXPECT_FALSE(config.clock_24h);

    config.show_clock = true;
    p.frame();
    EXPECT_EQ(drawn("24-hour format")->colour, to_imgui(p.theme.text_main));
    p.click(toggle);
    EXPECT_TRUE(config.clock_24h);
}

TEST_F(ModulesCards, OptionButtonsAskForTheirPagesAndChipsSetTheStyle) {
    for (Module m : {Module::Header, Module::Status, Module::Lyrics}) buffers.cards[static_cast<int>(m)].open = true;
    p.run(0.6);
    // An ASSERT inside this lambda leaves only the lambda, not the test, so after a missing text
    // the later steps still run.
    auto click_text = [&](const std::string& words) {
        const DrawnText* t = drawn(words);
        ASSERT_NE(t, nullptr) << words;
        p.click(t->pos + ImVec2(4, 6));
    };
    click_text("\U0001D401\U0001D428\U0001D425\U0001D41D");
    EXPECT_EQ(config.text_fx, TextFx::Bold);
    click_text("Normal");
    EXPECT_EQ(config.text_fx, TextFx::Normal);
    // Choosing a style is done in place and must not ask for another page.
    EXPECT_FALSE(actions.go_to);

    const std::string pencil = glyph_text(0xE3B4);
    click_text(pencil + "  Edit messages");
    EXPECT_EQ(actions.go_to, Page::Messages);
    // Clears p.actions through the reference, so the request for Messages cannot linger when the
    // lyrics button is tried.
    actions = {};
    click_text(glyph_text(0xE75C) + "  Open lyrics view");
    EXPECT_EQ(actions.go_to, Page::Lyrics);
}

TEST_F(ModulesCards, OutOfRangeValuesAreClampedWhenTheirCardsOpen) {
    config.rotate_every = 500;
    config.lyrics_offset_ms = -9000;
    // Clamping happens as an open card draws its options, and it writes the result back into the
    // config: 500 becomes 60 and -9000 becomes -3000. A closed card draws none, so this first
    // frame must leave both values alone.
    p.frame();
    EXPECT_EQ(config.rotate_every, 500u);  // closed cards leave them
    buffers.cards[static_cast<int>(Module::Status)].open = true;
    buffers.cards[static_cast<int>(Module::Lyrics)].open = true;
    p.run(0.5);
    EXPECT_EQ(config.rotate_every, 60u);
    EXPECT_EQ(config.lyrics_offset_ms, -3000);
}

TEST_F(ModulesCards, ALongPreviewIsCutAndTheSwitchStaysInTheRow) {
    config.show_header = true;
    config.title = std::string(300, 'W');
    p.run(0.5);
    const DrawnText* preview = nullptr;
    for (const DrawnText& t : p.gui.texts()) {
        if (t.size == 12.5f && t.text.starts_with("WWW")) preview = &t;
    }
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->text.ends_with("\u2026"));
    // size() counts bytes and the ellipsis takes three, so passing means that at least four of the
    // 300 letters were cut.
    EXPECT_LT(preview->text.size(), 300u);
    // A click at the usual place still reaches the switch, so the long title has neither pushed it
    // away nor covered it.
    p.click(switch_point(Module::Header));
    EXPECT_FALSE(config.show_header);
}

TEST_F(ModulesCards, DraggingByTheHandleReordersAndTheOpenCardGoesWithItsModule) {
    buffers.cards[static_cast<int>(Module::Song)].open = true;
    p.run(0.6);
    const ImVec2 handle = handle_point(Module::Song);
    // Taken before the drag, because the rows change places while it goes on.
    const float status_top = row_top(Module::Status);
    p.gui.move_mouse(handle);
    p.frame();
    p.gui.press(handle);
    p.frame();
    // Pressing the handle is not yet a drag; it begins when the mouse moves with the button held.
    EXPECT_FALSE(buffers.dragging);
    p.gui.move_mouse(ImVec2(handle.x, status_top + 5));
    p.frame();
    EXPECT_EQ(buffers.dragging, Module::Song);
    const std::vector<Module> moved = {Module::Header, Module::Song,   Module::Status,   Module::Progress, Module::Lyrics,
                                       Module::Time,   Module::System, Module::Platform, Module::Countdown};
    // The order changes while the button is still down, as soon as the handle is over Status.
    // Releasing only ends the drag and keeps this order.
    EXPECT_EQ(config.order, moved);
    p.gui.release();
    p.run(0.3);
    EXPECT_FALSE(buffers.dragging);
    EXPECT_EQ(config.order, moved);
    // Song's card is still the open one, now above Status, and Status is still closed.
    EXPECT_TRUE(buffers.cards[static_cast<int>(Module::Song)].open);
    EXPECT_FALSE(buffers.cards[static_cast<int>(Module::Status)].open);
    EXPECT_LT(row_top(Module::Song), row_top(Module::Status));
    const DrawnText* paused = drawn("Show while paused");
    ASSERT_NE(paused, nullptr);
    // The open flag belongs to the module and not to the position. Song's option must therefore be
    // drawn between Song's row and Status's, and not below Status, where the open card used to be.
    EXPECT_GT(paused->pos.y, row_top(Module::Song));
    EXPECT_LT(paused->pos.y, row_top(Module::Status));
    EXPECT_FALSE(description_drawn(Module::Status));
}

}  // namespace
}  // namespace orvane
