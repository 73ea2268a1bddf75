/*
 * Decides from the elapsed time, the interval setting and two flags whether a chatbox send is due.
 */
#include "engine/send_decision.h"

#include <cmath>

namespace orvane {

float effective_interval(float interval_secs) {
    // NaN needs its own test: it compares false with everything, so it would pass through and the
    // interval condition could never hold.
    if (std::isnan(interval_secs) || interval_secs < min_send_interval_secs) return min_send_interval_secs;
    return interval_secs;
}

bool lyric_line_changed(std::optional<std::size_t> at_last_send, std::optional<std::size_t> now) {
    return at_last_send != now;
}

bool send_due(const SendDecisionInputs& in) {
    if (!in.since_last_send) return true;  // never sent: every condition on the elapsed time holds
    const float e = *in.since_last_send;
    return e >= effective_interval(in.interval_secs) || (in.send_now && e >= send_now_after_secs) ||
           (in.lyric_changed && e >= lyric_change_after_secs);
}

}  // namespace orvane
