#include "engine/test_message.h"

#include <gtest/gtest.h>

#include "engine/osc.h"
#include "platform/udp_socket.h"

namespace orvane {
namespace {

TEST(TestMessage, SendsTheTextWithTheSoundFlag) {
    auto peer = UdpSocket::bind("127.0.0.1:0");
    ASSERT_TRUE(peer);
    for (bool notify : {false, true}) {
        const auto target = resolve_ipv4_without_dns("127.0.0.1:" + std::to_string(peer->local_port()));
        ASSERT_TRUE(target && *target);
        ASSERT_TRUE(send_test_message(**target, notify));
        std::uint8_t buffer[512];
        auto got = peer->receive(buffer, false);
        ASSERT_TRUE(got) << got.error();
        const auto expected = encode_osc("/chatbox/input", {OscArg::str("Orvane Chatbox test \u2713"),
                                                            OscArg::boolean(true), OscArg::boolean(notify)});
        EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + *got), expected);
    }
}

}  // namespace
}  // namespace orvane
