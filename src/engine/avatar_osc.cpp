#include "engine/avatar_osc.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/thread.h"
#include "platform/udp_socket.h"

namespace orvane {

namespace {

void set_eye_height(AvatarOsc& avatar, float metres, Instant now) {
    avatar.eye_height = metres;
    // The first height is the avatar's normal size for the whole run: a report that is no usable
    // height (zero, negative, not a number) from whatever sent it does not get to set it.
    if (!avatar.first_eye_height && std::isfinite(metres) && metres > 0.0f) avatar.first_eye_height = metres;
    avatar.eye_height_at = now;
}

std::uint8_t scaling_value(const OscValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i != 0 ? 1 : 0;
    if (const auto* f = std::get_if<float>(&value)) return *f != 0.0f ? 1 : 0;
    if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    return 2;
}

// The body of "osc-listen": receives datagrams for as long as the program runs and records their messages.
void osc_listener_loop(std::shared_ptr<AvatarOscRecord> record, UdpSocket socket, const Clock& clock) {
    std::vector<std::uint8_t> buffer(osc_listen_buffer);
    std::vector<OscMessage> messages;
    for (;;) {
        auto received = socket.receive(buffer);
        if (!received) continue;  // among them a datagram longer than the buffer
        messages.clear();
        decode_osc(std::span<const std::uint8_t>(buffer.data(), *received), messages);
        if (messages.empty()) continue;
        // One lock per datagram: a bundle's messages land together, later ones overriding earlier.
        auto avatar = record->lock();
        const Instant now = clock.now();
        for (const OscMessage& m : messages) apply_avatar_message(*avatar, m, now);
    }
}

}  // namespace

void apply_avatar_message(AvatarOsc& avatar, const OscMessage& message, Instant now) {
    const std::string& a = message.address;
    if (a == "/avatar/change") {
        if (const auto* id = std::get_if<std::string>(&message.value)) avatar.avatar_id = *id;
    } else if (a == "/avatar/eyeheight" || a == "/avatar/parameters/EyeHeightAsMeters") {
        if (const auto metres = osc_number(message.value)) set_eye_height(avatar, *metres, now);
    } else if (a == "/avatar/eyeheightmin") {
        avatar.eye_height_min = osc_number(message.value);
    } else if (a == "/avatar/eyeheightmax") {
        avatar.eye_height_max = osc_number(message.value);
    } else if (a == "/avatar/eyeheightscalingallowed") {
        avatar.scaling_allowed = scaling_value(message.value);
    }
}

Result<std::shared_ptr<AvatarOscRecord>> spawn_osc_listener(std::uint16_t port, const Clock& clock) {
    auto record = std::make_shared<AvatarOscRecord>();
    // Bound here rather than in the thread, so `listener_bound` is settled when this returns.
    auto socket = UdpSocket::bind("127.0.0.1:" + std::to_string(port));
    if (!socket) return record;  // the port is taken: nothing is ever recorded
    record->lock()->listener_bound = true;
    auto started = spawn_named_thread(
        "osc-listen", [record, sock = std::make_shared<UdpSocket>(std::move(*socket)), &clock]() mutable {
            osc_listener_loop(record, std::move(*sock), clock);
        });
    if (!started) return make_error(started.error());
    return record;
}

}  // namespace orvane
