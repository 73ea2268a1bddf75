/*
 * Encodes outgoing OSC messages, decodes received datagrams and sends the chatbox text over UDP.
 * Encoding goes over the arguments to size the buffer, then to write the type tags, then to write
 * the data, and these passes must agree on every argument's size. Decoding walks bundles
 * recursively and hands each plain message to decode_message, which appends a result only once the
 * whole message has proved usable. No state is kept between calls.
 */
#include "engine/osc.h"

#include <bit>
#include <cstring>
#include <optional>

#include "base/text.h"
#include "platform/udp_socket.h"

namespace orvane {

namespace {

// Length of `n` bytes followed by 1 to 4 zero bytes, up to the next multiple of 4.
constexpr std::size_t padded(std::size_t n) { return (n + 4) & ~std::size_t{3}; }

// Reads four bytes, most significant first; the caller must have checked that they exist. Widening
// before the shift keeps a high first byte out of int's sign bit.
std::uint32_t read_be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Index of the first zero byte at or after `from`, or npos.
std::size_t find_zero(std::span<const std::uint8_t> bytes, std::size_t from) {
    // Callers may pass an offset past the end; without this test the length below would wrap
    // around.
    if (from >= bytes.size()) return std::string_view::npos;
    const void* hit = std::memchr(bytes.data() + from, 0, bytes.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes.data())
               : std::string_view::npos;
}

std::string text_of(std::span<const std::uint8_t> bytes, std::size_t begin, std::size_t end) {
    return decode_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()) + begin, end - begin));
}

constexpr std::uint8_t bundle_tag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0};

void decode_message(std::span<const std::uint8_t> bytes, std::vector<OscMessage>& out) {
    const std::size_t n = bytes.size();
    const std::size_t address_end = find_zero(bytes, 0);
    if (address_end == std::string_view::npos) return;
    // The terminator takes at least one byte, so an address ending at index 5 puts the tags at 8,
    // and one ending at 8 puts them at 12.
    const std::size_t tags = (address_end & ~std::size_t{3}) + 4;
    if (tags >= n) return;  // no type tags: not accepted
    const std::size_t tags_end = find_zero(bytes, tags);
    // A usable tag string has a lead byte and at least one type letter after it.
    if (tags_end == std::string_view::npos || tags_end - tags < 2) return;
    // This may lie past the end of the datagram, so each case that reads data checks first. 'T'
    // and 'F' carry no data bytes.
    const std::size_t data = (tags_end & ~std::size_t{3}) + 4;

    OscValue value;
    switch (bytes[tags + 1]) {
        case 'T': value = true; break;
        case 'F': value = false; break;
        case 'f':
            if (data + 4 > n) return;
            value = std::bit_cast<float>(read_be32(bytes.data() + data));
            break;
        case 'i':
            if (data + 4 > n) return;
            value = static_cast<std::int32_t>(read_be32(bytes.data() + data));
            break;
        case 's': {
            const std::size_t text_end = find_zero(bytes, data);
            if (text_end == std::string_view::npos) return;  // also covers data >= n
            value = text_of(bytes, data, text_end);
            break;
        }
        default: return;
    }
    out.push_back(OscMessage{text_of(bytes, 0, address_end), std::move(value)});
}

}  // namespace

std::optional<float> osc_number(const OscValue& value) {
    if (const float* f = std::get_if<float>(&value)) return *f;
    if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) return static_cast<float>(*i);
    return std::nullopt;
}

