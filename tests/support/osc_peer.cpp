/*
 * Runs oscdump as a child process and turns its printed lines into message strings, and decodes
 * the datagrams queued on a test's own socket. The constructor starts the child and polls the port
 * until it is bound; wait_for_messages() then polls messages(), which parses the child's whole
 * output afresh on each call. The other helpers print a message for gtest and build raw bytes.
 */
#include "support/osc_peer.h"

#include <iomanip>
#include <thread>
#include <variant>

#include <gtest/gtest.h>

#include "platform/udp_endpoints.h"

namespace orvane {

void PrintTo(const OscMessage& message, std::ostream* os) {
    *os << message.address << ' ';
    std::visit(
        [os](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Nine significant digits tell any two floats apart, so 0.1f prints as 0.100000001f.
            if constexpr (std::is_same_v<T, std::string>) {
                ::testing::internal::UniversalPrint(v, os);  // quoted, with escapes
            } else if constexpr (std::is_same_v<T, bool>) {
                *os << (v ? "true" : "false");
            } else if constexpr (std::is_same_v<T, float>) {
                *os << std::setprecision(9) << v << 'f';
            } else {
                *os << v << 'i';
            }
        },
        message.value);
}

}  // namespace orvane

namespace orvane::test {

OscDump::OscDump(int port) : process_({"oscdump", "-L", std::to_string(port)}) {
    if (!process_.started()) return;
    // ready_ stays false if five seconds pass without the port showing as bound; a lookup without
    // a result counts as not yet bound.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        auto bound = udp_port_in_use(static_cast<std::uint16_t>(port));
        if (bound && *bound) {
            ready_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<std::string> OscDump::messages() {
    std::vector<std::string> out;
    const std::string text = process_.output();
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        if (end == std::string::npos) break;  // a line still being written
        const std::string line = text.substr(at, end - at);
        const auto space = line.find(' ');
        // Cuts the line after its first space, so "T /x f 1" gives "/x f 1"; a line without a
        // space is skipped.
        if (space != std::string::npos) out.push_back(line.substr(space + 1));
        at = end + 1;
    }
    return out;
}

std::vector<std::string> OscDump::wait_for_messages(std::size_t count, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (messages().size() < count && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // After a timeout this holds fewer than `count` messages, and it can hold more.
    return messages();
}

std::vector<OscMessage> drain_messages(const UdpSocket& socket) {
    std::vector<OscMessage> out;
    // Larger than any UDP payload, so no datagram is cut short.
    std::vector<std::uint8_t> buffer(65536);
    for (;;) {
        auto n = socket.receive(buffer, false);
        if (!n) return out;
        decode_osc(std::span<const std::uint8_t>(buffer.data(), *n), out);
    }
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string be32(std::int32_t value) {
    // For example, 16 gives 00 00 00 10 and -1 gives FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(value);
    return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}

}  // namespace orvane::test
