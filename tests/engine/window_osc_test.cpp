// The window's sends never wait on DNS: numbers and "localhost" are used as they are, a host name
// through what the sender last looked up.
#include "engine/window_osc.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "engine/sender.h"

namespace orvane {
namespace {

// Formats as "ip:port". Both parts of a sockaddr_in are in network byte order, hence ntohs for the
// port.
std::string text_of(const sockaddr_in& a) {
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}

// The numeric address and localhost must be settled without the callback; the two host names must
// go through it.
TEST(AddressLookup, NamesGoToTheLookupNumbersNever) {
    std::vector<std::string> asked;
    // Replaces the real lookup. It records each target it is asked for, gives names starting with
    // quest.local a fixed address and fails the others with an error that quotes the target.
    auto look_up = [&](std::string_view target) -> Result<sockaddr_in> {
        asked.emplace_back(target);
        if (target.starts_with("quest.local")) return *resolve_ipv4_without_dns("192.168.1.7:9000");
        return make_error("failed to look up \"" + std::string(target) + "\"");
    };
    const AddressLookup numeric = address_lookup_of("127.0.0.1:9001", look_up);
    EXPECT_EQ(text_of(*address_of(numeric)), "127.0.0.1:9001");
    const AddressLookup local = address_lookup_of("localhost:9002", look_up);
    EXPECT_EQ(text_of(*address_of(local)), "127.0.0.1:9002");
    EXPECT_TRUE(asked.empty());

    const AddressLookup named = address_lookup_of("quest.local:9000", look_up);
    EXPECT_EQ(named.target, "quest.local:9000");
    EXPECT_EQ(text_of(*address_of(named)), "192.168.1.7:9000");
    const AddressLookup missing = address_lookup_of("gone.invalid:9000", look_up);
    ASSERT_FALSE(address_of(missing));
    EXPECT_EQ(address_of(missing).error(), "failed to look up \"gone.invalid:9000\"");
    // One request per name, with the port included. Calling address_of again on a stored lookup,
    // as done for gone.invalid, reads the kept result and asks nothing.
    EXPECT_EQ(asked, (std::vector<std::string>{"quest.local:9000", "gone.invalid:9000"}));
}

// Covers what a send can meet: a usable address, a finished lookup, a failed one, none yet, or one
// that belongs to a different name.
TEST(WindowSendTarget, FromTheAddressOrTheSendersLookup) {
    AddressLookup quest;
    // The target includes the port, so it matches a config with ip "quest.local" and port 9000.
    // With "other.local" it doesn't match, and the send reports that the lookup is still under
    // way.
    quest.target = "quest.local:9000";
    quest.ipv4 = htonl(0xC0A80107);  // 192.168.1.7
    quest.port = 9000;
    AddressLookup failed;
    failed.target = "gone.invalid:9000";
    failed.error = "failed to look up \"gone.invalid\": Name or service not known";
    struct Case {
        std::string ip;
        std::optional<AddressLookup> lookup;
        std::string sent_to;  // empty: an error
        std::string error_has;
    };
    const Case cases[] = {
        {" 127.0.0.1 ", std::nullopt, "127.0.0.1:9000", ""},
        {"localhost", std::nullopt, "127.0.0.1:9000", ""},
        {"quest.local", quest, "192.168.1.7:9000", ""},
        {"quest.local", std::nullopt, "", "still looking up \"quest.local\""},
        {"other.local", quest, "", "still looking up \"other.local\""},  // a lookup of another address
        {"gone.invalid", failed, "", "Name or service not known"},
        {"999.1.2.3", std::nullopt, "", "not an IPv4 address"},
        {"", std::nullopt, "", "no address"},
    };
    // A new Shared for every row, so no lookup is carried over from the row before.
    for (const Case& c : cases) {
        Shared shared;
        shared.config.ip = c.ip;
        shared.config.port = 9000;
        shared.address_lookup = c.lookup;
        const auto got = window_send_target(shared);
        if (c.sent_to.empty()) {
            ASSERT_FALSE(got) << c.ip;
            // Only a part of the message is compared, which leaves its remaining wording free to
            // change.
            EXPECT_NE(got.error().find(c.error_has), std::string::npos) << got.error();
        } else {
            ASSERT_TRUE(got) << c.ip << ": " << got.error();
            EXPECT_EQ(text_of(*got), c.sent_to);
        }
    }
}

}  // namespace
}  // namespace orvane
