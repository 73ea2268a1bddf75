#pragma once
// IPv4 UDP sockets for OSC. Addresses are "host:port" texts resolved for IPv4 only: the sockets are
// IPv4, so "localhost" must never come back as ::1.
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"

namespace orvane {

// The first IPv4 address that the lookup of "host:port" yields. The port is decimal, 0 to 65535.
Result<sockaddr_in> resolve_ipv4(std::string_view target);

// "host:port" without asking DNS: an IPv4 address in numbers, or "localhost" as 127.0.0.1. None
// when the host is a name that only a lookup can answer. A text that can be no address at all (no
// port or a bad one, an empty host, numbers and dots that make no IPv4 address) is an error.
std::optional<Result<sockaddr_in>> resolve_ipv4_without_dns(std::string_view target);

class UdpSocket {
public:
    // A socket bound to `address` ("0.0.0.0:0" for any local address and a port the system picks).
    static Result<UdpSocket> bind(std::string_view address);

    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    ~UdpSocket();

    // Resolves `target` on every call and sends `bytes` as one datagram to its first IPv4 address.
    Status send_to(std::string_view target, std::span<const std::uint8_t> bytes) const;
    Status send_to(const sockaddr_in& target, std::span<const std::uint8_t> bytes) const;

    // Receives one datagram into `buffer` and gives its length. A datagram longer than the buffer is an
    // error and is dropped whole (the kernel would otherwise hand over its first bytes silently).
    // With `wait` false an empty queue is an error too.
    Result<std::size_t> receive(std::span<std::uint8_t> buffer, bool wait = true) const;

    std::uint16_t local_port() const;

private:
    explicit UdpSocket(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace orvane
