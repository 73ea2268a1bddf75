/*
 * Turns "host:port" texts into IPv4 addresses and sends and receives datagrams through a socket
 * object that owns its descriptor. Both resolvers share one splitter for the text; one answers
 * only what needs no lookup, the other checks the shape of the host and then asks the system
 * resolver. Binding and sending to a text go through the second, so they can block on a lookup,
 * while sending to a ready address does not. Failures come back as error values carrying the
 * system's reason where there is one.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace orvane {

namespace {
// Whether `host` could be an IPv4 address or a host name: dot-separated labels of letters, digits,
// hyphens or underscores, a final dot allowed. Anything else (blanks, brackets, an IPv6 address, an
// empty label) is refused before the resolver is asked, so a mistyped address fails at once instead
// of going out to a DNS server. (Labels too long for DNS the C library refuses by itself.)
bool could_be_host_name(std::string_view host) {
    // Only one final dot is dropped, so "host.." still ends in an empty label and is refused by
    // the last check.
    if (host.ends_with('.')) host.remove_suffix(1);
    if (host.empty()) return false;
    // Characters in the current label; a dot that arrives while it is 0 means an empty label, as
    // in "a..b".
    std::size_t label = 0;
    for (const char c : host) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
            continue;
        }
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                             c == '_';
        if (!allowed) return false;
        ++label;
    }
    return label > 0;
}

// Reads errno as the failed call left it, so it has to be used before another call can change it.
Error errno_error(const char* what) { return make_error(std::string(what) + ": " + std::strerror(errno)); }

struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};

Result<HostPort> split_target(std::string_view target) {
    // The last colon splits, so "::1:9000" gives the host "::1", which could_be_host_name later
    // refuses for its colons.
    const auto colon = target.rfind(':');
    if (colon == std::string_view::npos) return make_error("invalid socket address: " + std::string(target));
    const std::string_view port_text = target.substr(colon + 1);
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    // The number must take up the whole text: "9000" passes, while "90x", "-1", an empty port and
    // 65536 do not.
    if (port_text.empty() || ec != std::errc{} || end != port_text.data() + port_text.size() || port > 65535)
        return make_error("invalid port value: " + std::string(port_text));
    return HostPort{std::string(target.substr(0, colon)), static_cast<std::uint16_t>(port)};
}

}  // namespace

std::optional<Result<sockaddr_in>> resolve_ipv4_without_dns(std::string_view target) {
    const auto split = split_target(target);
    if (!split) return Result<sockaddr_in>(make_error(split.error()));
    const std::string& host = split->host;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(split->port);
    if (host == "localhost") {
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return Result<sockaddr_in>(addr);
    }
    // inet_aton takes the same numeric forms as the lookup would ("127.1" too).
    if (::inet_aton(host.c_str(), &addr.sin_addr) != 0) return Result<sockaddr_in>(addr);
    if (host.empty()) return Result<sockaddr_in>(make_error("no address to send to"));
    if (host.find_first_not_of("0123456789.") == std::string::npos)
        return Result<sockaddr_in>(make_error("not an IPv4 address: \"" + host + "\""));
    return std::nullopt;
}

Result<sockaddr_in> resolve_ipv4(std::string_view target) {
    const auto split = split_target(target);
    if (!split) return make_error(split.error());
    const std::string& host = split->host;
    const unsigned port = split->port;

    if (!could_be_host_name(host)) return make_error("failed to look up \"" + host + "\": not a host name");
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver would list the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) {
        // With EAI_SYSTEM the actual reason is in errno, and gai_strerror would give only a
        // general text.
        const std::string why = rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc);
        return make_error("failed to look up \"" + host + "\": " + why);
    }
    // Stands as the result unless the loop finds a usable entry.
    Result<sockaddr_in> out = make_error("no IPv4 address for \"" + host + "\"");
    for (const addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in)) continue;
        sockaddr_in addr;
        std::memcpy(&addr, a->ai_addr, sizeof addr);
        // The lookup was given no service, so the port has to be filled in here, in network byte
        // order.
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        out = addr;
        break;
    }
    freeaddrinfo(found);
    return out;
}

Result<UdpSocket> UdpSocket::bind(std::string_view address) {
    auto addr = resolve_ipv4(address);
    if (!addr) return make_error(addr.error());
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno_error("socket");
    // Owns the descriptor from here on, so a failed bind closes it on return; the error text is
    // built before that close can touch errno.
    UdpSocket sock(fd);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(sockaddr_in)) != 0) return errno_error("bind");
    return sock;
}

// -1 marks a socket that owns nothing, so a descriptor is closed by one object only.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // Without this check, assigning a socket to itself would close the descriptor it goes on
    // holding.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

UdpSocket::~UdpSocket() {
    if (fd_ >= 0) ::close(fd_);
}

Status UdpSocket::send_to(std::string_view target, std::span<const std::uint8_t> bytes) const {
    // Callers that send often to one place can resolve once and use the other overload, which
    // skips the lookup.
    auto addr = resolve_ipv4(target);
    if (!addr) return make_error(addr.error());
    return send_to(*addr, bytes);
}

Status UdpSocket::send_to(const sockaddr_in& target, std::span<const std::uint8_t> bytes) const {
    const ssize_t n = ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (n < 0) return errno_error("send");
    return ok_status();
}

Result<std::size_t> UdpSocket::receive(std::span<std::uint8_t> buffer, bool wait) const {
    for (;;) {
        // MSG_TRUNC makes the kernel report the datagram's real length, so a cut one is recognised.
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_TRUNC | (wait ? 0 : MSG_DONTWAIT));
        if (n < 0) {
            // A signal interrupted the wait before a datagram came, so the call is simply
            // repeated.
            if (errno == EINTR) continue;
            return errno_error("receive");
        }
        if (static_cast<std::size_t>(n) > buffer.size())
            return make_error("receive: datagram of " + std::to_string(n) + " bytes is longer than the buffer");
        // 0 is a valid result: an empty datagram, not a closed connection.
        return static_cast<std::size_t>(n);
    }
}

std::uint16_t UdpSocket::local_port() const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // After a bind to port 0 this gives the port the system picked; a result of 0 means that the
    // query failed.
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    return ntohs(addr.sin_port);
}

}  // namespace orvane
