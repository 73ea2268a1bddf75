/*
 * Sends the chat test message over a real loopback UDP socket and compares the received bytes with
 * a packet encoded here. A second test checks that an unusable host is reported and named.
 */
#include "engine/test_message.h"

#include <gtest/gtest.h>

#include "engine/osc.h"
#include "platform/udp_socket.h"

namespace orvane {
namespace {

TEST(TestMessage, SendsTheTextWithTheSoundFlagToTheTrimmedAddress) {
    // Port 0 lets the system choose a free port, which local_port() then reports to the config.
    auto peer = UdpSocket::bind("127.0.0.1:0");
    ASSERT_TRUE(peer);
    for (bool notify : {false, true}) {
        Config config;
        // A no-break space, a space and a tab surround the address, so trimming ASCII blanks alone
        // would fail.
        config.ip = "\u00A0 127.0.0.1\t";
        config.port = peer->local_port();
        config.notify_sound = notify;
        ASSERT_TRUE(send_test_message(config));
        std::uint8_t buffer[512];
        auto got = peer->receive(buffer, false);
        ASSERT_TRUE(got) << got.error();
        const auto expected = encode_osc("/chatbox/input", {OscArg::str("Orvane Chatbox test \u2713"),
                                                            OscArg::boolean(true), OscArg::boolean(notify)});
        EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + *got), expected);
    }
}

TEST(TestMessage, AnAddressThatDoesNotResolveIsTheError) {
    Config config;
    config.ip = "no..such.host";  // not a host name: refused before any lookup
    const Status sent = send_test_message(config);
    ASSERT_FALSE(sent);
    EXPECT_NE(sent.error().find("no..such.host"), std::string::npos) << sent.error();
}

}  // namespace
}  // namespace orvane
