#pragma once
// Where the cookie key lives: the desktop's Secret Service (GNOME Keyring, KWallet ...) through
// libsecret. The key is read once at start and kept in a CookieProtection, so saving the settings
// never talks to the keyring.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/guarded.h"
#include "base/keyring_state.h"
#include "base/result.h"
#include "platform/cookie_seal.h"
#include "platform/file_lock.h"

namespace orvane {

// What the keyring holds under the program's item.
struct StoredKey {
    std::optional<std::string> text;  // the secret; none when it is not text of the program's schema
    std::string label;                // the item's name, as the desktop's password manager lists it
    bool operator==(const StoredKey&) const = default;
};

// One stored secret text. Tests put a fake in its place.
class SecretKeyStore {
public:
    virtual ~SecretKeyStore() = default;
    // The stored item, none when nothing is stored yet; an error when the store cannot be used (no
    // Secret Service, a keyring that stays locked). An item that is there is never taken for a
    // missing one, whether or not it can be read.
    virtual Result<std::optional<StoredKey>> lookup() = 0;
    virtual Status store(const std::string& secret) = 0;
    // Held while a new key is looked for once more, stored and read back, so that copies of the
    // program that start at once (with one settings folder or several: the key is the user's) make
    // one key between them. May wait for another copy. Holds nothing where no lock can be had.
    virtual FileLock hold_for_new_key() { return {}; }
};

// The schema the program stores its key under.
inline constexpr std::string_view cookie_key_schema_name = "io.orvanechatbox.CookieKey";

// An item that a keyring search found under the program's "item" attribute, as read.
struct KeyItem {
    bool locked = false;
    std::string schema;               // the schema name the item reports
    std::optional<std::string> text;  // the secret, when it is text
    std::string label;
};

// What `items` hold: the first unlocked item of the program's schema holding text; none only when
// there are no items at all; an error while one is locked (it may be the user's key); else the first
// item, as one whose text cannot be read (it may still be the user's key, in a form that this
// version cannot read).
Result<std::optional<StoredKey>> pick_stored_key(const std::vector<KeyItem>& items);

// The label the program gives the item it stores.
inline constexpr std::string_view cookie_key_label = "Orvane Chatbox login cookie key";

class SecretServiceKeyStore final : public SecretKeyStore {
public:
    // `item` tells apart keys of separate set-ups (tests use their own).
    explicit SecretServiceKeyStore(std::string item = "cookie-key") : item_(std::move(item)) {}
    Result<std::optional<StoredKey>> lookup() override;
    Status store(const std::string& secret) override;
    // A lock on a file in the user's runtime folder ($XDG_RUNTIME_DIR), none without one.
    FileLock hold_for_new_key() override;

private:
    std::string item_;
};

// Whether a new key may be made when the store holds none. A sealed cookie in the settings can only
// have been made with a key that existed, so with one saved a missing key means "unavailable", never
// "start afresh".
enum class NewKey : std::uint8_t { Allowed, Refused };

inline NewKey new_key_for(std::string_view saved_cookie) {
    return is_sealed_cookie(saved_cookie) ? NewKey::Refused : NewKey::Allowed;
}

// The keyring's answer.
struct CookieKeyAnswer {
    KeyringState state = KeyringState::Waiting;
    CookieProtection protection;  // the key once the state is Ready
    std::string item_label;       // Unreadable: the item that is no key, by its label
};

// Fetches the cookie key. A new one is made and stored only when the store holds nothing at all and
// `new_key` allows it: a key that is there but damaged or unreadable is never replaced. A new key is
// read back once stored, and the key in use is the one the store then holds: a copy that stored its
// key first (while this one waited for hold_for_new_key) wins, and so does one that replaced this
// key meanwhile. Without a key (Unavailable, Unreadable), the cookie is not written and a sealed
// value is written back as read.
CookieKeyAnswer fetch_cookie_key(SecretKeyStore& store, NewKey new_key);

// fetch_cookie_key's key alone.
inline CookieProtection open_cookie_protection(SecretKeyStore& store, NewKey new_key) {
    return fetch_cookie_key(store, new_key).protection;
}

using CookieKeyRecord = Guarded<CookieKeyAnswer>;

// Starts "keyring", which runs fetch_cookie_key with `store` once and ends. A locked keyring's
// prompt may hold it for as long as the user takes, or for ever: nothing waits for it. A worker that
// cannot be started leaves the answer Unavailable.
std::shared_ptr<CookieKeyRecord> spawn_cookie_key_fetch(std::shared_ptr<SecretKeyStore> store, NewKey new_key);

}  // namespace orvane
