#pragma once
// Whether the desktop's keyring has answered with the key that seals the login cookie. The key is
// asked for on a worker at start, so the window never waits for it; pages show the state in the
// user's own words.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

enum class KeyringState : std::uint8_t {
    Waiting,      // asked, no answer yet (a locked keyring may be showing its prompt)
    Ready,        // the key is there: a saved login is opened, a new one is saved sealed
    Unavailable,  // no keyring, or it stayed locked: a saved login is kept unopened, a new one lasts until exit
    Unreadable,   // an item under the key's name that is no key: as Unavailable, and the item is left alone
};

constexpr std::string_view keyring_state_text(KeyringState state) {
    switch (state) {
        case KeyringState::Waiting: return "Waiting for your desktop's keyring\u2026";
        case KeyringState::Ready: return "Your login is kept sealed with a key from your desktop's keyring";
        case KeyringState::Unavailable: return "Your desktop's keyring can't be used, so a new sign-in lasts until you quit";
        case KeyringState::Unreadable:
            return "Your desktop's keyring has an item that isn't a key this program can read, so a new sign-in lasts "
                   "until you quit";
    }
    return {};
}

// What the user can do about an item that is no key, named by its label as the desktop's password
// manager lists it: the program never replaces it, so the user removes it.
inline std::string unreadable_key_text(std::string_view label) {
    const std::string item = label.empty() ? "an item" : "an item, \u201c" + std::string(label) + "\u201d,";
    return "Your desktop's keyring has " + item +
           " that isn't a key this program can read, so a new sign-in lasts until you quit. The program never "
           "replaces it: remove it in your desktop's password manager (Passwords and Keys, KWalletManager) to let a "
           "new key be made.";
}

}  // namespace orvane
