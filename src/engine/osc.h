#pragma once
// The small OSC 1.0 codec that the VRChat traffic needs: text, truth-value and float arguments out;
// float, integer, truth-value and text in, of which only a message's first argument is kept.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

struct sockaddr_in;

namespace orvane {

class UdpSocket;

// One argument handed to encode_osc; a text is borrowed for the call.
struct OscArg {
    enum class Kind : std::uint8_t { Str = 0, Bool = 1, Float = 2 };
    Kind kind = Kind::Bool;
    std::string_view text;
    bool truth = false;
    float number = 0;

    static OscArg str(std::string_view t) { return OscArg{Kind::Str, t, false, 0}; }
    static OscArg boolean(bool b) { return OscArg{Kind::Bool, {}, b, 0}; }
    static OscArg float32(float f) { return OscArg{Kind::Float, {}, false, f}; }
};

// The first argument of a received message; the alternatives' indexes are the kinds: Float (0),
// Int (1), Bool (2), Str (3).
using OscValue = std::variant<float, std::int32_t, bool, std::string>;

struct OscMessage {
    std::string address;  // as received, invalid UTF-8 replaced by U+FFFD
    OscValue value;
    bool operator==(const OscMessage&) const = default;
};

// A Float, or an Int converted to float; nothing for a truth value or a text.
std::optional<float> osc_number(const OscValue& value);

// One message: address, type tags and arguments, each padded with 1 to 4 zero bytes to a multiple of 4.
std::vector<std::uint8_t> encode_osc(std::string_view address, std::span<const OscArg> args);
std::vector<std::uint8_t> encode_osc(std::string_view address, std::initializer_list<OscArg> args);
// The same into `out` (replacing its contents), so a caller can reuse the buffer.
void encode_osc_into(std::vector<std::uint8_t>& out, std::string_view address, std::span<const OscArg> args);

// Appends every message that one datagram holds (bundle elements in order, nested bundles depth
// first). A datagram or message it cannot use adds nothing; it never fails.
void decode_osc(std::span<const std::uint8_t> datagram, std::vector<OscMessage>& out);

// Sends "/chatbox/input" with the text, "show at once" and the notification-sound flag (",sTT" or
// ",sTF") as one datagram to `target` ("host:port", looked up on every call).
Status send_chatbox_input(const UdpSocket& socket, std::string_view target, std::string_view text, bool notify);
// The same to an address already looked up.
Status send_chatbox_input(const UdpSocket& socket, const sockaddr_in& target, std::string_view text, bool notify);

}  // namespace orvane
