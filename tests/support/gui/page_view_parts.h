#pragma once
// Everything a page's view refers to, made plainly in a test: default settings records, a manual
// clock, and the frame's colours. Pages draw into the no-GPU harness with a Config of the test's own.
#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/config.h"
#include "base/shared.h"
#include "pages/card_column.h"
#include "shell/frame_records.h"
#include "shell/motion.h"
#include "shell/page_frame.h"
#include "shell/painters.h"
#include "shell/palette.h"
#include "support/gui/gui_harness.h"

namespace orvane::test {

struct PageViewParts {
    GuiHarness gui{ImVec2(900, 2000)};
    std::unique_ptr<UserTexture> glow = make_glow_texture();
    Theme theme = make_theme(accent_color(Accent::Blue));
    UiCtx ctx{*glow, 0.0, -10.0, theme};  // the page opened long ago: every fade has finished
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

    PageView view() {
        ctx.now = gui_now();
        return PageView{ctx,  page,  shared, clock.now(), clock, playback, compose, composed, -10.0,
                        stats, catalog, avatar, share,       auth,  false};
    }

    // The page's settings and what its cards asked for.
    Config config;
    PageActions actions;

    // The cards under test, as the router draws them on `page`.
    using Cards = std::function<void(const PageView&, CardColumn&)>;
    Page page = Page::Home;
    Cards cards;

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

    std::function<void()> body() {
        return [this] {
            const PageView v = view();
            CardColumn column(ctx.page_since, theme);
            cards(v, column);
            column.finish();
        };
    }
};

}  // namespace orvane::test
