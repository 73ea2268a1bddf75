#pragma once
// The Connection card's test: one chatbox message from a socket of its own.
#include <netinet/in.h>

#include "base/result.h"

namespace orvane {

inline constexpr const char* test_message_text = "Orvane Chatbox test \u2713";

// Binds a fresh socket to 0.0.0.0:0, sends the test text as "/chatbox/input" to `target` with the
// notification-sound flag, and closes the socket. The error of the bind or the send.
Status send_test_message(const sockaddr_in& target, bool notify_sound);

}  // namespace orvane
