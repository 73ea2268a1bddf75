#include "engine/test_message.h"

#include "engine/osc.h"
#include "engine/sender.h"
#include "platform/udp_socket.h"

namespace orvane {

Status send_test_message(const Config& config) {
    auto socket = UdpSocket::bind("0.0.0.0:0");
    if (!socket) return make_error(socket.error());
    return send_chatbox_input(*socket, send_target(config.ip, config.port), test_message_text, config.notify_sound);
}

}  // namespace orvane
