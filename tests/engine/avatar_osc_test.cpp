/*
 * Checks how incoming OSC messages change an AvatarOsc record, first by calling
 * apply_avatar_message directly and then through a live listener on a loopback UDP port. The
 * listener cases send datagrams with the oscsend command or a UdpSocket and then poll the record's
 * snapshot, because the test does not control when a datagram is applied. The steps of a table
 * share one record, so an expectation builds on the steps before it and their order matters. The
 * last case starts a listener on a port that is already bound and expects a record with nothing
 * received.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/avatar_osc.h"
#include "platform/udp_socket.h"
#include "support/child_process.h"
#include "support/osc_peer.h"

using namespace orvane;
using namespace std::string_literals;
using namespace std::chrono_literals;
using orvane::test::be32;

namespace {

// The type of the second argument picks the kind of OSC value, so steps spell out std::int32_t{2},
// 1.25f, true or "3"s and do not rely on a conversion.
OscMessage msg(std::string address, OscValue value) { return OscMessage{std::move(address), std::move(value)}; }

// The record as a failed step shows it.
std::string shown(const AvatarOsc& a) {
    std::ostringstream os;
    // Needs only a test for a value and a printable content, so it serves text and numbers alike.
    // An empty avatar id prints as nothing after the equals sign and an absent one as none, which
    // keeps the two apart.
    auto field = [&](const char* name, const auto& value) {
        os << name << '=';
        if (value) {
            os << *value;
        } else {
            os << "none";
        }
        os << ' ';
    };
    field("avatar_id", a.avatar_id);
    field("eye_height", a.eye_height);
    field("first_eye_height", a.first_eye_height);
    field("eye_height_min", a.eye_height_min);
    field("eye_height_max", a.eye_height_max);
    // The time is reduced to set or none, so a failure caused by a wrong instant does not show in
    // this text. The cast makes scaling_allowed print as a number even if its type is one that
    // streams write as a character.
    os << "eye_height_at=" << (a.eye_height_at ? "set" : "none") << " scaling_allowed=" << int(a.scaling_allowed);
    return os.str();
}

// Polls a new snapshot every 2 ms for up to 5 s and returns true as soon as one satisfies done.
// Pass a condition that the current state does not meet yet: one that already holds returns at
// once and says nothing about a datagram still on its way.
bool wait_until(AvatarOscRecord& record, const std::function<bool(const AvatarOsc&)>& done) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        if (done(record.snapshot())) return true;
        std::this_thread::sleep_for(2ms);
    }
    // One last look after the deadline, so a thread that overslept does not miss a state that
    // arrived in the meantime.
    return done(record.snapshot());
}

}  // namespace

TEST(AvatarOsc, AppliesMessagesByAddress) {
    // Each step applies one message to the state the previous steps left.
    struct Step {
        OscMessage message;
        std::function<bool(const AvatarOsc&)> expect;
    };
    // One hour past Instant{}, so a stored t0 cannot be mistaken for a default time.
    const Instant t0 = Instant{} + 1h;
    // Integers and floats both set eye_height, and the first of them, 2, stays in first_eye_height
    // when 1.25 follows or the avatar changes. A boolean or text leaves eye_height alone, yet text
    // clears the minimum and a boolean clears the maximum. For scaling_allowed a nonzero number
    // gives 1, zero gives 0, a boolean maps to the same pair and text gives 2. Addresses match by
    // exact case, so /avatar/EyeHeight changes nothing.
    const std::vector<Step> steps = {
        {msg("/avatar/eyeheight", std::int32_t{2}),
         [&](const AvatarOsc& a) { return a.eye_height == 2.0f && a.first_eye_height == 2.0f && a.eye_height_at == t0; }},
        {msg("/avatar/parameters/EyeHeightAsMeters", 1.25f),
         [](const AvatarOsc& a) { return a.eye_height == 1.25f && a.first_eye_height == 2.0f; }},
        {msg("/avatar/eyeheight", true), [](const AvatarOsc& a) { return a.eye_height == 1.25f; }},
        {msg("/avatar/eyeheight", "3"s), [](const AvatarOsc& a) { return a.eye_height == 1.25f; }},
        {msg("/avatar/change", "avtr_a"s),
         [](const AvatarOsc& a) { return a.avatar_id == "avtr_a" && a.eye_height == 1.25f && a.first_eye_height == 2.0f; }},
        {msg("/avatar/change", std::int32_t{5}), [](const AvatarOsc& a) { return a.avatar_id == "avtr_a"; }},
        {msg("/avatar/change", ""s), [](const AvatarOsc& a) { return a.avatar_id == ""; }},
        {msg("/avatar/eyeheightmin", std::int32_t{0}), [](const AvatarOsc& a) { return a.eye_height_min == 0.0f; }},
        {msg("/avatar/eyeheightmax", 5.5f), [](const AvatarOsc& a) { return a.eye_height_max == 5.5f; }},
        {msg("/avatar/eyeheightmin", "none"s), [](const AvatarOsc& a) { return !a.eye_height_min && a.eye_height_max; }},
        {msg("/avatar/eyeheightmax", false), [](const AvatarOsc& a) { return !a.eye_height_max; }},
        {msg("/avatar/eyeheightscalingallowed", std::int32_t{7}), [](const AvatarOsc& a) { return a.scaling_allowed == 1; }},
        {msg("/avatar/eyeheightscalingallowed", std::int32_t{0}), [](const AvatarOsc& a) { return a.scaling_allowed == 0; }},
        {msg("/avatar/eyeheightscalingallowed", 0.5f), [](const AvatarOsc& a) { return a.scaling_allowed == 1; }},
        {msg("/avatar/eyeheightscalingallowed", 0.0f), [](const AvatarOsc& a) { return a.scaling_allowed == 0; }},
        {msg("/avatar/eyeheightscalingallowed", true), [](const AvatarOsc& a) { return a.scaling_allowed == 1; }},
        {msg("/avatar/eyeheightscalingallowed", "yes"s), [](const AvatarOsc& a) { return a.scaling_allowed == 2; }},
        {msg("/avatar/eyeheightscalingallowed", false), [](const AvatarOsc& a) { return a.scaling_allowed == 0; }},
        {msg("/avatar/EyeHeight", 9.0f), [](const AvatarOsc& a) { return a.eye_height == 1.25f; }},
        {msg("/avatar/parameters/Other", 9.0f), [](const AvatarOsc& a) { return a.eye_height == 1.25f; }},
    };
    AvatarOsc avatar;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Step i runs at t0 + i seconds, so eye_height_at tells which step last wrote the height.
        apply_avatar_message(avatar, steps[i].message, t0 + std::chrono::seconds(i));
        EXPECT_TRUE(steps[i].expect(avatar))
            << "step " << i << " " << ::testing::PrintToString(steps[i].message) << " left " << shown(avatar);
    }
    // Step 1 sent the 1.25. The boolean and the text that follow it, and the 9 sent to two other
    // addresses near the end, must not move the time on.
    EXPECT_EQ(avatar.eye_height_at, t0 + 1s);  // the last time a number set it
}

// Whatever a local program sends to the port: no usable height becomes the avatar's normal size.
TEST(AvatarOscListener, OnlyAUsableFirstHeightIsTheNormalSize) {
    // The number is chosen up front because oscsend has to be told the same port as the listener.
    const int port = orvane::test::free_udp_port();
    auto spawned = spawn_osc_listener(static_cast<std::uint16_t>(port));
    ASSERT_TRUE(spawned.ok()) << spawned.error();
    // The first star opens the result and the second follows the handle inside it, so spawned has
    // to stay in scope as long as record is used.
    auto& record = **spawned;
    struct Step {
        const char* value;
        // A check and not an expected number, because NaN equals nothing, itself included.
        std::function<bool(float)> current;
    };
    // Each of these must show up as the current eye_height while first_eye_height stays empty.
    // Neighbouring values differ, so the wait in one step cannot be satisfied by the height of the
    // step before.
    const Step steps[] = {
        {"0", [](float h) { return h == 0.0f; }},
        {"-1", [](float h) { return h == -1.0f; }},
        {"nan", [](float h) { return std::isnan(h); }},
        {"inf", [](float h) { return std::isinf(h); }},
    };
    for (const Step& step : steps) {
        // Needs the oscsend program on the machine. A nonzero result ends the test here, since
        // waiting for a datagram that was not sent would only use up the 5 s.
        ASSERT_EQ(orvane::test::run_command({"oscsend", "127.0.0.1", std::to_string(port), "/avatar/eyeheight", "f",
                                             step.value}),
                  0);
        // The wait gives the next check its meaning: before the datagram is applied,
        // first_eye_height would be empty in any case.
        EXPECT_TRUE(wait_until(record, [&](const AvatarOsc& a) { return a.eye_height && step.current(*a.eye_height); }))
            << step.value;
        EXPECT_EQ(record.snapshot().first_eye_height, std::nullopt) << step.value;
    }
    // The four unusable heights must not have used up the first place: 1.4 arrives fifth and still
    // becomes first_eye_height.
    ASSERT_EQ(orvane::test::run_command({"oscsend", "127.0.0.1", std::to_string(port), "/avatar/eyeheight", "f", "1.4"}),
              0);
    EXPECT_TRUE(wait_until(record, [](const AvatarOsc& a) { return a.first_eye_height == 1.4f; }));
}

// Takes the main cases of the direct test through oscsend, the socket and the decoder, then adds
// two that need raw datagrams: a bundle and an oversized packet.
TEST(AvatarOscListener, RecordsWhatOscsendSends) {
    const int port = orvane::test::free_udp_port();
    auto spawned = spawn_osc_listener(static_cast<std::uint16_t>(port));
    ASSERT_TRUE(spawned.ok()) << spawned.error();
    auto& record = **spawned;
    // Read without waiting: the result of the bind must be in the record when spawn_osc_listener
    // returns, so no datagram below is sent before the socket exists.
    EXPECT_TRUE(record.snapshot().listener_bound);

    // Datagrams arrive in order, so a step that changes nothing is followed by one that does.
    struct Step {
        // Each inner vector is the tail of one oscsend command: address, type letter, then the
        // value, which T and F do without.
        std::vector<std::vector<std::string>> sends;
        std::function<bool(const AvatarOsc&)> done;
    };
    // In the third step T goes to the eye height before the avatar change, so once avtr_a appears
    // the T has been handled and the unchanged 1.25 proves something. The last step does the same
    // with an integer avatar id before the empty one. The scaling results run 1, 0, 1, 0, 2, 0, so
    // no step's condition holds before its own message arrives.
    const std::vector<Step> steps = {
        {{{"/avatar/eyeheight", "i", "2"}},
         [](const AvatarOsc& a) { return a.eye_height == 2.0f && a.first_eye_height == 2.0f && a.eye_height_at; }},
        {{{"/avatar/parameters/EyeHeightAsMeters", "f", "1.25"}},
         [](const AvatarOsc& a) { return a.eye_height == 1.25f && a.first_eye_height == 2.0f; }},
        {{{"/avatar/eyeheight", "T"}, {"/avatar/change", "s", "avtr_a"}},
         [](const AvatarOsc& a) { return a.avatar_id == "avtr_a" && a.eye_height == 1.25f && a.first_eye_height == 2.0f; }},
        {{{"/avatar/eyeheightmin", "f", "0.1"}, {"/avatar/eyeheightmax", "i", "5"}},
         [](const AvatarOsc& a) { return a.eye_height_min == 0.1f && a.eye_height_max == 5.0f; }},
        {{{"/avatar/eyeheightmin", "s", "none"}, {"/avatar/eyeheightmax", "T"}},
         [](const AvatarOsc& a) { return !a.eye_height_min && !a.eye_height_max; }},
        {{{"/avatar/eyeheightscalingallowed", "i", "3"}}, [](const AvatarOsc& a) { return a.scaling_allowed == 1; }},
        {{{"/avatar/eyeheightscalingallowed", "f", "0.0"}}, [](const AvatarOsc& a) { return a.scaling_allowed == 0; }},
        {{{"/avatar/eyeheightscalingallowed", "T"}}, [](const AvatarOsc& a) { return a.scaling_allowed == 1; }},
        {{{"/avatar/eyeheightscalingallowed", "F"}}, [](const AvatarOsc& a) { return a.scaling_allowed == 0; }},
        {{{"/avatar/eyeheightscalingallowed", "s", "maybe"}}, [](const AvatarOsc& a) { return a.scaling_allowed == 2; }},
        {{{"/avatar/eyeheightscalingallowed", "i", "0"}}, [](const AvatarOsc& a) { return a.scaling_allowed == 0; }},
        {{{"/avatar/change", "i", "4"}, {"/avatar/change", "s", ""}},
         [](const AvatarOsc& a) { return a.avatar_id == ""; }},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        for (const auto& args : steps[i].sends) {
            std::vector<std::string> argv = {"oscsend", "127.0.0.1", std::to_string(port)};
            // Arguments stay separate elements, so the empty avatar id of the last step is not
            // lost as it would be in one joined string.
            argv.insert(argv.end(), args.begin(), args.end());
            ASSERT_EQ(orvane::test::run_command(argv), 0);
        }
        EXPECT_TRUE(wait_until(record, steps[i].done))
            << "step " << i << " (" << ::testing::PrintToString(steps[i].sends) << ") left "
            << shown(record.snapshot());
    }

    // A bundle is applied in order: the later eye height wins.
    auto socket = UdpSocket::bind("127.0.0.1:0");
    ASSERT_TRUE(socket.ok());
    const std::string target = "127.0.0.1:" + std::to_string(port);
    // Puts the message's byte count in front as a big-endian 32-bit integer, as an OSC bundle
    // requires. The receiver finds the next element by this count, so it has to be exact.
    const auto element = [](std::vector<std::uint8_t> m) { return be32(std::int32_t(m.size())) + std::string(m.begin(), m.end()); };
    // The s suffix keeps the zero byte in the literal, which makes the tag eight bytes long;
    // without it the string would end at that zero and everything after would shift by one. The
    // next eight zero bytes fill the place of the time tag.
    const std::string bundle = "#bundle\0"s + std::string(8, '\0') +
                               element(encode_osc("/avatar/eyeheight", {OscArg::float32(1.2f)})) +
                               element(encode_osc("/avatar/eyeheight", {OscArg::float32(1.5f)})) +
                               element(encode_osc("/avatar/change", {OscArg::str("avtr_b")}));
    ASSERT_TRUE(socket->send_to(target, orvane::test::bytes_of(bundle)).ok());
    // The avatar change is the last element, so seeing avtr_b means both heights were handled.
    // first_eye_height is still the 2 from the first step of the table.
    EXPECT_TRUE(wait_until(record, [](const AvatarOsc& a) {
        return a.avatar_id == "avtr_b" && a.eye_height == 1.5f && a.first_eye_height == 2.0f;
    })) << "the bundle left " << shown(record.snapshot());

    // A datagram longer than the receive buffer is dropped whole, though its first bytes would decode.
    auto oversized = encode_osc("/avatar/eyeheight", {OscArg::float32(7.0f)});
    // Zeros follow the valid message until the packet is 100 bytes over the buffer. Decoding a
    // truncated read would set eye_height to 7. The total must still fit in one UDP datagram, or
    // send_to would fail.
    oversized.resize(osc_listen_buffer + 100, 0);
    ASSERT_TRUE(socket->send_to(target, oversized).ok());
    // A dropped packet leaves nothing to wait for, so this message, sent after it, shows when the
    // listener has got past it.
    ASSERT_TRUE(socket->send_to(target, encode_osc("/avatar/change", {OscArg::str("after")})).ok());
    EXPECT_TRUE(wait_until(record, [](const AvatarOsc& a) { return a.avatar_id == "after"; }))
        << shown(record.snapshot());
    EXPECT_EQ(record.snapshot().eye_height, 1.5f);
}

// A failed bind is not a failed spawn: the caller still gets a record, with listener_bound false
// and no avatar data.
TEST(AvatarOscListener, PortTakenByAnotherSocket) {
    auto other = UdpSocket::bind("127.0.0.1:0");
    ASSERT_TRUE(other.ok());
    // other holds the port until the end of the test, so the listener asks for an address in use.
    auto spawned = spawn_osc_listener(other->local_port());
    ASSERT_TRUE(spawned.ok());
    const AvatarOsc avatar = (*spawned)->snapshot();
    EXPECT_FALSE(avatar.listener_bound);
    EXPECT_FALSE(avatar.avatar_id || avatar.eye_height);
    // Before any message the value is 2, the same that a text value leaves, and not the 0 that
    // means scaling is off.
    EXPECT_EQ(avatar.scaling_allowed, 2);
}
