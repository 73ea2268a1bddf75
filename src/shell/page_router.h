#pragma once
// The body of the central area: the current page's cards, top to bottom, each faded in by its slot
// and framed, and what the cards asked for in the frame (open a page, wear or remove an avatar, send
// the eye height, reorder the modules by dragging).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/channel.h"
#include "base/clock.h"
#include "base/guarded.h"
#include "engine/module_lines.h"
#include "base/shared.h"
#include "shell/frame_records.h"
#include "shell/page.h"
#include "shell/toasts.h"
#include "shell/ui_ctx.h"
#include "sources/lyrics_state.h"
#include "platform/media_snapshot.h"
#include "sources/sys_stats.h"
#include "vrchat/avatar_catalog.h"
#include "vrchat/avatar_share.h"
#include "vrchat/vrc_session.h"

namespace orvane {

// What the Avatars page's cards ask for in one frame; carried out after the cards.
struct AvatarPageActions {
    std::optional<std::string> open_url;
    std::optional<std::pair<std::string, std::string>> wear;  // id, name
    std::optional<std::string> remove_id;
};

// Built before the Avatar size cards and read after them.
struct SizePageState {
    float normal_height = 1.6f;  // metres: the first eye height VRChat reported, else 1.6
    bool changed = false;        // the user changed the height in this frame
};

// The Home page's session figures.
struct SessionFigures {
    std::string session;    // "12m", "1h 0m"
    std::uint64_t sent = 0; // sends that reached VRChat, counting up smoothly
    std::string last_send;  // "nothing yet", "paused", "last 3s ago"
};

struct RouterInputs {
    float e = 1.0f;  // the page's entrance, 0..1
    Page page = Page::Home;
    const UiCtx& ctx;
    Shared& shared;
    const PlaybackView& view;
    const ComposeInputs& compose;
    const SysStats& stats;
    const AvatarCatalog& catalog;
    const std::optional<Sender<MediaCommand>>& media_commands;
    const std::shared_ptr<Guarded<LyricsState>>& lyrics;
    OscOut& osc_out;
    std::uint8_t& dragging_module;
    Page& page_var;
    AvatarInputs& avatar_inputs;
    LoginInputs& login_inputs;
    const std::shared_ptr<VrcSession>& session;
    const std::shared_ptr<ShareStatusRecord>& share;
    std::vector<Toast>& toasts;
    Instant now;  // monotonic
    const Clock& clock;
};

void page_router(RouterInputs& in);

// The session figures at `now`. The sent figure is eased over 0.6 s under a fixed key.
SessionFigures session_figures(const Shared& shared, Instant now);

// Carries out the Avatars page's requests in order: open the page, remove, wear.
void carry_out_avatar_actions(const AvatarPageActions& actions, const Theme& theme, Shared& shared, OscOut& osc_out,
                              std::vector<Toast>& toasts, double now);

// The size page's state from the avatar record (its lock taken briefly), and what follows the cards:
// a changed height is sent when live updates are on.
SizePageState begin_size_page(AvatarOscRecord* avatar_osc);
void finish_size_page(const SizePageState& state, bool avatar_live, OscOut& osc_out);

// One frame of a module drag, after the cards: `cards` are the cards' rectangles in drawing order.
// Releases the drag when the button is up; otherwise swaps the dragged module with its neighbour once
// the pointer passes that card's middle (one place per frame). Gives whether another frame is wanted.
bool drag_modules(std::uint8_t& dragging_module, std::vector<Module>& order, const std::vector<ImRect>& cards,
                  bool button_down, std::optional<float> pointer_y);

}  // namespace orvane
