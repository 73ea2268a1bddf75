/*
 * Runs the "host:port" resolvers and the UDP socket wrapper against the machine's own loopback
 * network. Two table tests turn target strings into IPv4 addresses, one with the full resolver and
 * one with the variant that hands back nothing when a name would need DNS. The other tests bind
 * real sockets, mainly on port 0 so that the system picks a free one, and read the number back
 * with local_port() to build the next target. Failures come back as results with an error text,
 * which the tests match in part.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "platform/udp_socket.h"
#include "support/child_process.h"

using namespace orvane;

TEST(UdpSocket, ResolvesHostAndPortForIPv4Only) {
    struct Case {
        std::string target;
        std::string address;  // empty: an error
        int port;
    };
    // Ports are tried on both sides of the 16-bit limit: 65535 is taken, 65536 is an error. Port 0
    // has to resolve too, because binding to it asks the system for a free port.
    const std::vector<Case> cases = {
        {"127.0.0.1:9000", "127.0.0.1", 9000},
        {"localhost:9001", "127.0.0.1", 9001},
        {"0.0.0.0:0", "0.0.0.0", 0},
        {"127.0.0.1:65535", "127.0.0.1", 65535},
        {"::1:9000", "", 0},  // an IPv6 address cannot be reached from an IPv4 socket
        {"[::1]:9000", "", 0},
        {"127.0.0.1", "", 0},
        {"127.0.0.1:", "", 0},
        {"127.0.0.1:65536", "", 0},
        {"127.0.0.1:90x", "", 0},
        {"127.0.0.1:-1", "", 0},
    };
    for (const auto& c : cases) {
        const auto addr = resolve_ipv4(c.target);
        if (c.address.empty()) {
            EXPECT_FALSE(addr.ok()) << c.target;
            continue;
        }
        ASSERT_TRUE(addr.ok()) << c.target << ": " << addr.error();
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text);
        EXPECT_EQ(text, c.address) << c.target;
        // The port is stored in network byte order. Without ntohs, 9000 (0x2328) would read as
        // 10275 (0x2823) on a little-endian machine.
        EXPECT_EQ(ntohs(addr->sin_port), c.port) << c.target;
    }
}

TEST(UdpSocket, NumbersAndLocalhostWithoutDns) {
    struct Case {
        std::string target;
        enum { Address, Error, NeedsDns } outcome;
        std::string address;
    };
    // A host made only of digits and dots that is no valid address is a final error, not a name to
    // look up. LOCALHOST in capitals is left to DNS, so the shortcut for localhost depends on
    // case.
    const std::vector<Case> cases = {
        {"127.0.0.1:9000", Case::Address, "127.0.0.1"},
        {"localhost:9000", Case::Address, "127.0.0.1"},
        {"192.168.1.20:9000", Case::Address, "192.168.1.20"},
        {"127.1:9000", Case::Address, "127.0.0.1"},  // the short form the lookup takes too
        {"999.1.2.3:9000", Case::Error, ""},
        {"1.2.3.4.5:9000", Case::Error, ""},
        {":9000", Case::Error, ""},
        {"127.0.0.1:99999", Case::Error, ""},
        {"127.0.0.1", Case::Error, ""},
        {"quest.local:9000", Case::NeedsDns, ""},
        {"LOCALHOST:9000", Case::NeedsDns, ""},
        {"no-such-host.invalid:9000", Case::NeedsDns, ""},
    };
    for (const auto& c : cases) {
        const auto got = resolve_ipv4_without_dns(c.target);
        if (c.outcome == Case::NeedsDns) {
            EXPECT_FALSE(got.has_value()) << c.target;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.target;
        // A mismatch must end the test here, since the code below reads the address out of the
        // result.
        ASSERT_EQ(got->ok(), c.outcome == Case::Address) << c.target;
        if (!got->ok()) continue;
        char text[INET_ADDRSTRLEN];
        // Two layers are unwrapped: the optional (answered without DNS) and then the result
        // (address or error).
        inet_ntop(AF_INET, &(*got)->sin_addr, text, sizeof text);
        EXPECT_EQ(text, c.address) << c.target;
        EXPECT_EQ(ntohs((*got)->sin_port), 9000) << c.target;
    }
}

// None of these names is ever asked of a DNS server: the ones that cannot be host names are refused
// before the lookup, and the C library refuses a label longer than 63 bytes itself.
TEST(UdpSocket, LookupErrorsAreReportedWithoutAskingADnsServer) {
    auto socket = UdpSocket::bind("0.0.0.0:0");
    ASSERT_TRUE(socket.ok());
    const std::uint8_t byte = 0;
    const std::string long_label = std::string(64, 'x') + ".example";
    const std::pair<std::string, std::string> cases[] = {
        {"no..such.host", "not a host name"},
        {"[::1]", "not a host name"},
        {"two words", "not a host name"},
        {"", "not a host name"},
        {".", "not a host name"},
        {"a.b\x01", "not a host name"},
        {long_label, ""},
    };
    for (const auto& [host, why] : cases) {
        const auto sent = socket->send_to(host + ":9000", std::span(&byte, 1));
        ASSERT_FALSE(sent.ok()) << host;
        // rfind with position 0 matches only at the start, so this is a prefix test. For the long
        // label the reason is empty and just the fixed part is compared, as the rest is the C
        // library's wording.
        EXPECT_EQ(sent.error().rfind("failed to look up \"" + host + "\": " + why, 0), 0u) << sent.error();
    }
}

TEST(UdpSocket, BindingATakenPortFails) {
    auto first = UdpSocket::bind("127.0.0.1:0");
    ASSERT_TRUE(first.ok());
    // The first socket has to stay open until this call, or the port would be free again.
    auto second = UdpSocket::bind("127.0.0.1:" + std::to_string(first->local_port()));
    ASSERT_FALSE(second.ok());
    EXPECT_NE(second.error().find("Address already in use"), std::string::npos) << second.error();
}

TEST(UdpSocket, DatagramLongerThanTheBufferIsDroppedWhole) {
    auto receiver = UdpSocket::bind("127.0.0.1:0");
    auto sender = UdpSocket::bind("127.0.0.1:0");
    ASSERT_TRUE(receiver.ok() && sender.ok());
    const std::string target = "127.0.0.1:" + std::to_string(receiver->local_port());
    // With a 64-byte buffer these are an exact fit, one byte too many, and a short one that shows
    // reading goes on after the error.
    const std::vector<std::uint8_t> exact(64, 'a'), longer(65, 'b'), small(3, 'c');
    ASSERT_TRUE(sender->send_to(target, exact).ok());
    ASSERT_TRUE(sender->send_to(target, longer).ok());
    ASSERT_TRUE(sender->send_to(target, small).ok());

    std::vector<std::uint8_t> buffer(64);
    auto n = receiver->receive(buffer, false);
    ASSERT_TRUE(n.ok()) << n.error();
    EXPECT_EQ(*n, 64u);
    n = receiver->receive(buffer, false);
    ASSERT_FALSE(n.ok());
    EXPECT_NE(n.error().find("65 bytes"), std::string::npos) << n.error();
    n = receiver->receive(buffer, false);  // the cut datagram left nothing behind
    ASSERT_TRUE(n.ok());
    // The buffer keeps its 64 elements after a short read, so only the first 3 bytes belong to
    // this datagram.
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + *n), small);
    EXPECT_FALSE(receiver->receive(buffer, false).ok());  // nothing queued
}

TEST(UdpSocket, NotInheritedByChildPrograms) {
    auto socket = UdpSocket::bind("127.0.0.1:0");
    ASSERT_TRUE(socket.ok());
    // A program started by us (a browser, a peer) must not keep the port alive: count the sockets
    // that a child finds open in itself.
    std::string out;
    // /proc/self is the ls process, which inherits what the shell inherited. grep -c prints 0 but
    // exits with 1 when nothing matches, hence the "|| true" to keep the status at 0.
    ASSERT_EQ(orvane::test::run_command({"sh", "-c", "ls -l /proc/self/fd/ | grep -c socket || true"}, &out), 0);
    EXPECT_EQ(out, "0\n");
}
