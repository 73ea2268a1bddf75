/*
 * Sends the window's OSC messages over UDP. Each send first asks window_send_target for the
 * address and gives up if there is none yet. Avatar changes go out at once, while the eye height
 * waits behind a pending flag until a flush finds the pace allows it.
 */
#include "engine/window_osc.h"

#include <algorithm>

#include "engine/osc.h"
#include "engine/sender.h"
#include "engine/test_message.h"
#include "base/text.h"

namespace orvane {

WindowOsc::WindowOsc(std::unique_ptr<UdpSocket> socket, std::shared_ptr<AvatarOscRecord> avatar_osc)
    : socket_(std::move(socket)), avatar_osc_(std::move(avatar_osc)) {}

Result<sockaddr_in> window_send_target(const Shared& shared) {
    const std::string target = send_target(shared.config.ip, shared.config.port);
    if (auto direct = resolve_ipv4_without_dns(target)) return std::move(*direct);
    // The looked-up address counts only while its target text equals the current settings; after
    // an edit the old result no longer matches.
    if (shared.address_lookup && shared.address_lookup->target == target) return address_of(*shared.address_lookup);
    return make_error("still looking up \"" + std::string(trim_view(shared.config.ip)) + "\"");
}

AvatarOsc WindowOsc::avatar_snapshot() const { return avatar_osc_ ? avatar_osc_->snapshot() : AvatarOsc{}; }

Status WindowOsc::wear_avatar(const Shared& shared, const std::string& id) {
    if (!socket_) return make_error("no socket");
    const auto target = window_send_target(shared);
    if (!target) return make_error(target.error());
    return socket_->send_to(*target, encode_osc("/avatar/change", {OscArg::str(id)}));
}

void WindowOsc::flush_eye_height(const Shared& shared, Instant now) {
    if (!eye_height_pending_) return;
    // Returning here leaves the height pending. A later flush reads the settings afresh, so
    // several quick changes end in one message with the newest value.
    if (eye_height_sent_at_ && now - *eye_height_sent_at_ < eye_height_pace) return;
    const auto target = window_send_target(shared);
    if (socket_ && target) {
        const float h = std::clamp(shared.config.avatar_height, eye_height_min, eye_height_max);
        (void)socket_->send_to(*target, encode_osc("/avatar/eyeheight", {OscArg::float32(h)}));
    }
    // Cleared even when no target was known or the send failed: a height is not retried.
    eye_height_pending_ = false;
    eye_height_sent_at_ = now;
}

Status WindowOsc::send_test_message(const Shared& shared) const {
    const auto target = window_send_target(shared);
    if (!target) return make_error(target.error());
    return orvane::send_test_message(*target, shared.config.notify_sound);
}

}  // namespace orvane
