#pragma once
// A page's whole input without the App. PageRecords owns a copy of every record a PageView points
// at and builds the view of one frame from them; make it after the GUI harness (the glow texture
// belongs to the harness's context). PageScene adds its own harness, the page's settings and actions
// and the cards under test, so that a test sets what it needs, draws the cards and reads the actions.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/config.h"
#include "base/shared.h"
#include "pages/card_column.h"
#include "shell/frame_records.h"
#include "shell/page_frame.h"
#include "shell/painters.h"
#include "shell/palette.h"
#include "support/gui/gui_harness.h"

namespace orvane::test {

struct PageRecords {
    Theme theme = make_theme(accent_color(Accent::Blue));
    std::unique_ptr<UserTexture> glow = make_glow_texture();
    Shared shared;
    ManualClock clock;
    PlaybackView playback;
    ComposeInputs compose;
    std::string composed;
    SysStats stats;
    AvatarCatalog catalog;
    AvatarOsc avatar;
    ShareStatus share;
    AuthStatus auth;
    std::map<std::string, std::string> player_avatars;

    Page page = Page::Home;
    double page_since = -10.0;  // the page opened long ago: every fade has finished
    double preview_changed_at = -10.0;
    bool has_socket = false;
    bool window_focused = true;

    // The frame's context at GUI time `now`.
    UiCtx ctx(double now) const { return UiCtx{*glow, now, page_since, theme}; }
    // The view of these records in one frame; `frame_ctx` has to outlive it.
    PageView view(const UiCtx& frame_ctx) const {
        return PageView{.ctx = frame_ctx,
                        .page = page,
                        .shared = shared,
                        .now = clock.now(),
                        .clock = clock,
                        .playback = playback,
                        .compose = compose,
                        .composed = composed,
                        .preview_changed_at = preview_changed_at,
                        .stats = stats,
                        .catalog = catalog,
                        .avatar = avatar,
                        .share = share,
                        .auth = auth,
                        .has_socket = has_socket,
                        .window_focused = window_focused,
                        .player_avatars = player_avatars};
    }
};

// Holds the harness ahead of the records, so the glow texture is made in its context and goes first.
struct OwnHarness {
    explicit OwnHarness(ImVec2 display) : gui(display) {}
    GuiHarness gui;
};

struct PageScene : OwnHarness, PageRecords {
    explicit PageScene(ImVec2 display = ImVec2(900, 2000)) : OwnHarness(display) {}

    // The page's settings and what its cards asked for (gathered until the test clears them).
    Config config;
    PageActions actions;

    // The cards under test, as the router draws them on `page`.
    using Cards = std::function<void(const PageView&, CardColumn&)>;
    Cards cards;

    // The cards of one frame, inside a harness frame.
    void draw() {
        const UiCtx c = ctx(gui.now());
        const PageView v = view(c);
        CardColumn column(page_since, theme);
        cards(v, column);
        column.finish();
    }
    std::function<void()> body() {
        return [this] { draw(); };
    }
    void frame(double dt = 1.0 / 60) { gui.frame(body(), dt); }
    // Frames until `seconds` have passed.
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) frame();
    }
    // Hover, press and release at `pos` over three frames.
    void click(ImVec2 pos) { gui.click(pos, body()); }

    // The first text drawn with exactly these words (and this size, when given).
    const DrawnText* text(const std::string& words, float size = 0) const {
        for (const DrawnText& t : gui.texts()) {
            if (t.text == words && (size == 0 || t.size == size)) return &t;
        }
        return nullptr;
    }
    // The first text drawn that ends with `words` (buttons and pills draw their icon before the label).
    const DrawnText* ending(const std::string& words) const {
        for (const DrawnText& t : gui.texts()) {
            if (t.text.ends_with(words)) return &t;
        }
        return nullptr;
    }
};

}  // namespace orvane::test
