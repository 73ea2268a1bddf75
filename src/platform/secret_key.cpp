#include "platform/secret_key.h"

#include <algorithm>

#include "platform/base64.h"

#include <libsecret/secret.h>
#include <sodium.h>

namespace orvane {

namespace {

const SecretSchema* cookie_key_schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "io.orvanechatbox.CookieKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "item";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

std::string take_error(GError* error, const char* what) {
    std::string message = what;
    if (error) {
        message += ": ";
        message += error->message;
        g_error_free(error);
    }
    return message;
}

std::string encode_key(const CookieKey& key) { return base64_encode(key.data(), key.size()); }

std::optional<CookieKey> decode_key(const std::string& text) {
    const auto bytes = base64_decode(text);
    if (!bytes || bytes->size() != CookieKey{}.size()) return std::nullopt;
    CookieKey key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

}  // namespace

Result<std::optional<std::string>> SecretServiceKeyStore::lookup() {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(cookie_key_schema(), nullptr, &error, "item", item_.c_str(), nullptr);
    if (error) return make_error(take_error(error, "keyring lookup"));
    if (!secret) return std::optional<std::string>{};
    std::string text = secret;
    secret_password_free(secret);
    return std::optional<std::string>{std::move(text)};
}

Status SecretServiceKeyStore::store(const std::string& secret) {
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_sync(cookie_key_schema(), SECRET_COLLECTION_DEFAULT, "Orvane Chatbox login cookie key",
                                   secret.c_str(), nullptr, &error, "item", item_.c_str(), nullptr);
    if (error || !stored) return make_error(take_error(error, "keyring store"));
    return ok_status();
}

CookieProtection open_cookie_protection(SecretKeyStore& store) {
    const auto stored = store.lookup();
    if (!stored) return {};
    if (*stored) {
        if (const auto key = decode_key(**stored)) return CookieProtection(*key);
    }
    // Nothing could have been sealed with a missing or damaged key, so a new one loses nothing.
    const auto key = random_cookie_key();
    if (!key || !store.store(encode_key(*key))) return {};
    return CookieProtection(*key);
}

CookieProtection open_cookie_protection() {
    SecretServiceKeyStore store;
    return open_cookie_protection(store);
}

}  // namespace orvane
