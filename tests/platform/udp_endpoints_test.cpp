/*
 * Checks the reader of the kernel's UDP socket table, first on written tables, then on the live
 * one. udp_local_ports turns a table into port numbers or an error, and udp_port_in_use is asked
 * about a port while a socket holds it and again afterwards.
 */
#include <gtest/gtest.h>

#include "platform/udp_endpoints.h"
#include "platform/udp_socket.h"
#include "support/temp_dir.h"

using namespace orvane;
using orvane::test::TempDir;
using orvane::test::write_file;

namespace {
const std::string header =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref "
    "pointer drops\n";
// The port is the hex after the colon: 2328 is 8192 + 768 + 32 + 8 = 9000.
std::string row(const char* local) {
    return std::string("15144: ") + local +
           " 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 28238 2 0000000091e3b511 0\n";
}
}  // namespace

TEST(UdpEndpoints, ReadsLocalPortsFromATable) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string table;
        bool ok;
        std::vector<std::uint16_t> ports;
    };
    // One malformed row fails the whole table. A lone header is a valid table without sockets, but
    // an empty file is an error. Hex 12345 is 74565, above the 65535 a port can hold.
    const std::vector<Case> cases = {
        {"rows in hex", header + row("0100007F:2328") + row("00000000:2329") + row("0100007F:FFFF"), true,
         {9000, 9001, 65535}},
        {"header only", header, true, {}},
        {"blank lines ignored", header + "\n" + row("0100007F:2328") + "  \n", true, {9000}},
        {"empty file", "", false, {}},
        {"row without a port", header + "15144: 0100007F 00000000:0000 07\n", false, {}},
        {"port that is not hex", header + row("0100007F:23G8"), false, {}},
        {"port too large", header + row("0100007F:12345"), false, {}},
        {"row without a slot", header + "0100007F:2328\n", false, {}},
    };
    for (const auto& c : cases) {
        const auto path = (dir / "udp").string();
        write_file(path, c.table);
        const auto ports = udp_local_ports(path);
        ASSERT_EQ(ports.ok(), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(*ports, c.ports) << c.name;
        }
    }
    EXPECT_FALSE(udp_local_ports((dir / "missing").string()).ok());
}

TEST(UdpEndpoints, SeesThisMachinesSockets) {
    std::uint16_t port;
    {
        // Port 0 lets the kernel choose a free port, so the test needs no fixed one.
        auto socket = UdpSocket::bind("127.0.0.1:0");
        ASSERT_TRUE(socket.ok());
        port = socket->local_port();
        const auto in_use = udp_port_in_use(port);
        ASSERT_TRUE(in_use.ok()) << in_use.error();
        EXPECT_TRUE(*in_use);
    }
    // The socket's scope has ended, so its row must be gone.
    const auto in_use = udp_port_in_use(port);
    ASSERT_TRUE(in_use.ok());
    EXPECT_FALSE(*in_use);
}
