/*
 * Checks the OSC byte layout both ways: encode_osc against bytes written out by hand, decode_osc
 * against good and broken datagrams, then the two against each other. The last two tests put real
 * UDP between this code and the command-line tools oscdump and oscsend, so a mistake shared by
 * encoder and decoder would still show. Expected bytes carry the s suffix because a plain literal
 * turned into a string ends at its first zero byte. Broken input is expected to give fewer
 * messages or none, while messages already decoded from a bundle are kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/osc.h"
#include "platform/udp_socket.h"
#include "support/child_process.h"
#include "support/osc_peer.h"

using namespace orvane;
using namespace std::string_literals;
using orvane::test::be32;
using orvane::test::bytes_of;

namespace {

// The tests look only at what lands in `out`, so a datagram that cannot be decoded shows up as an
// empty vector.
std::vector<OscMessage> decode(const std::string& datagram) {
    std::vector<OscMessage> out;
    decode_osc(bytes_of(datagram), out);
    return out;
}

// The value's C++ type is part of the comparison, so callers spell it out: 1.5f, std::int32_t{-7},
// or a literal with the s suffix for text.
OscMessage msg(std::string address, OscValue value) { return OscMessage{std::move(address), std::move(value)}; }

}  // namespace

// Strings are followed by one to four zero bytes, enough to reach a multiple of four. A 14-byte
// address gets two and a 16-byte one gets four, since the terminating zero must be there even when
// the length already fits. Booleans live in the tag string as T or F and add no argument bytes:
// "hi", true, false gives ",sTF", four zeros and then just the text.
TEST(OscEncode, LaysOutAddressTagsAndArguments) {
    struct Case {
        const char* name;
        std::string address;
        std::vector<OscArg> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"chatbox text, show at once, no sound", "/chatbox/input",
         {OscArg::str("hi"), OscArg::boolean(true), OscArg::boolean(false)},
         "/chatbox/input\0\0"s ",sTF\0\0\0\0"s "hi\0\0"s},
        {"notification sound differs only in the tag", "/chatbox/input",
         {OscArg::str("hi"), OscArg::boolean(true), OscArg::boolean(true)},
         "/chatbox/input\0\0"s ",sTT\0\0\0\0"s "hi\0\0"s},
        {"16-byte address gets four zero bytes", "/0123456789abcde", {}, "/0123456789abcde\0\0\0\0"s ",\0\0\0"s},
        {"empty text is four zero bytes", "/a", {OscArg::str("")}, "/a\0\0"s ",s\0\0"s "\0\0\0\0"s},
        {"4-byte text is followed by four zero bytes", "/a", {OscArg::str("abcd")},
         "/a\0\0"s ",s\0\0"s "abcd\0\0\0\0"s},
        {"float big-endian", "/avatar/eyeheight", {OscArg::float32(1.5f)},
         "/avatar/eyeheight\0\0\0"s ",f\0\0"s "\x3F\xC0\0\0"s},
        {"negative float", "/f", {OscArg::float32(-2.0f)}, "/f\0\0"s ",f\0\0"s "\xC0\0\0\0"s},
        {"typing off", "/chatbox/typing", {OscArg::boolean(false)}, "/chatbox/typing\0"s ",F\0\0"s},
        {"address written as given", "", {OscArg::str("x")}, "\0\0\0\0"s ",s\0\0"s "x\0\0\0"s},
        {"three-tag string padded to eight", "/m", {OscArg::str("a"), OscArg::float32(0), OscArg::boolean(true)},
         "/m\0\0"s ",sfT\0\0\0\0"s "a\0\0\0"s "\0\0\0\0"s},
    };
    for (const auto& c : cases) {
        const auto bytes = encode_osc(c.address, c.args);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected) << c.name;
        // The parts are each a multiple of four bytes, so the total must be too; this also catches
        // an expected value mistyped in the table.
        EXPECT_EQ(bytes.size() % 4, 0u) << c.name;
    }
}

// A message survives if its address, tag string and first argument can be read; what follows is
// ignored. In ",fi" the bytes 3F 80 00 00 give 1.0 and the int 5 is dropped, and in ",Tz" the
// unknown z does no harm. Padding may be missing at the end of the datagram, as in ",T" with a
// single zero, but a string needs its terminating zero: "abcd" running to the last byte gives
// nothing.
TEST(OscDecode, SingleMessages) {
    struct Case {
        const char* name;
        std::string datagram;
        std::vector<OscMessage> expected;
    };
    const std::vector<Case> cases = {
        {"empty datagram", "", {}},
        {"float", "/avatar/eyeheight\0\0\0"s ",f\0\0"s "\x3F\xC0\0\0"s, {msg("/avatar/eyeheight", 1.5f)}},
        {"negative int", "/i\0\0"s ",i\0\0"s "\xFF\xFF\xFF\xF9"s, {msg("/i", std::int32_t{-7})}},
        {"text", "/avatar/change\0\0"s ",s\0\0"s "avtr_1\0\0"s, {msg("/avatar/change", "avtr_1"s)}},
        {"empty text", "/s\0\0"s ",s\0\0"s "\0\0\0\0"s, {msg("/s", ""s)}},
        {"true with no data bytes at all", "/t\0\0"s ",T\0"s, {msg("/t", true)}},
        {"false", "/t\0\0"s ",F\0\0"s, {msg("/t", false)}},
        {"only the first argument is kept", "/m\0\0"s ",fi\0"s "\x3F\x80\0\0"s "\0\0\0\x05"s, {msg("/m", 1.0f)}},
        {"further arguments are not checked", "/m\0\0"s ",Tz\0"s, {msg("/m", true)}},
        {"invalid UTF-8 replaced", "/a\xFF\0"s ",s\0\0"s "b\xC3\0\0"s, {msg("/a\uFFFD", "b\uFFFD"s)}},
        {"tag string's first character not checked", "/x\0\0"s "xT\0\0"s, {msg("/x", true)}},
        {"unknown tag", "/x\0\0"s ",d\0\0"s "\0\0\0\0\0\0\0\0"s, {}},
        {"only the comma", "/x\0\0"s ",\0\0\0"s, {}},
        {"no type tags", "/x\0\0"s, {}},
        {"tag string without its zero byte", "/x\0\0"s ",f"s, {}},
        {"float with 3 data bytes", "/x\0\0"s ",f\0\0"s "\x3F\xC0\0"s, {}},
        {"int with no data bytes", "/x\0\0"s ",i\0\0"s, {}},
        {"text without its zero byte", "/x\0\0"s ",s\0\0"s "abcd"s, {}},
        {"text with no data bytes", "/x\0\0"s ",s\0\0"s, {}},
        {"no zero byte anywhere", "/chatbox/input", {}},
        {"'#bundle' without its zero byte is a message", "#bundleX\0\0\0\0"s ",T\0\0"s, {msg("#bundleX", true)}},
        {"the 7 bytes '#bundle' alone", "#bundle", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.datagram), c.expected) << c.name;
}

TEST(OscDecode, Bundles) {
    // The 16-byte head plus one size field makes 20 bytes, the least that can hold an element; the
    // head and three more bytes is 19 and gives nothing.
    const std::string head = "#bundle\0"s + "\0\0\0\0\0\0\0\x01"s;  // tag and time tag
    const std::string one = "/one\0\0\0\0"s ",f\0\0"s "\x3F\x80\0\0"s;    // 16 bytes
    const std::string two = "/two\0\0\0\0"s ",i\0\0"s "\0\0\0\x02"s;      // 16 bytes
    const std::string three = "/three\0\0"s ",T\0\0"s;                     // 12 bytes
    const std::string bad = "/bad\0\0\0\0"s ",f\0\0"s;                     // float without data
    // The size counts the content alone, not its own four bytes: element(one) is 00 00 00 10
    // followed by 16 bytes.
    const auto element = [](const std::string& content) { return be32(std::int32_t(content.size())) + content; };
    const std::string nested = head + element(two) + element(three);
    struct Case {
        const char* name;
        std::string datagram;
        std::vector<std::string> addresses;
    };
    // With INT32_MAX, adding the size to a 32-bit read position would overflow, so the size has to
    // be compared with the bytes left. The size of 13 covers the 12 bytes of `three` plus an X,
    // and the next size field starts right behind the X; rounding up to 16 would swallow three
    // bytes of that field and lose /one.
    const std::vector<Case> cases = {
        {"tag and time tag only", head, {}},
        {"fewer than 20 bytes", head + "\0\0\0"s, {}},
        {"elements in order", head + element(one) + element(two), {"/one", "/two"}},
        {"nested bundle depth first", head + element(one) + element(nested) + element(three),
         {"/one", "/two", "/three", "/three"}},
        {"zero size skips four bytes", head + be32(0) + element(one), {"/one"}},
        {"negative size counts as zero", head + be32(-8) + element(one), {"/one"}},
        {"size past the end stops the bundle", head + element(one) + be32(64) + two, {"/one"}},
        {"size past the end of a nested bundle stops only it",
         head + element(head + element(two) + be32(99)) + element(three), {"/two", "/three"}},
        {"size of INT32_MAX", head + element(one) + be32(std::numeric_limits<std::int32_t>::max()) + one, {"/one"}},
        {"undecodable element skipped, rest decoded", head + element(bad) + element(three), {"/three"}},
        {"empty element", head + element("") + element(three), {"/three"}},
        {"trailing bytes shorter than a size field", head + element(one) + "\0\0"s, {"/one"}},
        {"element sizes are not rounded up", head + be32(13) + three + "X" + element(one), {"/three", "/one"}},
        {"'#bundle' without its zero byte", "#bundle/"s + "\0\0\0\0"s + ",T\0\0"s, {"#bundle/"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const auto& m : decode(c.datagram)) got.push_back(m.address);
        EXPECT_EQ(got, c.addresses) << c.name;
    }
    // Addresses alone would not show an argument read from the wrong offset, so two elements are
    // also checked by value.
    const auto values = decode(head + element(one) + element(two));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].value, OscValue(1.0f));
    EXPECT_EQ(values[1].value, OscValue(std::int32_t{2}));
}

// Adds what the tables above leave out: multi-byte text, a negative fraction and infinity. NaN
// cannot be tested this way, as it is not equal to itself.
TEST(OscDecode, ReadsWhatEncodeWrote) {
    const std::vector<std::pair<OscArg, OscValue>> cases = {
        {OscArg::str("Grüße 🌙"), "Grüße 🌙"s},
        {OscArg::str(""), ""s},
        {OscArg::boolean(true), true},
        {OscArg::float32(-0.125f), -0.125f},
        {OscArg::float32(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity()},
    };
    for (const auto& [arg, value] : cases) {
        // Lengths 2, 4 and 17 need two, four and three zero bytes, so the tags start at offsets 4,
        // 8 and 20.
        for (const std::string address : {"/a", "/abc", "/avatar/eyeheight"}) {
            const OscArg args[] = {arg};
            std::vector<OscMessage> out;
            decode_osc(encode_osc(address, args), out);
            EXPECT_EQ(out, std::vector<OscMessage>{msg(address, value)}) << address;
        }
    }
}

TEST(OscPeer, OscdumpReadsWhatWeSend) {
    const int port = orvane::test::free_udp_port();
    orvane::test::OscDump dump(port);
    // oscdump has to be listening before the first send: a datagram to a port nobody has open is
    // lost and not repeated.
    ASSERT_TRUE(dump.ready());
    auto socket = UdpSocket::bind("0.0.0.0:0");
    ASSERT_TRUE(socket.ok()) << socket.error();
    const std::string target = "127.0.0.1:" + std::to_string(port);

    // The last parameter becomes the second flag, the sound: false prints as sTF and true as sTT.
    // The first flag, show at once, is T in each of these sends.
    EXPECT_TRUE(send_chatbox_input(*socket, target, "héllo wörld", false).ok());
    // "localhost" is looked up for IPv4 only, like the socket it is sent from.
    EXPECT_TRUE(send_chatbox_input(*socket, "localhost:" + std::to_string(port), "with sound", true).ok());
    // An empty text still has to go out as a full message, because the sender clears the chatbox
    // with one.
    EXPECT_TRUE(send_chatbox_input(*socket, target, "", false).ok());
    EXPECT_TRUE(socket->send_to(target, encode_osc("/chatbox/typing", {OscArg::boolean(true)})).ok());
    EXPECT_TRUE(socket->send_to(target, encode_osc("/avatar/eyeheight", {OscArg::float32(1.5f)})).ok());
    EXPECT_TRUE(socket->send_to(target, encode_osc("/avatar/change", {OscArg::str("avtr_1234")})).ok());

    const std::vector<std::string> expected = {
        R"(/chatbox/input sTF "héllo wörld" #T #F)",
        R"(/chatbox/input sTT "with sound" #T #T)",
        R"(/chatbox/input sTF "" #T #F)",
        "/chatbox/typing T #T",
        "/avatar/eyeheight f 1.500000",
        R"(/avatar/change s "avtr_1234")",
    };
    EXPECT_EQ(dump.wait_for_messages(expected.size()), expected);
}

TEST(OscPeer, DecodesWhatOscsendSends) {
    // Bound before oscsend runs, so the datagrams wait in the socket's receive buffer until they
    // are drained together at the end.
    auto socket = UdpSocket::bind("127.0.0.1:0");
    ASSERT_TRUE(socket.ok()) << socket.error();
    const std::string port = std::to_string(socket->local_port());
    const std::vector<std::vector<std::string>> sends = {
        {"/avatar/eyeheight", "f", "1.25"},
        {"/avatar/eyeheightmin", "i", "-7"},
        {"/avatar/change", "s", "avtr_ünï"},
        {"/avatar/eyeheightscalingallowed", "T"},
        {"/avatar/eyeheightscalingallowed", "F"},
        {"/two/args", "fi", "2.5", "3"},
    };
    for (const auto& args : sends) {
        std::vector<std::string> argv = {"oscsend", "127.0.0.1", port};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_EQ(orvane::test::run_command(argv), 0) << args[0];
    }
    const std::vector<OscMessage> expected = {
        msg("/avatar/eyeheight", 1.25f),
        msg("/avatar/eyeheightmin", std::int32_t{-7}),
        msg("/avatar/change", "avtr_ünï"s),
        msg("/avatar/eyeheightscalingallowed", true),
        msg("/avatar/eyeheightscalingallowed", false),
        msg("/two/args", 2.5f),
    };
    EXPECT_EQ(orvane::test::drain_messages(*socket), expected);
}
