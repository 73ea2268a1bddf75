/*
 * Builds the Home page from top to bottom out of cards, and works out the session figures that the
 * stat row shows. The figures are taken before the row is drawn and passed in, so the drawing code
 * does no counting of its own.
 */
#include "pages/home_page.h"

#include <cmath>
#include <limits>

#include "engine/module_lines.h"
#include "pages/now_playing_card.h"
#include "pages/home_summaries.h"
#include "pages/pending_cards.h"
#include "shell/icons.h"
#include "shell/layout.h"
#include "shell/motion.h"
#include "shell/widgets.h"

namespace orvane {

SessionFigures session_figures(const Shared& shared, Instant now) {
    SessionFigures f;
    f.session = format_duration(whole_seconds_between(shared.compose_state.session_start, now));
    const float eased = std::round(tween(ImHashStr("router.sent_ok"), static_cast<float>(shared.sent_ok), 0.6f));
    // The negated test also catches NaN, which must not reach the integer cast.
    if (!(eased > 0.0f)) {
        f.sent = 0;
    } else if (eased >= static_cast<float>(std::numeric_limits<std::uint64_t>::max())) {
        // As a float the maximum rounds up to 2^64, which no longer fits, so equality has to land
        // here too.
        f.sent = std::numeric_limits<std::uint64_t>::max();
    } else {
        f.sent = static_cast<std::uint64_t>(eased);
    }
    if (!shared.last_sent_ok) {
        f.last_send = "nothing yet";
    } else if (!shared.sending) {
        f.last_send = "paused";
    } else {
        f.last_send = "last " + std::to_string(whole_seconds_between(*shared.last_sent_ok, now)) + "s ago";
    }
    return f;
}

void home_page(const PageView& view, Config& config, PageActions& actions, CardColumn& cards) {
    if (view.shared.listening == ListenState::NotListening) {
        // Shares slot 0 with the playing card, so both fade in together.
        cards.bare_card(0, [&] { osc_warning_banner(view.ctx, config.port); });
        cards.no_gap_after();
    }
    cards.bare_card(0, [&] { now_playing_card(view, config.show_lyrics, actions); });
    const SessionFigures figures = session_figures(view.shared, view.now);
    cards.bare_card(1, [&] { session_stats(view, figures); });
    cards.framed_card(2, [&] { chatbox_summary_card(view, config, actions); });
}

}  // namespace orvane
