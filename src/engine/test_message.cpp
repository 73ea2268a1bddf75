/*
 * Sends the fixed chatbox test text from a short-lived socket, which closes when the call returns,
 * even after a failed send.
 */
#include "engine/test_message.h"

#include "engine/osc.h"
#include "platform/udp_socket.h"

namespace orvane {

Status send_test_message(const sockaddr_in& target, bool notify_sound) {
    auto socket = UdpSocket::bind("0.0.0.0:0");
    if (!socket) return make_error(socket.error());
    return send_chatbox_input(*socket, target, test_message_text, notify_sound);
}

}  // namespace orvane
