// The page router: card frames and their fade, the card column's spacing, the Avatars page's
// requests, the module drag, the size page's state and the Home page's figures.
#include "shell/page_router.h"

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

// ImGui keeps colour and alpha apart in its packed colours, so fading a fill means swapping its
// alpha byte and leaving the other three alone.
ImU32 with_alpha(ImU32 colour, int alpha) {
    return (colour & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
}

TEST(CardFrame, OpacityStepEasesTheFadeValue) {
    // The values fit an ease-out, 1 - (1 - t)^3: at t = 0.5 that is 1 - 0.125 = 0.875. Values
    // outside 0 to 1 are clamped, and NaN counts as fully shown, so a broken time cannot hide a
    // card.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.5f, 0.875f}, {1.0f, 1.0f},  {-3.0f, 0.0f},
                                             {7.0f, 1.0f}, {NAN, 1.0f},    {INFINITY, 1.0f}};
    for (const auto& [t, k] : cases) EXPECT_FLOAT_EQ(card_opacity(t), k) << t;
}

TEST(CardFrame, StandardFrameAroundItsBodyAndFadedAsAWhole) {
    test::GuiHarness gui(ImVec2(800, 600), false);
    ImRect frame;
    ImVec2 body_at;
    float body_width = 0;
    auto draw = [&](float t) {
        gui.frame([&] {
            ImGui::SetCursorScreenPos(ImVec2(50, 50));
            frame = card_frame(theme, t, [&] {
                body_at = ImGui::GetCursorScreenPos();
                body_width = ImGui::GetContentRegionAvail().x;
                ImGui::Dummy(ImVec2(100, 40));
            });
        });
    };
    draw(1.0f);
    const float right = 800 - ImGui::GetStyle().WindowPadding.x;
    EXPECT_EQ(frame.Min, ImVec2(50, 50));
    // With the 40 high body and 18 of padding above and below, the card is 76 high and ends at y =
    // 126. Its width comes from the window, not from the body's 100.
    EXPECT_EQ(frame.Max, ImVec2(right, 50 + 18 + 40 + 18));
    EXPECT_EQ(body_at, ImVec2(68, 68));
    EXPECT_EQ(body_width, right - 18 - 68);
    const ImRect fill = gui.bounds_of_colour(to_imgui(theme.card));
    // Anti-aliasing keeps the solid part of the fill within half a point of the edge.
    EXPECT_NEAR(fill.Min.x, frame.Min.x, 0.5f);
    EXPECT_NEAR(fill.Min.y, frame.Min.y, 0.5f);
    EXPECT_NEAR(fill.Max.x, frame.Max.x, 0.5f);
    EXPECT_NEAR(fill.Max.y, frame.Max.y, 0.5f);
    EXPECT_GT(gui.count_vertices(to_imgui(theme.line)), 0);
    // The shadow reaches below the frame: offset 10, blurred over 28.
    float lowest = 0;
    for (ImDrawList* list : gui.draw_data()->CmdLists) {
        for (const ImDrawVert& v : list->VtxBuffer) lowest = std::max(lowest, v.pos.y);
    }
    // The frame ends at 126, so a shadow that was only shifted by 10 would stop at 136; anything
    // lower comes from the blur.
    EXPECT_GT(lowest, frame.Max.y + 10);

    draw(0.5f);  // opacity 0.875: the fill's alpha 210 becomes 184
    EXPECT_EQ(gui.count_vertices(to_imgui(theme.card)), 0);
    EXPECT_GT(gui.count_vertices(with_alpha(to_imgui(theme.card), 184)), 0);
}

TEST(CardFrame, ModuleFrameLiftsWithTheDragAmount) {
    // The drag amount blends between two looks. The shadow's alpha runs from 60 to 140, so it is
    // 100 at 0.5, and its blur from 18 to 40 gives 29. The flag chooses the border at rest, accent
    // or plain line, and that border is where the blend starts.
    const FrameStyle rest = module_card_style(theme, 0.0f, true);
    EXPECT_EQ(rest.fill, theme.card);
    EXPECT_EQ(rest.border, at_alpha(theme.accent_color, 45));
    EXPECT_EQ(rest.border_width, 1.0f);
    EXPECT_EQ(rest.radius, 14.0f);
    EXPECT_EQ(rest.margin_left, 6.0f);
    EXPECT_EQ(rest.margin_right, 14.0f);
    EXPECT_EQ(rest.margin_top, 10.0f);
    EXPECT_EQ(rest.margin_bottom, 10.0f);
    EXPECT_EQ(rest.shadow, at_alpha(black, 60));
    EXPECT_EQ(rest.shadow_offset, ImVec2(0, 6));
    EXPECT_EQ(rest.shadow_blur, 18.0f);
    EXPECT_EQ(module_card_style(theme, 0.0f, false).border, theme.line);

    const FrameStyle half = module_card_style(theme, 0.5f, false);
    EXPECT_EQ(half.fill, mix(theme.card, theme.surface_hi, 0.5f));
    EXPECT_EQ(half.border, mix(theme.line, at_alpha(theme.accent_color, 200), 0.5f));
    EXPECT_EQ(half.border_width, 1.5f);
    EXPECT_EQ(half.shadow, at_alpha(black, 100));
    EXPECT_EQ(half.shadow_offset, ImVec2(0, 11));
    EXPECT_EQ(half.shadow_blur, 29.0f);

    const FrameStyle lifted = module_card_style(theme, 1.0f, true);
    EXPECT_EQ(lifted.fill, theme.surface_hi);
    EXPECT_EQ(lifted.border, at_alpha(theme.accent_color, 200));
    EXPECT_EQ(lifted.shadow, at_alpha(black, 140));
    EXPECT_EQ(lifted.shadow_blur, 40.0f);
}

