#pragma once
// Carrying out what the pages asked for in a frame, after the cards: the one place where the window
// sends OSC, opens web pages, signs in and out, commands the player, changes the runtime fields of
// the shared record and pushes the pages' toasts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/guarded.h"
#include "base/shared.h"
#include "engine/window_osc.h"
#include "shell/page_frame.h"
#include "shell/toasts.h"
#include "sources/lyrics_state.h"

namespace orvane {

// Where the actions take effect.
struct PageEffects {
    Shared& shared;
    WindowOsc& osc;
    std::vector<Toast>& toasts;
    const Theme& theme;
    double gui_now = 0.0;
    Instant now{};  // monotonic
    Page& page;
    const std::optional<Sender<MediaCommand>>* media_commands = nullptr;
    Guarded<LyricsState>* lyrics = nullptr;
    VrcSession* session = nullptr;
};

// Trims `text` and holds it as the quick message from now; the sender sends at once and the typing
// indicator goes off.
void post_quick_message(Shared& shared, std::string_view text, Instant now);

// Carries the actions out in the order of their fields. The sign-in's password is wiped afterwards.
void carry_out_page_actions(PageActions& actions, const PageEffects& fx);

// Zeroes the text's bytes and empties it (a password once it was handed on).
void wipe_secret(std::string& secret);

}  // namespace orvane
