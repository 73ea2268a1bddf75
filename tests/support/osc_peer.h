#pragma once
// OSC peers for tests: liblo's oscdump on a loopback port, and draining what a socket of ours received.
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/osc.h"
#include "platform/udp_socket.h"
#include "support/child_process.h"

namespace orvane {
// Messages in test failures as `/avatar/change "avtr_1"`, `/chatbox/typing false`, `/x 1.5f`, `/y 3i`.
void PrintTo(const OscMessage& message, std::ostream* os);
}  // namespace orvane

namespace orvane::test {

// `oscdump -L PORT`, started and waited for until its socket appears in the endpoint table.
class OscDump {
public:
    explicit OscDump(int port);
    bool ready() const { return ready_; }
    // Every message printed so far, without the time tag: `/chatbox/input sTF "hi" #T #F`.
    std::vector<std::string> messages();
    // Waits until `count` messages have been printed (or the time runs out) and returns them all.
    std::vector<std::string> wait_for_messages(std::size_t count,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    ChildProcess process_;
    bool ready_ = false;
};

// Everything queued on `socket` now, decoded; loopback delivery is synchronous, so what was sent
// before this call is here without waiting.
std::vector<OscMessage> drain_messages(const UdpSocket& socket);

// Bytes from a text that may hold zero bytes ("/a\0\0"s).
std::vector<std::uint8_t> bytes_of(const std::string& text);
// A 4-byte big-endian signed size, as bundle elements carry.
std::string be32(std::int32_t value);

}  // namespace orvane::test
