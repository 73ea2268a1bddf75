/*
 * Applies what the pages recorded during a frame, once the cards are drawn. The requests are
 * tested one after another, so several can take effect in one call, and a later one can overwrite
 * what an earlier one set in the shared record. Requests for the player, the lyrics or the account
 * do nothing while that part is absent. Wearing an avatar and sending the test message report
 * their outcome as a toast.
 */
#include "shell/page_actions.h"

#include <sodium.h>

#include "base/text.h"
#include "platform/open_url.h"
#include "shell/icons.h"
#include "vrchat/saved_avatars.h"

namespace orvane {

namespace {

constexpr const char* no_socket_text = "Could not open a network socket";

void wear(const WearRequest& request, const PageEffects& fx) {
    const std::string shown = is_blank(request.name) ? short_avatar_id(request.id) : request.name;
    const Status sent = fx.osc.wear_avatar(fx.shared, request.id);
    if (!sent) {
        push_toast(fx.toasts, fx.gui_now, icon::warning, no_socket_text, fx.theme.red);
    } else if (fx.shared.listening != ListenState::NotListening) {
        push_toast(fx.toasts, fx.gui_now, icon::check_circle, "Now wearing " + shown, fx.theme.green);
    } else {
        push_toast(fx.toasts, fx.gui_now, icon::warning, "Sent, but VRChat isn't listening. Turn on OSC.",
                   fx.theme.amber);
    }
}

}  // namespace

void wipe_secret(std::string& secret) {
    // Must run before clear, which sets the size to zero and would leave nothing to count the
    // bytes by. Unlike a plain memset, sodium_memzero is not dropped by the optimiser.
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

void post_quick_message(Shared& shared, std::string_view text, Instant now) {
    shared.quick_message = std::string(trim(text));
    shared.quick_message_at = now;
    shared.send_now = true;
    shared.typing = false;
}

void carry_out_page_actions(PageActions& actions, const PageEffects& fx) {
    Shared& shared = fx.shared;
    if (actions.go_to) fx.page = *actions.go_to;
    if (actions.open_url) open_url(*actions.open_url);
    if (actions.remove_avatar) remove_saved_avatar(shared.config.avatars, *actions.remove_avatar);
    if (actions.wear) wear(*actions.wear, fx);
    // A changed height and an explicit send in the same frame queue one request, not two.
    if ((actions.eye_height_changed && shared.config.avatar_live) || actions.send_eye_height) {
        fx.osc.queue_eye_height();
    }
    if (actions.media_command && fx.media_commands && *fx.media_commands) {
        (*fx.media_commands)->send(*actions.media_command);
    }
    if (actions.retry_lyrics && fx.lyrics) fx.lyrics->lock()->retry = true;
    if (actions.send_test_message) {
        const Status sent = fx.osc.send_test_message(shared);
        if (!sent) {
            push_toast(fx.toasts, fx.gui_now, icon::warning, "Failed: " + sent.error(), fx.theme.red);
        } else if (shared.listening == ListenState::NotListening) {
            push_toast(fx.toasts, fx.gui_now, icon::warning, "Sent, but VRChat isn't listening", fx.theme.amber);
        } else {
            push_toast(fx.toasts, fx.gui_now, icon::check_circle, "Test message sent", fx.theme.green);
        }
    }
    if (actions.sign_in) {
        if (fx.session) fx.session->sign_in(actions.sign_in->name, std::move(actions.sign_in->password));
        // Outside the session test, so the password is also wiped when there is no session to take
        // it.
        wipe_secret(actions.sign_in->password);
    }
    if (actions.submit_code && fx.session) fx.session->submit_code(*actions.submit_code);
    if (actions.sign_out && fx.session) fx.session->sign_out();
    // Has to come before the quick message: posting one sets typing to false, and a true from the
    // same frame would otherwise switch the indicator on again.
    if (actions.typing) shared.typing = *actions.typing;
    if (actions.post_quick_message) post_quick_message(shared, *actions.post_quick_message, fx.now);
    if (actions.clear_quick_message) {
        shared.quick_message.reset();
        shared.send_now = true;
    }
    // No value leaves AFK as it is. True starts the AFK time from now, even if it was already
    // running, and false ends it.
    if (actions.set_afk) {
        if (*actions.set_afk) {
            shared.compose_state.afk_since = fx.now;
        } else {
            shared.compose_state.afk_since.reset();
        }
    }
    for (ToastRequest& t : actions.toasts) push_toast(fx.toasts, fx.gui_now, t.icon, std::move(t.text), t.colour);

    if (fx.session) {
        for (const std::string& user_id : actions.look_up_avatars) fx.session->request_current_avatar(user_id);
    }
}

}  // namespace orvane
