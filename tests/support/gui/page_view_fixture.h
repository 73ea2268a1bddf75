#pragma once
// A page's whole input without the App: owned copies of every record a PageView points at, so a
// test can set what it needs, draw one page's cards through the harness and read the actions.
#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "pages/card_column.h"
#include "shell/page_frame.h"
#include "shell/painters.h"
#include "support/gui/gui_harness.h"

namespace orvane::test {

struct PageViewFixture {
    GuiHarness gui{ImVec2(1000, 1400)};
    std::unique_ptr<UserTexture> glow = make_glow_texture();
    Theme theme = make_theme(accent_color(Accent::Blue));
    Config config;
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
    PageBuffers buffers;
    PageActions actions;  // gathered over the frames since the test last cleared it

    // One frame of `page` (a page function bound to this fixture's records) with settled cards.
    void frame(const std::function<void(const PageView&, Config&, PageActions&, CardColumn&)>& page,
               double dt = 1.0 / 60.0) {
        gui.frame(
            [&] {
                const UiCtx ctx{*glow, gui.now(), -10.0, theme};
                const PageView view{.ctx = ctx,
                                    .page = Page::Home,
                                    .shared = shared,
                                    .now = clock.now(),
                                    .clock = clock,
                                    .playback = playback,
                                    .compose = compose,
                                    .composed = composed,
                                    .preview_changed_at = -10.0,
                                    .stats = stats,
                                    .catalog = catalog,
                                    .avatar = avatar,
                                    .share = share,
                                    .auth = auth,
                                    .has_socket = true};
                CardColumn cards(-10.0, theme);
                page(view, config, actions, cards);
                cards.finish();
            },
            dt);
    }
    // Hovers, presses and releases at `pos` over three frames; the actions are those of these frames.
    void click(ImVec2 pos, const std::function<void(const PageView&, Config&, PageActions&, CardColumn&)>& page) {
        actions = PageActions{};
        gui.move_mouse(pos);
        frame(page);
        gui.press(pos);
        frame(page);
        gui.release();
        frame(page);
    }
};

}  // namespace orvane::test
