#pragma once
// How the window talks to its pages. Each frame a page gets a read-only view of copied snapshots,
// the live settings to edit in place, its own edit buffers, and an actions record. Anything with an
// effect beyond the settings (a datagram, a sign-in, a web page, a media command, a toast, another
// page) is written into the actions and carried out by the frame update after the cards, in one
// place, so that drawing a page never touches a socket, a session or a worker.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/config.h"
#include "base/shared.h"
#include "engine/avatar_osc.h"
#include "engine/compose_inputs.h"
#include "shell/frame_records.h"
#include "shell/page.h"
#include "shell/palette.h"
#include "shell/ui_ctx.h"
#include "sources/media_watcher.h"
#include "sources/sys_stats.h"
#include "vrchat/avatar_catalog.h"
#include "vrchat/avatar_share.h"
#include "vrchat/vrc_session.h"

namespace orvane {

// What the pages read in one frame. Every field is a copy or a view of one made for this frame.
struct PageView {
    const UiCtx& ctx;
    Page page = Page::Home;
    // The sender's runtime fields (listening, sending, counts, the quick message, AFK). Settings
    // are read and edited through the Config& each page receives instead.
    const Shared& shared;
    Instant now{};  // monotonic
    const Clock& clock;
    const PlaybackView& playback;
    const ComposeInputs& compose;  // exactly what the sender would compose from
    const std::string& composed;   // the chatbox text as it would be sent now
    double preview_changed_at = -10.0;
    const SysStats& stats;
    const AvatarCatalog& catalog;
    const AvatarOsc& avatar;  // what VRChat reported over OSC
    const ShareStatus& share;
    const AuthStatus& auth;
    bool has_socket = false;  // the window's own OSC socket
    // Whether the window has the keyboard focus. ImGui keeps an edit active after the window lost it
    // (a user who Alt-Tabs to VRChat), so what depends on the user's typing checks this as well.
    bool window_focused = false;

    // Avatars page
    // The players' current avatars as the lookups found them (fresh answers only), by user id.
    std::map<std::string, std::string> player_avatars = {};
};

// Edit buffers of the pages, kept by the frame update between frames and never saved.
struct AvatarsBuffers {
    std::string search, add_id, add_name;
};
struct LoginBuffers {
    std::string name, password, code;  // the password is wiped once handed to a sign-in
};
struct ModulesBuffers {
    std::optional<Module> dragging;  // the module whose card is being dragged by its handle

    // Modules and Messages pages
    struct Card {
        bool open = false;
        std::optional<float> body_height;  // the options body as last measured
    };
    std::array<Card, all_modules.size()> cards{};  // by module value, so a card's state follows its module
};
struct PreviewBuffers {
    std::string quick_text;
    // Preview column
    bool afk = false;  // the AFK switch, mirrored from afk_since each frame
};
// Modules and Messages pages
struct MessagesBuffers {
    std::vector<std::uint32_t> row_ids;  // one per message, so a row keeps its id when one above goes
    std::uint32_t next_id = 1;
};

struct PageBuffers {
    AvatarsBuffers avatars;
    LoginBuffers login;
    ModulesBuffers modules;
    PreviewBuffers preview;

    // Modules and Messages pages
    MessagesBuffers messages;
};

struct ToastRequest {
    char32_t icon = 0;
    std::string text;
    Rgba colour;
};

struct WearRequest {
    std::string id, name;
};

struct SignInRequest {
    std::string name, password;  // the password is wiped after the sign-in took it
};

// What the cards asked for in one frame. Carried out after the cards, in the order of the fields.
struct PageActions {
    std::optional<Page> go_to;
    std::optional<std::string> open_url;
    std::optional<std::string> remove_avatar;  // by id
    std::optional<WearRequest> wear;
    bool eye_height_changed = false;  // sent when live changes are on
    bool send_eye_height = false;     // sent whatever the live switch says
    std::optional<MediaCommand> media_command;
    bool retry_lyrics = false;
    bool send_test_message = false;
    std::optional<SignInRequest> sign_in;
    std::optional<std::string> submit_code;
    bool sign_out = false;
    std::optional<std::string> post_quick_message;  // see post_quick_message
    bool clear_quick_message = false;
    std::optional<bool> set_afk;
    std::optional<bool> typing;  // the user is typing a quick message
    std::vector<ToastRequest> toasts;

    // Avatars page
    std::vector<std::string> look_up_avatars;  // user ids whose current avatar to ask VRChat for
};

// The pages, as the frame update calls them: the current page's cards in the central area, with
// the page's entrance value 0..1, and the preview column.
struct PageTable {
    std::function<void(const PageView&, float entrance, Config&, PageBuffers&, PageActions&)> central;
    std::function<void(const PageView&, Config&, PageBuffers&, PageActions&)> preview_column;
};

}  // namespace orvane
