#include "platform/secret_key.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base64.h"
#include "platform/thread.h"

#include <libsecret/secret.h>
#include <sodium.h>

namespace orvane {

namespace {

const SecretSchema* cookie_key_schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = cookie_key_schema_name.data();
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

Result<std::optional<StoredKey>> pick_stored_key(const std::vector<KeyItem>& items) {
    for (const KeyItem& item : items) {
        if (!item.locked && item.schema == cookie_key_schema_name && item.text) {
            return std::optional<StoredKey>(StoredKey{item.text, item.label});
        }
    }
    if (items.empty()) return std::optional<StoredKey>{};
    if (std::any_of(items.begin(), items.end(), [](const KeyItem& item) { return item.locked; })) {
        return make_error("keyring lookup: the keyring stays locked");
    }
    return std::optional<StoredKey>(StoredKey{std::nullopt, items.front().label});
}

namespace {

// Items whose "item" attribute names this set-up's key, found by that alone: a locked keyring hides
// every other attribute (the schema name too), and a key that is only locked must never read as
// missing, or a new one would replace it.
GList* search_key_items(const std::string& item, int flags, GError** error) {
    static const SecretSchema by_item = [] {
        SecretSchema s = *cookie_key_schema();
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        return s;
    }();
    GHashTable* attributes = secret_attributes_build(&by_item, "item", item.c_str(), nullptr);
    GList* items = secret_service_search_sync(nullptr, &by_item, attributes,
                                              static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | flags), nullptr, error);
    g_hash_table_unref(attributes);
    return items;
}

KeyItem read_key_item(SecretItem* item) {
    KeyItem read;
    read.locked = secret_item_get_locked(item);
    if (gchar* schema = secret_item_get_schema_name(item)) {
        read.schema = schema;
        g_free(schema);
    }
    if (gchar* label = secret_item_get_label(item)) {
        read.label = label;
        g_free(label);
    }
    if (SecretValue* value = secret_item_get_secret(item)) {
        if (const gchar* text = secret_value_get_text(value)) read.text = std::string(text);
        secret_value_unref(value);
    }
    return read;
}

// Every item of a search, read; the list is freed.
std::vector<KeyItem> read_key_items(GList* items) {
    std::vector<KeyItem> read;
    for (GList* at = items; at; at = at->next) read.push_back(read_key_item(static_cast<SecretItem*>(at->data)));
    g_list_free_full(items, g_object_unref);
    return read;
}

}  // namespace

Result<std::optional<StoredKey>> SecretServiceKeyStore::lookup() {
    // Unlocking what the search finds may prompt the user and take as long as they do.
    GError* error = nullptr;
    const std::vector<KeyItem> found =
        read_key_items(search_key_items(item_, SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS, &error));
    if (error) return make_error(take_error(error, "keyring lookup"));
    if (found.empty()) return std::optional<StoredKey>{};
    if (auto key = pick_stored_key(found); key && *key && (*key)->text) return key;

    // Items that the search unlocked keep what they showed while locked (a generic schema name in
    // place of ours), so they are read again from a search made after the unlock.
    const std::vector<KeyItem> again = read_key_items(search_key_items(item_, SECRET_SEARCH_LOAD_SECRETS, &error));
    if (error) return make_error(take_error(error, "keyring lookup"));
    // Gone between the two searches (deleted meanwhile) still counts as there: never a new key then.
    if (again.empty()) return make_error("keyring lookup: the stored key went away while it was read");
    return pick_stored_key(again);
}

Status SecretServiceKeyStore::store(const std::string& secret) {
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_sync(cookie_key_schema(), SECRET_COLLECTION_DEFAULT, cookie_key_label.data(),
                                   secret.c_str(), nullptr, &error, "item", item_.c_str(), nullptr);
    if (error || !stored) return make_error(take_error(error, "keyring store"));
    return ok_status();
}

FileLock SecretServiceKeyStore::hold_for_new_key() {
    // The user's runtime folder is the user's alone and shared by all of the user's sessions' copies,
    // whatever settings folder each uses.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return {};
    auto lock = lock_file(std::filesystem::path(runtime) / "orvane-chatbox-new-key.lock", true);
    return lock ? std::move(*lock) : FileLock();
}

namespace {

// The key an item holds; an item that holds none is named by its label. A damaged key stays: a
// login sealed with it is lost either way, and what is there may be a later version's; the user can
// remove it from the keyring.
CookieKeyAnswer answer_from(const StoredKey& stored) {
    if (stored.text) {
        if (const auto key = decode_key(*stored.text)) return {KeyringState::Ready, CookieProtection(*key), {}};
    }
    return {KeyringState::Unreadable, {}, stored.label};
}

CookieKeyAnswer unavailable() { return {KeyringState::Unavailable, {}, {}}; }

}  // namespace

CookieKeyAnswer fetch_cookie_key(SecretKeyStore& store, NewKey new_key) {
    auto stored = store.lookup();
    if (!stored) return unavailable();
    if (*stored) return answer_from(**stored);
    if (new_key == NewKey::Refused) return unavailable();

    // Copies that start at once all find nothing: one at a time, each looks again, and only the first
    // stores a key.
    const FileLock one_at_a_time = store.hold_for_new_key();
    stored = store.lookup();
    if (!stored) return unavailable();
    if (!*stored) {
        const auto key = random_cookie_key();
        if (!key || !store.store(encode_key(*key))) return unavailable();
        // A store replaces what is stored under the item, by a copy that took no lock too: the key in
        // use is the one the keyring holds now, never the one this copy made.
        stored = store.lookup();
        if (!stored || !*stored) return unavailable();
    }
    return answer_from(**stored);
}

std::shared_ptr<CookieKeyRecord> spawn_cookie_key_fetch(std::shared_ptr<SecretKeyStore> store, NewKey new_key) {
    auto record = std::make_shared<CookieKeyRecord>();
    const Status started = spawn_named_thread("keyring", [record, store, new_key] {
        CookieKeyAnswer fetched = fetch_cookie_key(*store, new_key);
        *record->lock() = std::move(fetched);
    });
    if (!started) record->lock()->state = KeyringState::Unavailable;
    return record;
}

}  // namespace orvane
