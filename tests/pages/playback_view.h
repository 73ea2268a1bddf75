#pragma once
// The page records for the playback cards: a track that plays from a given position on the manual
// clock, its lyrics status, and a card drawn with the frame's GUI time. Make it after the GUI harness
// (the glow texture belongs to the harness's context).
#include <string>
#include <utility>

#include <imgui.h>

#include "base/shared.h"
#include "support/gui/page_scene.h"

namespace orvane::test {

struct PlaybackFixture : PageRecords {
    PlaybackFixture() { shared = make_shared_state(Config{}, Instant{}); }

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
        const UiCtx c = ctx(ImGui::GetTime());
        card(view(c));
    }
};

}  // namespace orvane::test
