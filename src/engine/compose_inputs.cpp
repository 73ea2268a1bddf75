/*
 * Gathers one moment's inputs for the composer, leaving out a quick message whose hold has run
 * out.
 */
#include "engine/compose_inputs.h"

#include <utility>

namespace orvane {

bool quick_message_held(const Shared& shared, Instant now) {
    if (!shared.quick_message) return false;
    // The end is exclusive: with quick_hold_secs at 5, a message is held at 4.9 seconds and not at
    // 5.0.
    return seconds_between(shared.quick_message_at, now) < static_cast<double>(shared.config.quick_hold_secs);
}

ComposeInputs make_compose_inputs(const Shared& shared, std::optional<MediaSnapshot> media,
                                  std::optional<CurrentLyricLine> lyric, std::optional<SysStats> stats, Instant now) {
    ComposeInputs inputs;
    if (quick_message_held(shared, now)) inputs.quick = shared.quick_message;
    inputs.media = std::move(media);
    inputs.lyric = std::move(lyric);
    inputs.stats = std::move(stats);
    return inputs;
}

}  // namespace orvane
