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

namespace orvane {

// One stored secret text. Tests put a fake in its place.
class SecretKeyStore {
public:
    virtual ~SecretKeyStore() = default;
    // The stored text, none when nothing is stored yet; an error when the store cannot be used (no
    // Secret Service, a keyring that stays locked, an item that is there but cannot be read): a key
    // that cannot be read is never taken for a missing one.
    virtual Result<std::optional<std::string>> lookup() = 0;
    virtual Status store(const std::string& secret) = 0;
};

// The schema the program stores its key under.
inline constexpr std::string_view cookie_key_schema_name = "io.orvanechatbox.CookieKey";

// An item that a keyring search found under the program's "item" attribute, as read.
struct KeyItem {
    bool locked = false;
    std::string schema;               // the schema name the item reports
    std::optional<std::string> text;  // the secret, when it is text
};

// The stored key text among `items`: none only when there are no items at all; an error when items
// are there but none is an unlocked item of the program's schema holding text (it may still be the
// user's key, behind a lock or in a form that this version cannot read).
Result<std::optional<std::string>> pick_stored_key(const std::vector<KeyItem>& items);

class SecretServiceKeyStore final : public SecretKeyStore {
public:
    // `item` tells apart keys of separate set-ups (tests use their own).
    explicit SecretServiceKeyStore(std::string item = "cookie-key") : item_(std::move(item)) {}
    Result<std::optional<std::string>> lookup() override;
    Status store(const std::string& secret) override;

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

// Fetches the cookie key. A new one is made and stored only when the store holds nothing at all and
// `new_key` allows it: a key that is there but damaged or unreadable is never replaced. Otherwise,
// and when a new key cannot be stored, the protection has no key: the cookie is then not written,
// and a sealed value is written back as read.
CookieProtection open_cookie_protection(SecretKeyStore& store, NewKey new_key);

// The keyring's answer, as the worker below leaves it.
struct CookieKeyAnswer {
    KeyringState state = KeyringState::Waiting;
    CookieProtection protection;  // the key once the state is Ready
};
using CookieKeyRecord = Guarded<CookieKeyAnswer>;

// Starts "keyring", which runs open_cookie_protection with `store` once and ends. A locked keyring's
// prompt may hold it for as long as the user takes, or for ever: nothing waits for it. A worker that
// cannot be started leaves the answer Unavailable.
std::shared_ptr<CookieKeyRecord> spawn_cookie_key_fetch(std::shared_ptr<SecretKeyStore> store, NewKey new_key);

}  // namespace orvane
