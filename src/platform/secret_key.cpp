#include "platform/secret_key.h"

#include <algorithm>
#include <string_view>

#include "platform/base64.h"
#include "platform/thread.h"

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
    // Found by "item" alone: a locked keyring hides every other attribute (the schema name too), and
    // a key that is only locked must never read as missing, or a new one would replace it.
    static const SecretSchema by_item = [] {
        SecretSchema s = *cookie_key_schema();
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        return s;
    }();
    GError* error = nullptr;
    GHashTable* attributes = secret_attributes_build(&by_item, "item", item_.c_str(), nullptr);
    // Unlocking may prompt the user and take as long as they do.
    GList* items = secret_service_search_sync(
        nullptr, &by_item, attributes,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &error);
    g_hash_table_unref(attributes);
    if (error) return make_error(take_error(error, "keyring lookup"));

    bool locked = false;
    std::optional<std::string> found;
    for (GList* at = items; at && !found; at = at->next) {
        SecretItem* item = static_cast<SecretItem*>(at->data);
        if (secret_item_get_locked(item)) {
            locked = true;
            continue;
        }
        gchar* schema = secret_item_get_schema_name(item);
        const bool ours = schema && std::string_view(schema) == cookie_key_schema()->name;
        g_free(schema);
        SecretValue* value = ours ? secret_item_get_secret(item) : nullptr;
        if (!value) continue;
        if (const gchar* text = secret_value_get_text(value)) found = std::string(text);
        secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    if (found) return found;
    if (locked) return make_error("keyring lookup: the keyring stays locked");
    return std::optional<std::string>{};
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

std::shared_ptr<CookieKeyRecord> spawn_cookie_key_fetch(std::shared_ptr<SecretKeyStore> store) {
    auto record = std::make_shared<CookieKeyRecord>();
    const Status started = spawn_named_thread("keyring", [record, store] {
        CookieProtection protection = open_cookie_protection(*store);
        auto answer = record->lock();
        answer->state = protection.has_key() ? KeyringState::Ready : KeyringState::Unavailable;
        answer->protection = std::move(protection);
    });
    if (!started) record->lock()->state = KeyringState::Unavailable;
    return record;
}

}  // namespace orvane
