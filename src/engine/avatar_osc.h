#pragma once
// What VRChat reports about the local avatar over OSC, and the listener thread "osc-listen" that
// records it.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/clock.h"
#include "base/guarded.h"
#include "engine/osc.h"

namespace orvane {

struct AvatarOsc {
    std::optional<std::string> avatar_id;
    std::optional<float> eye_height;        // metres
    std::optional<float> first_eye_height;  // the first eye height of the run, never replaced
    std::optional<float> eye_height_min;
    std::optional<float> eye_height_max;
    std::optional<Instant> eye_height_at;
    bool listener_bound = false;
    std::uint8_t scaling_allowed = 2;  // 0 no, 1 yes, 2 not reported
};

using AvatarOscRecord = Guarded<AvatarOsc>;

// VRChat's OSC output port on this machine.
inline constexpr std::uint16_t osc_listen_port = 9001;
// The receive buffer; a longer datagram is dropped.
inline constexpr std::size_t osc_listen_buffer = 8192;

// Applies one received message; addresses other than the avatar's are ignored.
void apply_avatar_message(AvatarOsc& avatar, const OscMessage& message, Instant now);

// Binds 127.0.0.1:`port` and starts the detached thread "osc-listen", which records every datagram's
// messages in the returned record. A port that cannot be bound leaves `listener_bound` false and starts
// no thread; the error is only that the thread could not be created.
Result<std::shared_ptr<AvatarOscRecord>> spawn_osc_listener(std::uint16_t port = osc_listen_port,
                                                            const Clock& clock = real_clock());

}  // namespace orvane
