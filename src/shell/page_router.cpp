/*
 * Draws the current page as a column of cards and applies what they asked for in the same frame.
 * The router sets the entrance offset and fade, then passes a column to one page function, which
 * adds its cards from top to bottom while the column handles spacing and each card's fade. Work
 * that depends on the finished cards, such as a module drag that needs their rectangles, follows
 * the last card. The functions at the end draw no cards: they compute the session figures, carry
 * out avatar requests, mark an eye height for sending and reorder modules.
 */
#include "shell/page_router.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/composer.h"
#include "engine/osc.h"
#include "engine/sender.h"
#include "base/text.h"
#include "pages/pending_cards.h"
#include "platform/open_url.h"
#include "shell/card_frames.h"
#include "shell/layout.h"
#include "shell/motion.h"
#include "shell/widgets.h"
#include "vrchat/saved_avatars.h"

namespace orvane {

namespace {

constexpr char32_t warning_icon = 0xE4E0;
constexpr char32_t check_icon = 0xE184;
constexpr const char* no_socket_text = "Could not open a network socket";

// Draws the cards of a page in order: `gap` between two, 24 after the last.
class CardColumn {
public:
    CardColumn(double start, const Theme& theme) : start_(start), theme_(theme) {}

    ImRect framed_card(unsigned slot, const std::function<void()>& body) {
        return add(slot, [&](float t) { card_frame(theme_, t, body); });
    }
    ImRect bare_card(unsigned slot, const std::function<void()>& body) {
        return add(slot, [&](float t) { card_body(t, body); });
    }
    // The space goes in front of a card, not behind it, because the column can't know whether
    // another card follows. With three cards of default gap this gives card, gap, card, gap, card,
    // and the third card's own gap is never drawn, since finish puts the page's end space there
    // instead.
    ImRect add(unsigned slot, const std::function<void(float)>& card, float gap = card_gap) {
        if (gap_) vertical_space(*gap_);
        const ImRect rect = fade_in(start_, slot, card);
        gap_ = gap;
        return rect;
    }
    // The last card left its own space after itself.
    void no_gap_after() { gap_ = 0.0f; }
    // A column without cards gets no end space. After no_gap_after the gap is zero but still set,
    // so the end space is added in that case.
    void finish() {
        if (gap_) vertical_space(page_end_space);
    }

private:
    double start_;
    const Theme& theme_;
    std::optional<float> gap_;  // before the next card; none before the first
};

void home_page(RouterInputs& in, CardColumn& cards) {
    const Theme& theme = in.ctx.theme;
    // The banner shares slot 0 with the card below it, so the slots of the following cards, and
    // with them their fade, are the same with and without the banner.
    if (in.shared.listening == ListenState::NotListening) {
        cards.bare_card(0, [&] { osc_warning_banner(in.ctx, in.shared.config.port); });
        cards.no_gap_after();
    }
    cards.bare_card(0, [&] {
        const std::string playing = in.view.media ? in.view.media->title + " \u2014 " + in.view.media->artist
                                                  : std::string("Nothing is playing");
        pending_card(theme, 0xE340, "Now playing", playing);
    });
    const SessionFigures figures = session_figures(in.shared, in.now);
    cards.bare_card(1, [&] {
        const float column = ImGui::GetContentRegionAvail().x / 4;
        const std::string texts[4] = {"Session " + figures.session, "Sent " + std::to_string(figures.sent),
                                      figures.last_send,
                                      "CPU " + std::to_string(static_cast<int>(std::round(in.stats.cpu_percent))) + "%"};
        // Remembered before the loop because each label moves the cursor. Every text is placed
        // from this point, so a long one can't push its neighbours: at 800 px of width they start
        // at 0, 200, 400 and 600.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        for (int i = 0; i < 4; ++i) {
            ImGui::SetCursorScreenPos(ImVec2(at.x + column * static_cast<float>(i), at.y));
            label(texts[i], 13, theme.text_dim);
        }
    });
    cards.framed_card(2, [&] { pending_card(theme, 0xE16E, "Your chatbox"); });
}

void lyrics_page(RouterInputs& in, CardColumn& cards) {
    const Theme& theme = in.ctx.theme;
    cards.framed_card(0, [&] {
        std::string line = "Play a song to see its lyrics";
        // A current lyric line wins over the song's title, and the hint stays when neither is
        // there.
        if (in.view.lyric) {
            line = in.view.lyric->current;
        } else if (in.view.media) {
            line = in.view.media->title;
        }
        pending_card(theme, 0xE75C, "Lyrics", line);
    });
    cards.framed_card(1, [&] { pending_card(theme, 0xE434, "Lyrics settings"); });
}

void modules_page(RouterInputs& in, CardColumn& cards) {
    const Theme& theme = in.ctx.theme;
    Config& config = in.shared.config;
    const std::vector<Module> order = config.order;  // a swap during the frame leaves the loop alone
    const std::vector<std::string> previews =
        module_preview_lines(order, config, in.shared.compose_state, in.compose, in.clock);
    std::vector<ImRect> rects;
    rects.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Module m = order[i];
        const auto value = static_cast<std::uint8_t>(m);
        // A default ComposeState is passed, so the card's on state doesn't depend on the running
        // chatbox state.
        const bool on = module_enabled(m, config, ComposeState{});
        // The animation key comes from the module's value and not from its position, so the lifted
        // look stays with the card when a swap moves it to another row.
        const float s = animate_bool(ImHashData(&value, 1, ImHashStr("module.drag")), in.dragging_module == value,
                                     0.15f);
        const std::string& preview = i < previews.size() ? previews[i] : std::string();
        rects.push_back(cards.add(
            static_cast<unsigned>(i),
            [&](float t) {
                module_card_frame(theme, t, s, on,
                                  [&] { module_card_pending(theme, m, on, preview, in.dragging_module); });
            },
            2.0f));
    }
    if (in.dragging_module == no_module) return;
    const ImGuiIO& io = ImGui::GetIO();
    const std::optional<float> pointer =
        ImGui::IsMousePosValid(&io.MousePos) ? std::optional<float>(io.MousePos.y) : std::nullopt;
    // The rectangles were measured in the order drawn in this frame. A swap goes into config.order
    // and shows from the next frame on, which is why another one is requested.
    if (drag_modules(in.dragging_module, config.order, rects, ImGui::IsMouseDown(ImGuiMouseButton_Left), pointer)) {
        request_repaint();
    }
}