void encode_osc_into(std::vector<std::uint8_t>& out, std::string_view address, std::span<const OscArg> args) {
    // The 1 counts the comma before the tags. "/chatbox/input" with "Hi" and two truth values
    // takes 16 + 8 + 4 = 28 bytes, since truth values live in the tags alone.
    std::size_t size = padded(address.size()) + padded(1 + args.size());
    for (const OscArg& a : args) {
        if (a.kind == OscArg::Kind::Str) size += padded(a.text.size());
        else if (a.kind == OscArg::Kind::Float) size += 4;
    }
    out.assign(size, 0);  // every padding byte is zero already
    std::uint8_t* p = out.data();
    std::memcpy(p, address.data(), address.size());
    p += padded(address.size());
    // The tags get their own cursor, while p later jumps over the whole padded tag block to the
    // data.
    std::uint8_t* tag = p;
    *tag++ = ',';
    for (const OscArg& a : args) {
        switch (a.kind) {
            case OscArg::Kind::Str: *tag++ = 's'; break;
            case OscArg::Kind::Bool: *tag++ = a.truth ? 'T' : 'F'; break;
            case OscArg::Kind::Float: *tag++ = 'f'; break;
        }
    }
    p += padded(1 + args.size());
    for (const OscArg& a : args) {
        if (a.kind == OscArg::Kind::Str) {
            // An empty view may hold a null pointer, which memcpy must not be given even for zero
            // bytes.
            if (!a.text.empty()) std::memcpy(p, a.text.data(), a.text.size());
            p += padded(a.text.size());
        } else if (a.kind == OscArg::Kind::Float) {
            // Written most significant byte first whatever the machine's order: 1.0f goes out as
            // 3F 80 00 00.
            const auto bits = std::bit_cast<std::uint32_t>(a.number);
            p[0] = static_cast<std::uint8_t>(bits >> 24);
            p[1] = static_cast<std::uint8_t>(bits >> 16);
            p[2] = static_cast<std::uint8_t>(bits >> 8);
            p[3] = static_cast<std::uint8_t>(bits);
            p += 4;
        }
    }
}

std::vector<std::uint8_t> encode_osc(std::string_view address, std::span<const OscArg> args) {
    std::vector<std::uint8_t> out;
    encode_osc_into(out, address, args);
    return out;
}

std::vector<std::uint8_t> encode_osc(std::string_view address, std::initializer_list<OscArg> args) {
    return encode_osc(address, std::span<const OscArg>(args.begin(), args.size()));
}

void decode_osc(std::span<const std::uint8_t> bytes, std::vector<OscMessage>& out) {
    const std::size_t n = bytes.size();
    if (n == 0) return;
    if (n < 8 || std::memcmp(bytes.data(), bundle_tag, 8) != 0) {
        decode_message(bytes, out);
        return;
    }
    // A bundle: tag, 8-byte time tag (every element takes effect on arrival), then sized elements.
    if (n < 20) return;
    // Skips the 8-byte tag and the 8-byte time tag. A nested bundle is at least 20 bytes shorter
    // than the one around it, so the recursion ends.
    std::size_t at = 16;
    while (at + 4 <= n) {
        const auto stated = static_cast<std::int32_t>(read_be32(bytes.data() + at));
        // A zero or negative size counts as an empty element; at still moves on by 4, so the loop
        // makes progress.
        const std::size_t size = stated > 0 ? static_cast<std::size_t>(stated) : 0;
        const std::size_t begin = at + 4;
        // Compared with the bytes left instead of adding size to begin, so the sum cannot wrap.
        // The loop condition ensures begin <= n.
        if (size > n - begin) return;  // runs past the datagram: the rest of this bundle is lost
        decode_osc(bytes.subspan(begin, size), out);
        at = begin + size;
    }
}

namespace {
std::vector<std::uint8_t> chatbox_input(std::string_view text, bool notify) {
    const OscArg args[] = {OscArg::str(text), OscArg::boolean(true), OscArg::boolean(notify)};
    return encode_osc("/chatbox/input", args);
}
}  // namespace

Status send_chatbox_input(const UdpSocket& socket, std::string_view target, std::string_view text, bool notify) {
    return socket.send_to(target, chatbox_input(text, notify));
}

Status send_chatbox_input(const UdpSocket& socket, const sockaddr_in& target, std::string_view text, bool notify) {
    return socket.send_to(target, chatbox_input(text, notify));
}

}  // namespace orvane
