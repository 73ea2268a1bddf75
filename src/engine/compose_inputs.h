#pragma once
// What the composer reads besides the settings: the quick message while it is held, the track, the
// lyric line and the system figures. The sender and the window's preview build it the same way, so
// the preview shows exactly what would be sent.
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/shared.h"
#include "platform/media_snapshot.h"
#include "sources/lyrics_state.h"
#include "sources/sys_stats.h"

namespace orvane {

// The composer's per-call inputs; each one optional.
struct ComposeInputs {
    std::optional<std::string> quick;
    std::optional<MediaSnapshot> media;
    std::optional<CurrentLyricLine> lyric;
    std::optional<SysStats> stats;
};

// Whether the posted quick message is still within its hold time at `now`.
bool quick_message_held(const Shared& shared, Instant now);

ComposeInputs make_compose_inputs(const Shared& shared, std::optional<MediaSnapshot> media,
                                  std::optional<CurrentLyricLine> lyric, std::optional<SysStats> stats, Instant now);

}  // namespace orvane
