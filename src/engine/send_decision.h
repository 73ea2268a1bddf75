#pragma once
// When the chatbox sender sends: the interval (never below 1.5 s), a posted or cleared quick message
// (after 1.0 s), or a new lyric line (after 1.5 s). Pure, so the pacing is tested without waiting.
#include <cstddef>
#include <optional>

namespace orvane {

inline constexpr float min_send_interval_secs = 1.5f;
inline constexpr float send_now_after_secs = 1.0f;
inline constexpr float lyric_change_after_secs = 1.5f;

struct SendDecisionInputs {
    std::optional<float> since_last_send;  // seconds; none before the first send
    float interval_secs = 2.0f;            // the setting as stored
    bool send_now = false;
    bool lyric_changed = false;
};

// max(interval_secs, 1.5), where a value that is not a number counts as 1.5.
float effective_interval(float interval_secs);

// The line changed when its presence differs or both are present with different indexes; the text
// is not compared.
bool lyric_line_changed(std::optional<std::size_t> at_last_send, std::optional<std::size_t> now);

bool send_due(const SendDecisionInputs& in);

}  // namespace orvane