void messages_page(RouterInputs& in, CardColumn& cards) {
    const Theme& theme = in.ctx.theme;
    cards.framed_card(0, [&] {
        pending_card(theme, 0xE16E, "Status messages", "Shown one at a time, rotated. AFK replaces them.");
    });
    cards.framed_card(2, [&] {
        pending_card(theme, 0xE6EE, "Text style", "Applies to the header and status messages");
    });
}

void avatars_page(RouterInputs& in, CardColumn& cards) {
    const Theme& theme = in.ctx.theme;
    AvatarPageActions actions;
    cards.framed_card(0, [&] { pending_card(theme, 0xE4D6, "Your avatars"); });
    cards.framed_card(1, [&] { pending_card(theme, 0xE3D6, "Add an avatar", "Paste an avatar ID (avtr_\u2026) and a name"); });
    cards.framed_card(2, [&] { pending_card(theme, 0xE220, "Seen in your world"); });
    carry_out_avatar_actions(actions, theme, in.shared, in.osc_out, in.toasts, in.ctx.now);
}

void avatar_size_page(RouterInputs& in, CardColumn& cards) {
    const Theme& theme = in.ctx.theme;
    SizePageState state = begin_size_page(in.osc_out.avatar_osc.get());
    cards.framed_card(0, [&] { pending_card(theme, 0xECFE, "Your size"); });
    cards.framed_card(1, [&] { pending_card(theme, 0xE6A2, "Presets", "One click to a size"); });
    cards.framed_card(2, [&] { pending_card(theme, 0xEB5A, "VRChat", "Sent over OSC to /avatar/eyeheight"); });
    finish_size_page(state, in.shared.config.avatar_live, in.osc_out);
}

void settings_page(RouterInputs& in, CardColumn& cards) {
    const Theme& theme = in.ctx.theme;
    cards.framed_card(0, [&] {
        pending_card(theme, 0xEB5A, "Connection", "VRChat listens on 127.0.0.1:9000 by default");
    });
    cards.framed_card(1, [&] {
        // Until the account card is built, the keyring's state stands in its subtitle while it matters.
        const bool ready = in.shared.keyring == KeyringState::Ready;
        pending_card(theme, 0xE4C4, "VRChat account",
                     ready ? "Sign in to open the avatar each player in your world wears"
                           : keyring_state_text(in.shared.keyring));
    });
    cards.framed_card(2, [&] {
        pending_card(theme, 0xE30C, "Public avatar search", "Help build the index the website searches");
    });
    cards.framed_card(3, [&] { pending_card(theme, 0xE6C8, "Accent colour"); });
    cards.framed_card(4, [&] { pending_card(theme, 0xE2CE, "About"); });
}

}  // namespace

