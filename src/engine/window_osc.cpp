#include "engine/window_osc.h"

#include <algorithm>

#include "engine/osc.h"
#include "engine/sender.h"
#include "engine/test_message.h"

namespace orvane {

WindowOsc::WindowOsc(std::unique_ptr<UdpSocket> socket, std::shared_ptr<AvatarOscRecord> avatar_osc)
    : socket_(std::move(socket)), avatar_osc_(std::move(avatar_osc)) {}

AvatarOsc WindowOsc::avatar_snapshot() const { return avatar_osc_ ? avatar_osc_->snapshot() : AvatarOsc{}; }

Status WindowOsc::wear_avatar(const Config& config, const std::string& id) {
    if (!socket_) return make_error("no socket");
    const auto datagram = encode_osc("/avatar/change", {OscArg::str(id)});
    return socket_->send_to(send_target(config.ip, config.port), datagram);
}

void WindowOsc::flush_eye_height(const Config& config, Instant now) {
    if (!eye_height_pending_) return;
    if (eye_height_sent_at_ && now - *eye_height_sent_at_ < eye_height_pace) return;
    if (socket_) {
        const float h = std::clamp(config.avatar_height, eye_height_min, eye_height_max);
        const auto datagram = encode_osc("/avatar/eyeheight", {OscArg::float32(h)});
        (void)socket_->send_to(send_target(config.ip, config.port), datagram);
    }
    eye_height_pending_ = false;
    eye_height_sent_at_ = now;
}

Status WindowOsc::send_test_message(const Config& config) const { return orvane::send_test_message(config); }

}  // namespace orvane
