// The page router: the card column's spacing, the page entrance, the module drag, the size page's
// normal height and the Home page's figures.
#include "pages/router.h"

#include "pages/home_page.h"
#include "pages/modules_page.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/osc.h"
#include "engine/settings_file.h"
#include "shell/card_frames.h"
#include "support/gui/app_fixture.h"
#include "support/osc_peer.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

const Theme theme = make_theme(accent_color(Accent::Blue));

class Router : public AppFixture {};

// The vertical extents of the card frames filled in this colour in the central area, top to bottom.
// A frame's fill has vertices only along its rounded corners (and half the fringe inside the
// anti-aliased edge): a top and a bottom group for each card.
std::vector<std::pair<float, float>> card_extents(ImU32 colour) {
    std::vector<float> ys;
    for (ImDrawList* list : ImGui::GetDrawData()->CmdLists) {
        for (const ImDrawVert& v : list->VtxBuffer) {
            if (v.col == colour && v.pos.x > 236 && v.pos.x < 976) ys.push_back(v.pos.y);
        }
    }
    std::sort(ys.begin(), ys.end());
    std::vector<std::pair<float, float>> corners;
    for (float y : ys) {
        if (corners.empty() || y > corners.back().second + 10) {
            corners.emplace_back(y, y);
        } else {
            corners.back().second = y;
        }
    }
    std::vector<std::pair<float, float>> out;
    for (std::size_t i = 0; i + 1 < corners.size(); i += 2) {
        out.emplace_back(corners[i].first - test::fill_inset, corners[i + 1].second + test::fill_inset);
    }
    return out;
}

TEST_F(Router, CardsStack14ApartWith24AfterTheLast) {
    start("settings");
    run(0.8);
    const auto cards = card_extents(to_imgui(app->theme().card));
    ASSERT_EQ(cards.size(), 5u);
    for (std::size_t i = 1; i < cards.size(); ++i) {
        EXPECT_NEAR(cards[i].first - cards[i - 1].second, 14.0f, test::edge_tolerance) << i;
    }
    const ImGuiWindow* scroll = nullptr;
    for (ImGuiWindow* w : GImGui->Windows) {
        if (std::string_view(w->Name).find("/mainSettings") != std::string_view::npos) scroll = w;
    }
    ASSERT_NE(scroll, nullptr);
    // The first card starts at the top of the scrolled content; 24 follow the last.
    float heights = 0;
    for (const auto& [top, bottom] : cards) heights += bottom - top;
    EXPECT_NEAR(scroll->ContentSize.y, heights + 4 * 14 + 24, test::edge_tolerance);
}

// Vertices of this colour in the central area (the preview column's cards have the same fill).

int central_vertices(ImU32 colour) {
    int n = 0;
    for (ImDrawList* list : ImGui::GetDrawData()->CmdLists) {
        for (const ImDrawVert& v : list->VtxBuffer) n += v.col == colour && v.pos.x > 236 && v.pos.x < 976;
    }
    return n;
}

TEST_F(Router, PagesEnterBySlidingUpAndFadingIn) {
    start("settings");
    app->shared()->lock()->listening = ListenState::Listening;
    run(0.8);
    gui.key(ImGuiMod_Ctrl, true);
    gui.key(ImGuiKey_1, true);
    frame();
    ASSERT_EQ(app->page(), Page::Home);
    frame();  // Home's first frame: 26 lower, and the framed card has not begun to show
    const DrawnText* chatbox = text("In your chatbox", 15);
    ASSERT_NE(chatbox, nullptr);
    const float first_y = chatbox->pos.y;
    EXPECT_EQ(central_vertices(to_imgui(app->theme().card)), 0);
    run(0.6);
    EXPECT_NEAR(first_y - text("In your chatbox", 15)->pos.y, 26.0f, 1.5f);
    EXPECT_GT(central_vertices(to_imgui(app->theme().card)), 0);
}

// Everything a wear request can come to.

