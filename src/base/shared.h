#pragma once
// The record that the window and the chatbox sender share: the live settings and the sender's
// runtime fields. Reached only through Guarded<Shared>::lock().
#include <cstdint>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/config.h"
#include "base/guarded.h"
#include "base/keyring_state.h"

namespace orvane {

enum class ListenState : std::uint8_t { NotListening = 0, Listening = 1, CannotCheck = 2 };

struct ComposeState {
    std::optional<Instant> afk_since;  // present while the user is AFK
    std::uint64_t sends = 0;           // send attempts; drives the status rotation
    Instant session_start{};
};

// The chatbox address as the sender last looked it up, so the window can send without asking DNS.
struct AddressLookup {
    std::string target;      // "host:port" as looked up
    std::uint32_t ipv4 = 0;  // the address in network byte order, when there is no error
    std::uint16_t port = 0;
    std::string error;       // why the lookup failed
    bool operator==(const AddressLookup&) const = default;
};

struct Shared {
    Config config;
    std::string status_text = "Stopped";
    std::optional<std::string> quick_message;
    Instant quick_message_at{};
    ComposeState compose_state;
    std::optional<Instant> last_sent_ok;
    std::uint64_t sent_ok = 0;
    bool sending = false;
    bool send_now = false;
    bool typing = false;
    ListenState listening = ListenState::CannotCheck;
    KeyringState keyring = KeyringState::Waiting;  // the login cookie's key; set by the window
    std::string keyring_item;  // Unreadable: the label of the item that is no key
    std::optional<AddressLookup> address_lookup;  // written by the sender
};

using SharedRecord = Guarded<Shared>;

// The start values, with the loaded settings and the session starting now.
Shared make_shared_state(Config config, Instant session_start);

}  // namespace orvane
