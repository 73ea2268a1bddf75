#pragma once
// Everything the window itself sends to VRChat goes through one WindowOsc: wearing an avatar, the
// eye height (paced), and the Connection card's test message.
#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/config.h"
#include "base/shared.h"
#include "base/result.h"
#include "engine/avatar_osc.h"
#include "platform/udp_socket.h"

namespace orvane {

// The eye height sent to VRChat is kept within 1 cm and 100 m, and sent at most every 100 ms.
inline constexpr float eye_height_min = 0.01f;
inline constexpr float eye_height_max = 100.0f;
inline constexpr Duration eye_height_pace = std::chrono::milliseconds(100);

// Where the window's datagrams go: the address itself when it is a number or "localhost", else what
// the sender last looked up for it. The window never waits on DNS.
Result<sockaddr_in> window_send_target(const Shared& shared);

class WindowOsc {
public:
    WindowOsc() = default;
    // `socket` is the window's own socket (none when it could not be bound); `avatar_osc` is what the
    // OSC listener heard from VRChat.
    WindowOsc(std::unique_ptr<UdpSocket> socket, std::shared_ptr<AvatarOscRecord> avatar_osc);

    bool has_socket() const { return socket_ != nullptr; }
    // The listener's record; none before start-up set it.
    const std::shared_ptr<AvatarOscRecord>& avatar_osc() const { return avatar_osc_; }
    // A copy of what VRChat reported; defaults when there is no listener.
    AvatarOsc avatar_snapshot() const;

    // "/avatar/change" with the id. Fails without a socket or when the send fails.
    Status wear_avatar(const Shared& shared, const std::string& id);

    // The height in the settings goes out with the next flush that the pace allows.
    void queue_eye_height() { eye_height_pending_ = true; }
    bool eye_height_pending() const { return eye_height_pending_; }
    std::optional<Instant> eye_height_sent_at() const { return eye_height_sent_at_; }
    // Sends a queued height (clamped to 0.01..100) unless the last one went out under 100 ms ago.
    // Without a socket the height is dropped as if sent.
    void flush_eye_height(const Shared& shared, Instant now);

    // The test text from a socket of its own, so a broken window socket cannot hide a working link.
    Status send_test_message(const Shared& shared) const;

    // Drops the window's socket, as when it could not be bound.
    void drop_socket() { socket_.reset(); }

private:
    std::unique_ptr<UdpSocket> socket_;
    std::shared_ptr<AvatarOscRecord> avatar_osc_;
    std::optional<Instant> eye_height_sent_at_;
    bool eye_height_pending_ = false;
};

}  // namespace orvane