TEST(ModuleDrag, OneSwapPerFrameTowardThePointer) {
    const std::vector<Module> start = {all_modules.begin(), all_modules.end()};
    std::vector<ImRect> cards;
    for (int i = 0; i < 9; ++i) cards.emplace_back(0, 100 + 62.0f * i, 500, 160 + 62.0f * i);  // middles 130 + 62 i
    const std::optional<Module> song = Module::Song;
    const std::optional<Module> none;
    struct Case {
        const char* name;
        std::optional<Module> dragging;
        bool down;
        std::optional<float> pointer;
        std::vector<Module> order;
        std::optional<Module> dragging_after;
        bool more;
    };
    using M = Module;
    const Case cases[] = {
        {"above the card before", song, true, 150.0f,
         {M::Header, M::Song, M::Status, M::Progress, M::Lyrics, M::Time, M::System, M::Platform, M::Countdown}, song,
         true},
        {"far above: one place only", song, true, 0.0f,
         {M::Header, M::Song, M::Status, M::Progress, M::Lyrics, M::Time, M::System, M::Platform, M::Countdown}, song,
         true},
        {"between the middles", song, true, 200.0f, start, song, true},
        {"below the card after", song, true, 320.0f,
         {M::Header, M::Status, M::Progress, M::Song, M::Lyrics, M::Time, M::System, M::Platform, M::Countdown}, song,
         true},
        {"first module upwards", M::Header, true, 0.0f, start, M::Header, true},
        {"last module downwards", M::Countdown, true, 5000.0f, start, M::Countdown, true},
        {"button released", song, false, 0.0f, start, none, false},
        {"no pointer", song, true, std::nullopt, start, song, false},
        {"nothing dragged", none, true, 0.0f, start, none, false},
    };
    for (const Case& c : cases) {
        std::vector<Module> order = start;
        std::optional<Module> dragging = c.dragging;
        EXPECT_EQ(drag_modules(dragging, order, cards, c.down, c.pointer), c.more) << c.name;
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(dragging, c.dragging_after) << c.name;
    }
}

TEST_F(Router, DraggingAModuleByItsHandleReordersAndSaves) {
    start("modules");
    run(0.8);
    const DrawnText* song = text("Now playing", 14.5f);
    const DrawnText* status = text("Status messages", 14.5f);
    ASSERT_TRUE(song && status);
    const float song_top = song->pos.y - 2;      // the text block's top, 10 below the card's
    const float status_top = status->pos.y - 2;
    const ImVec2 handle(song->pos.x - 40 - 12 - 8 - 4, song_top + 20);  // left of the icon tile

    gui.move_mouse(handle);
    frame();
    gui.press(handle);
    frame();
    EXPECT_EQ(app->buffers().modules.dragging, std::nullopt);  // a press alone is no drag
    gui.move_mouse(ImVec2(handle.x, status_top + 5));  // above the Status card's middle
    frame();
    EXPECT_EQ(app->buffers().modules.dragging, Module::Song);
    const std::vector<Module> moved = {Module::Header, Module::Song,  Module::Status, Module::Progress, Module::Lyrics,
                                       Module::Time,   Module::System, Module::Platform, Module::Countdown};
    EXPECT_EQ(app->shared()->lock()->config.order, moved);
    frame();  // the Status card now lies below: nothing more moves
    EXPECT_EQ(app->shared()->lock()->config.order, moved);

    gui.release();
    frame();
    EXPECT_EQ(app->buffers().modules.dragging, std::nullopt);
    EXPECT_EQ(load_config(CookieProtection{}, settings_file()).order, moved);
}

TEST(SessionFigures, TextsAndTheEasedSentCount) {
    test::GuiHarness gui(ImVec2(400, 300), false);
    const Instant now = Instant{} + 100h;
    Shared shared;
    shared.sent_ok = 4;
    SessionFigures f;
    auto at = [&](double dt) { gui.bare_frame([&] { f = session_figures(shared, now); }, dt); };

    const std::pair<Duration, std::string> sessions[] = {
        {59min + 59s, "59m"}, {1h, "1h 0m"}, {26h, "26h 0m"}, {-5s, "0m"}};
    for (const auto& [age, text] : sessions) {
        shared.compose_state.session_start = now - age;
        at(0.01);
        EXPECT_EQ(f.session, text);
    }

    EXPECT_EQ(f.sent, 4u);  // shown at once the first time
    shared.sent_ok = 5;
    at(0.01);
    EXPECT_EQ(f.sent, 4u);
    at(0.1);
    EXPECT_EQ(f.sent, 4u);
    at(0.03);  // past the eased midpoint at about 0.124 s
    EXPECT_EQ(f.sent, 5u);

    EXPECT_EQ(f.last_send, "nothing yet");
    shared.last_sent_ok = now - 3500ms;
    at(0.01);
    EXPECT_EQ(f.last_send, "paused");
    shared.sending = true;
    at(0.01);
    EXPECT_EQ(f.last_send, "last 3s ago");
    shared.last_sent_ok = now + 1s;
    at(0.01);
    EXPECT_EQ(f.last_send, "last 0s ago");
}

}  // namespace
}  // namespace orvane
