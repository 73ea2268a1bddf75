#pragma once
// A page view for the playback cards, built in the test: a manual clock, a track that plays from a
// given position, its lyrics status, and the frame's GUI time. Make it after the GUI harness (the
// glow texture belongs to the harness's context).
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "base/shared.h"
#include "shell/page_frame.h"
#include "shell/painters.h"

namespace orvane::test {

struct PlaybackFixture {
    Theme theme = make_theme(accent_color(Accent::Blue));
    std::unique_ptr<UserTexture> glow = make_glow_texture();
    ManualClock clock;
    Shared shared = make_shared_state(Config{}, Instant{});
    PlaybackView playback;
    ComposeInputs compose;
    std::string composed;
    SysStats stats;
    AvatarCatalog catalog;
    AvatarOsc avatar;
    ShareStatus share;
    AuthStatus auth;

    // A track at `position` (playing on from now), `duration` long.
    MediaSnapshot& play(std::string title, Duration position, Duration duration, bool playing = true) {
        MediaSnapshot m;
        m.title = std::move(title);
        m.artist = "Band";
        m.album = "Album";
        m.track_key = make_track_key(m.title, m.artist);
        m.position = position;
        m.duration = duration;
        m.updated_at = clock.now();
        m.playing = playing;
        playback.media = m;
        return *playback.media;
    }

    // Draws `card` with a view made for this frame (GUI time now, the page's cards faded in).
    template <typename Card>
    void draw(const Card& card) {
        UiCtx ctx{*glow, ImGui::GetTime(), -10.0, theme};
        const PageView view{ctx,          Page::Home, shared, clock.now(), clock, playback, compose,
                            composed,     -10.0,      stats,  catalog,     avatar, share,  auth,
                            false};
        card(view);
    }
};

}  // namespace orvane::test