class Router : public AppFixture {};

TEST_F(Router, CardsStack14ApartWith24AfterTheLast) {
    start("settings");
    // Pages slide in when opened, so positions are read after the movement has ended.
    run(0.8);
    const DrawnText* a = text("Connection", 15);
    const DrawnText* b = text("VRChat account", 15);
    const DrawnText* c = text("Public avatar search", 15);
    ASSERT_TRUE(a && b && c);
    // Each card: 18 + a 36 high header + 18, then 14 to the next.
    EXPECT_EQ(b->pos.y - a->pos.y, 86.0f);
    EXPECT_EQ(c->pos.y - b->pos.y, 86.0f);
    const ImGuiWindow* scroll = nullptr;
    // ImGui builds a child window's name from its parent's name, its own and an id, so the scroll
    // area is found by a part of the name.
    for (ImGuiWindow* w : GImGui->Windows) {
        if (std::string_view(w->Name).find("/mainSettings") != std::string_view::npos) scroll = w;
    }
    ASSERT_NE(scroll, nullptr);
    // Five header-only cards of 72 make 360, the four gaps between them 56, and the 24 at the end
    // brings the total to 440. The last card has no 14 gap after it.
    EXPECT_EQ(scroll->ContentSize.y, 5 * 72 + 4 * 14 + 24);
}

// Vertices of this colour in the central area (the preview column's cards have the same fill).
int central_vertices(ImU32 colour) {
    // The colour has to match in full, alpha included, so a card that is still fading in is not
    // counted. The x limits cut off whatever lies on either side of the central area.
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
    // This frame takes the shortcut and changes the page; Home itself is not drawn until the next
    // one.
    frame();
    ASSERT_EQ(app->page(), Page::Home);
    frame();  // Home's first frame: 26 lower, and the framed card has not begun to show
    const DrawnText* chatbox = text("Your chatbox", 15);
    ASSERT_NE(chatbox, nullptr);
    const float first_y = chatbox->pos.y;
    EXPECT_EQ(central_vertices(to_imgui(app->theme().card)), 0);
    run(0.6);
    EXPECT_NEAR(first_y - gui.drawn("Your chatbox", 15).pos.y, 26.0f, 1.5f);
    EXPECT_GT(central_vertices(to_imgui(app->theme().card)), 0);
}

// Everything a wear request can come to.
TEST(AvatarActions, WearSendsTheAvatarAndSaysHowItWent) {
    auto peer = UdpSocket::bind("127.0.0.1:0");
    ASSERT_TRUE(peer);
    struct Case {
        std::string id, name, ip;
        ListenState listening;
        bool socket;
        std::string toast;
        Rgba colour;
        char32_t icon;
        bool sent;
    };
    const std::string here = "127.0.0.1";
    // A blank name falls back to avtr_ and the start of the id, so xyz is shown as avtr_xyz. The
    // Owl case fails at the host, whose name has an empty label between two dots, and the Bat case
    // fails because there is no socket; both give the same red toast and send nothing.
    const Case cases[] = {
        {"avtr_1", "Fox", here, ListenState::Listening, true, "Now wearing Fox", theme.green, 0xE184, true},
        {"avtr_12345678-abcd", " \u3000", here, ListenState::CannotCheck, true, "Now wearing avtr_12345678",
         theme.green, 0xE184, true},
        {"xyz", "", here, ListenState::Listening, true, "Now wearing avtr_xyz", theme.green, 0xE184, true},
        {"avtr_2", "Cat", here, ListenState::NotListening, true, "Sent, but VRChat isn't listening. Turn on OSC.",
         theme.amber, 0xE4E0, true},
        {"avtr_3", "Owl", "no..such.host", ListenState::Listening, true, "Could not open a network socket",
         theme.red, 0xE4E0, false},
        {"avtr_4", "Bat", here, ListenState::Listening, false, "Could not open a network socket", theme.red, 0xE4E0,
         false},
    };
    for (const Case& c : cases) {
        Shared shared;
        shared.config.ip = c.ip;
        shared.config.port = peer->local_port();
        shared.listening = c.listening;
        OscOut out;
        if (c.socket) out.socket = std::make_unique<UdpSocket>(std::move(*UdpSocket::bind("0.0.0.0:0")));
        std::vector<Toast> toasts;
        AvatarPageActions actions;
        actions.wear = {c.id, c.name};
        carry_out_avatar_actions(actions, theme, shared, out, toasts, 12.5);
        ASSERT_EQ(toasts.size(), 1u) << c.toast;
        EXPECT_EQ(toasts[0].text, c.toast);
        EXPECT_EQ(toasts[0].colour, c.colour) << c.toast;
        EXPECT_EQ(toasts[0].icon, c.icon);
        EXPECT_EQ(toasts[0].created, 12.5);
        const auto got = test::drain_messages(*peer);
        if (c.sent) {
            ASSERT_EQ(got.size(), 1u) << c.toast;
            EXPECT_EQ(got[0], (OscMessage{"/avatar/change", std::string(c.id)}));
        } else {
            EXPECT_TRUE(got.empty()) << c.toast;
        }
    }
}

