#pragma once
// The Connection card's test: one chatbox message from a socket of its own.
#include "base/config.h"
#include "base/result.h"

namespace orvane {

inline constexpr const char* test_message_text = "Orvane Chatbox test \u2713";

// Binds a fresh socket to 0.0.0.0:0, sends the test text as "/chatbox/input" to the trimmed `ip`
// and `port` with the `notify_sound` flag, and closes the socket. The error of the bind or the send.
Status send_test_message(const Config& config);

}  // namespace orvane
