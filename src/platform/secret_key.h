#pragma once
// Where the cookie key lives: the desktop's Secret Service (GNOME Keyring, KWallet ...) through
// libsecret. The key is read once at start and kept in a CookieProtection, so saving the settings
// never talks to the keyring.
#include <memory>
#include <optional>
#include <string>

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
    // Secret Service, or a keyring that stays locked: a locked key is never taken for a missing one).
    virtual Result<std::optional<std::string>> lookup() = 0;
    virtual Status store(const std::string& secret) = 0;
};

class SecretServiceKeyStore final : public SecretKeyStore {
public:
    // `item` tells apart keys of separate set-ups (tests use their own).
    explicit SecretServiceKeyStore(std::string item = "cookie-key") : item_(std::move(item)) {}
    Result<std::optional<std::string>> lookup() override;
    Status store(const std::string& secret) override;

private:
    std::string item_;
};

// Fetches the cookie key, making and storing a new one when none (or a damaged one) is stored.
// When the store cannot be used, or a new key cannot be stored, the protection has no key: the
// cookie is then not written at all.
CookieProtection open_cookie_protection(SecretKeyStore& store);

// open_cookie_protection with the desktop's Secret Service.
CookieProtection open_cookie_protection();

// The keyring's answer, as the worker below leaves it.
struct CookieKeyAnswer {
    KeyringState state = KeyringState::Waiting;
    CookieProtection protection;  // the key once the state is Ready
};
using CookieKeyRecord = Guarded<CookieKeyAnswer>;

// Starts "keyring", which runs open_cookie_protection with `store` once and ends. A locked keyring's
// prompt may hold it for as long as the user takes, or for ever: nothing waits for it. A worker that
// cannot be started leaves the answer Unavailable.
std::shared_ptr<CookieKeyRecord> spawn_cookie_key_fetch(std::shared_ptr<SecretKeyStore> store);

}  // namespace orvane