TEST(AvatarActions, RemoveDropsTheAvatarFromTheSettings) {
    Shared shared;
    shared.config.avatars = {{"avtr_a", "A"}, {"avtr_b", "B"}, {"avtr_a", "A2"}};
    OscOut out;
    std::vector<Toast> toasts;
    AvatarPageActions actions;
    // Removal goes by id alone, so both entries with avtr_a go, whatever their names.
    actions.remove_id = "avtr_a";
    carry_out_avatar_actions(actions, theme, shared, out, toasts, 0);
    EXPECT_EQ(shared.config.avatars, (std::vector<SavedAvatar>{{"avtr_b", "B"}}));
    EXPECT_TRUE(toasts.empty());
}

TEST(AvatarActions, OpenHandsTheAddressToTheBrowser) {
    test::TempDir dir;
    const auto script = dir / "bin" / "xdg-open";
    // Writing to .part and renaming it afterwards means that the awaited file appears with its
    // whole content, so the test cannot read half an address.
    test::write_file(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"$ORVANE_FAKE_OPEN_OUT.part\"\n"
                             "mv \"$ORVANE_FAKE_OPEN_OUT.part\" \"$ORVANE_FAKE_OPEN_OUT\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string path = (dir / "bin").string() + ":" + std::getenv("PATH");
    test::ScopedEnv path_env("PATH", path.c_str());
    const std::string out_file = (dir / "opened").string();
    test::ScopedEnv out_env("ORVANE_FAKE_OPEN_OUT", out_file.c_str());

    Shared shared;
    OscOut out;
    std::vector<Toast> toasts;
    AvatarPageActions actions;
    actions.open_url = "https://vrchat.com/home/user/usr_1?a=1&b=2";
    carry_out_avatar_actions(actions, theme, shared, out, toasts, 0);
    // The opener runs as a separate process; the loop gives it up to about 5 seconds, in steps of
    // 10 ms.
    for (int i = 0; i < 500 && !std::filesystem::exists(out_file); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(test::read_file(out_file), "https://vrchat.com/home/user/usr_1?a=1&b=2");
}

TEST(ModuleDrag, OneSwapPerFrameTowardThePointer) {
    const std::vector<Module> start = {all_modules.begin(), all_modules.end()};
    std::vector<ImRect> cards;
    // Song starts at index 2 with its middle at 254, Status before it at 192 and Progress after it
    // at 316. A pointer at 150 is above 192 and moves Song up one place, 320 is below 316 and
    // moves it down one, and 200 lies between and moves nothing.
    for (int i = 0; i < 9; ++i) cards.emplace_back(0, 100 + 62.0f * i, 500, 160 + 62.0f * i);  // middles 130 + 62 i
    const auto song = static_cast<std::uint8_t>(Module::Song);
    struct Case {
        const char* name;
        std::uint8_t dragging;
        bool down;
        std::optional<float> pointer;
        std::vector<Module> order;
        std::uint8_t dragging_after;
        // True while a drag with a known pointer goes on, even if nothing moved in this call. It
        // is false once the button is up, without a pointer or when nothing is dragged.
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
        {"first module upwards", 0, true, 0.0f, start, 0, true},
        {"last module downwards", static_cast<std::uint8_t>(M::Countdown), true, 5000.0f, start,
         static_cast<std::uint8_t>(M::Countdown), true},
        {"button released", song, false, 0.0f, start, no_module, false},
        {"no pointer", song, true, std::nullopt, start, song, false},
        {"not in the order", 200, true, 0.0f, start, 200, true},
        {"nothing dragged", no_module, true, 0.0f, start, no_module, false},
    };
    for (const Case& c : cases) {
        std::vector<Module> order = start;
        std::uint8_t dragging = c.dragging;
        // drag_modules changes dragging and order in place, so each case works on its own copies.
        // Losing the pointer leaves dragging as it was, while releasing the button sets it to
        // no_module.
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
    EXPECT_EQ(app->dragging_module(), no_module);  // a press alone is no drag
    gui.move_mouse(ImVec2(handle.x, status_top + 5));  // above the Status card's middle
    frame();
    EXPECT_EQ(app->dragging_module(), static_cast<std::uint8_t>(Module::Song));
    const std::vector<Module> moved = {Module::Header, Module::Song,  Module::Status, Module::Progress, Module::Lyrics,
                                       Module::Time,   Module::System, Module::Platform, Module::Countdown};
    EXPECT_EQ(app->shared()->lock()->config.order, moved);
    // The pointer stays where it is for a second frame, as a swap that undid itself would make the
    // two cards jump back and forth.
    frame();  // the Status card now lies below: nothing more moves
    EXPECT_EQ(app->shared()->lock()->config.order, moved);

    gui.release();
    frame();
    EXPECT_EQ(app->dragging_module(), no_module);
    // The order is read back from the settings file, so this checks the save and not just the copy
    // in memory.
    EXPECT_EQ(load_config(CookieProtection{}, settings_file()).order, moved);
}

TEST(SizePage, NormalHeightAndWhenTheChangeIsSent) {
    // Without a record, or before its first report, the normal height falls back to 1.6.
    EXPECT_EQ(begin_size_page(nullptr).normal_height, 1.6f);
    AvatarOscRecord record;
    record.lock()->eye_height = 0.9f;
    EXPECT_EQ(begin_size_page(&record).normal_height, 1.6f);  // only the first report counts
    record.lock()->first_eye_height = 1.2f;
    const SizePageState state = begin_size_page(&record);
    EXPECT_EQ(state.normal_height, 1.2f);
    EXPECT_FALSE(state.changed);

    struct Case {
        bool changed, live, pending;
    };
    // The height is queued only for a change made with live on; a change alone or live alone
    // leaves eye_height_pending false.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        OscOut out;
        finish_size_page(SizePageState{1.6f, c.changed}, c.live, out);
        EXPECT_EQ(out.eye_height_pending, c.pending) << c.changed << c.live;
    }
}

TEST(SessionFigures, TextsAndTheEasedSentCount) {
    test::GuiHarness gui(ImVec2(400, 300), false);
    const Instant now = Instant{} + 100h;
    Shared shared;
    shared.sent_ok = 4;
    SessionFigures f;
    // The sent count eases with GUI time, so each reading needs a frame; dt sets how far that time
    // moves.
    auto at = [&](double dt) { gui.bare_frame([&] { f = session_figures(shared, now); }, dt); };

    // Minutes are cut, not rounded, so 59 min 59 s is 59m. Hours run on past a day, and a start in
    // the future counts as 0m.
    const std::pair<Duration, std::string> sessions[] = {
        {59min + 59s, "59m"}, {1h, "1h 0m"}, {26h, "26h 0m"}, {-5s, "0m"}};
    for (const auto& [age, text] : sessions) {
        shared.compose_state.session_start = now - age;
        at(0.01);
        EXPECT_EQ(f.session, text);
    }

    EXPECT_EQ(f.sent, 4u);  // shown at once the first time
    shared.sent_ok = 5;
    // This frame sees the new count. The shown number is the rounded eased value, so 0.1 s later
    // it still reads 4, and 0.13 s later it has passed 4.5 and reads 5.
    at(0.01);
    EXPECT_EQ(f.sent, 4u);
    at(0.1);
    EXPECT_EQ(f.sent, 4u);
    at(0.03);  // past the eased midpoint at about 0.124 s
    EXPECT_EQ(f.sent, 5u);

    // Having sent nothing takes precedence over being paused: sending is still off here, yet the
    // text is not "paused".
    EXPECT_EQ(f.last_send, "nothing yet");
    shared.last_sent_ok = now - 3500ms;
    at(0.01);
    EXPECT_EQ(f.last_send, "paused");
    shared.sending = true;
    at(0.01);
    EXPECT_EQ(f.last_send, "last 3s ago");
    // A send time ahead of now gives 0s, not a negative age; the 3.5 s above was cut to 3.
    shared.last_sent_ok = now + 1s;
    at(0.01);
    EXPECT_EQ(f.last_send, "last 0s ago");
}

}  // namespace
}  // namespace orvane