void page_router(RouterInputs& in) {
    // The page slides up 26 px while it fades in.
    std::optional<OpacityScope> entrance;
    float e = 1.0f;
    // A value that is not finite shows the page at full opacity and without an offset.
    if (std::isfinite(in.e)) {
        e = std::clamp(in.e, 0.0f, 1.0f);
        // The scope fades the vertices in its destructor, when this function ends. It therefore
        // has to exist before the first card and stay alive past the last.
        entrance.emplace(e);
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // The offset is rounded to 1/32 px. At e = 0.5 it is 13 px, and at e = 0.9 the 2.6 px become
    // 83/32 = 2.59375.
    window->DC.CursorPos.y += std::round((1 - e) * 26 * 32) / 32;

    CardColumn cards(in.ctx.page_since, in.ctx.theme);
    switch (in.page) {
        case Page::Home: home_page(in, cards); break;
        case Page::Lyrics: lyrics_page(in, cards); break;
        case Page::Modules: modules_page(in, cards); break;
        case Page::Messages: messages_page(in, cards); break;
        case Page::Avatars: avatars_page(in, cards); break;
        case Page::AvatarSize: avatar_size_page(in, cards); break;
        case Page::Settings: settings_page(in, cards); break;
    }
    cards.finish();
}

SessionFigures session_figures(const Shared& shared, Instant now) {
    SessionFigures f;
    f.session = format_duration(whole_seconds_between(shared.compose_state.session_start, now));
    const float eased = std::round(tween(ImHashStr("router.sent_ok"), static_cast<float>(shared.sent_ok), 0.6f));
    // Written as a negation so that NaN gives 0 as well.
    if (!(eased > 0.0f)) {
        // The range tests come before the cast, because converting a float that doesn't fit the
        // integer is undefined. The largest 64-bit value rounds up to 2^64 as a float, so the next
        // test with >= catches the first value that is too large.
        f.sent = 0;
    } else if (eased >= static_cast<float>(std::numeric_limits<std::uint64_t>::max())) {
        f.sent = std::numeric_limits<std::uint64_t>::max();
    } else {
        f.sent = static_cast<std::uint64_t>(eased);
    }
    // The order of the tests decides the text: before the first successful send it is "nothing
    // yet" even while sending is off, and "paused" needs an earlier send.
    if (!shared.last_sent_ok) {
        f.last_send = "nothing yet";
    } else if (!shared.sending) {
        f.last_send = "paused";
    } else {
        f.last_send = "last " + std::to_string(whole_seconds_between(*shared.last_sent_ok, now)) + "s ago";
    }
    return f;
}

void carry_out_avatar_actions(const AvatarPageActions& actions, const Theme& theme, Shared& shared, OscOut& osc_out,
                              std::vector<Toast>& toasts, double now) {
    if (actions.open_url) open_url(*actions.open_url);
    if (actions.remove_id) remove_saved_avatar(shared.config.avatars, *actions.remove_id);
    // Opening and removing are done by now, so a failure to wear the avatar doesn't hold them
    // back.
    if (!actions.wear) return;
    const auto& [id, name] = *actions.wear;
    const std::string shown = is_blank(name) ? short_avatar_id(id) : name;
    if (!osc_out.socket) {
        push_toast(toasts, now, warning_icon, no_socket_text, theme.red);
        return;
    }
    const auto datagram = encode_osc("/avatar/change", {OscArg::str(id)});
    const Status sent = osc_out.socket->send_to(send_target(shared.config.ip, shared.config.port), datagram);
    if (!sent) {
        push_toast(toasts, now, warning_icon, no_socket_text, theme.red);
    } else if (shared.listening != ListenState::NotListening) {
        push_toast(toasts, now, check_icon, "Now wearing " + shown, theme.green);
    } else {
        push_toast(toasts, now, warning_icon, "Sent, but VRChat isn't listening. Turn on OSC.", theme.amber);
    }
}

SizePageState begin_size_page(AvatarOscRecord* avatar_osc) {
    SizePageState state;
    if (avatar_osc) {
        // Works on a copy of the record, so no later report can change the values while the page
        // is drawn.
        const AvatarOsc copy = avatar_osc->snapshot();
        if (copy.first_eye_height) state.normal_height = *copy.first_eye_height;
    }
    return state;
}

void finish_size_page(const SizePageState& state, bool avatar_live, OscOut& osc_out) {
    // Only marks the height as pending; no datagram is sent in this function.
    if (state.changed && avatar_live) osc_out.eye_height_pending = true;
}

bool drag_modules(std::uint8_t& dragging_module, std::vector<Module>& order, const std::vector<ImRect>& cards,
                  bool button_down, std::optional<float> pointer_y) {
    if (dragging_module == no_module) return false;
    // Releasing the button ends the drag before any position is looked at, so the modules stay in
    // the order the last frame with the button down gave them.
    if (!button_down) {
        dragging_module = no_module;
        return false;
    }
    // Without a pointer position the drag stays active but nothing moves and no frame is asked
    // for.
    if (!pointer_y) return false;
    const auto it = std::find(order.begin(), order.end(), static_cast<Module>(dragging_module));
    if (it != order.end()) {
        const auto j = static_cast<std::size_t>(it - order.begin());
        // Example: if the card above spans 100 to 160, its middle is 130, and a pointer at 125
        // moves the dragged module up one place. If the card below spans 240 to 300, the pointer
        // has to pass 270 to move it down.
        auto middle = [&](std::size_t k) { return (cards[k].Min.y + cards[k].Max.y) / 2; };
        // The rectangles describe the old order once a swap is made, so one call does at most one
        // swap and a fast drag catches up over several frames. The size tests cover an order that
        // is longer than the list of rectangles.
        if (j > 0 && j - 1 < cards.size() && *pointer_y < middle(j - 1)) {
            std::swap(order[j], order[j - 1]);
        } else if (j + 1 < order.size() && j + 1 < cards.size() && *pointer_y > middle(j + 1)) {
            std::swap(order[j], order[j + 1]);
        }
    }
    // True even without a swap, so frames keep coming while the button is held over a known
    // position.
    return true;
}

}  // namespace orvane
