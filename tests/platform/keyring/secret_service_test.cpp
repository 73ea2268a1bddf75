// Runs under with-keyring.sh: a private session bus with an unlocked gnome-keyring.
#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include "engine/settings_file.h"
#include "platform/secret_key.h"
#include "support/temp_dir.h"
#include "support/config_print.h"

using namespace orvane;
using orvane::test::TempDir;

TEST(SecretService, StoresAndFindsTheKey) {
    SecretServiceKeyStore store("test-store-and-find");
    const auto before = store.lookup();
    ASSERT_TRUE(before.ok()) << before.error();
    EXPECT_FALSE(before->has_value());

    ASSERT_TRUE(store.store("first").ok());
    ASSERT_TRUE(store.store("second").ok());  // replaces, not adds
    const auto after = store.lookup();
    ASSERT_TRUE(after.ok()) << after.error();
    EXPECT_EQ(*after, std::optional<std::string>("second"));

    // Items of other set-ups stay apart.
    const auto other = SecretServiceKeyStore("test-other").lookup();
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(other->has_value());
}

TEST(SecretService, CookieSurvivesARestartButNeverReachesTheFile) {
    TempDir dir;
    const auto path = dir / "OrvaneChatbox/config-v3.json";
    Config settings = config_defaults();
    settings.vrc_cookie = "auth=authcookie_9c1d2e3f-live-keyring";
    settings.avatars = {{"avtr_1", "One"}};

    {
        SecretServiceKeyStore store("test-restart");
        const CookieProtection protection = open_cookie_protection(store, NewKey::Allowed);
        ASSERT_TRUE(protection.has_key());
        ASSERT_TRUE(save_config(settings, protection, path).ok());
    }
    const std::string file = orvane::test::read_file(path);
    EXPECT_EQ(file.find("authcookie"), std::string::npos);
    EXPECT_NE(file.find(sealed_cookie_marker), std::string::npos);

    // A new start: a new store object, the key fetched from the keyring again.
    SecretServiceKeyStore store("test-restart");
    EXPECT_THAT(load_config(open_cookie_protection(store, NewKey::Allowed), path), orvane::test::SameConfig(settings));
}

namespace {

// Plants an item under the attribute "item" = `item`, as another program or another version of this
// one might leave it; `schema` names its schema, `content_type` its secret's.
void plant(const char* schema_name, const std::string& item, const std::string& secret, const char* content_type) {
    SecretSchema schema{};
    schema.name = schema_name;
    schema.attributes[0].name = "item";
    schema.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    GError* error = nullptr;
    GHashTable* attributes = secret_attributes_build(&schema, "item", item.c_str(), nullptr);
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), content_type);
    ASSERT_TRUE(secret_service_store_sync(nullptr, &schema, attributes, SECRET_COLLECTION_DEFAULT, "planted", value,
                                          nullptr, &error))
        << (error ? error->message : "");
    secret_value_unref(value);
    g_hash_table_unref(attributes);
}

// Every secret stored under "item" = `item`, whatever its schema, as bytes.
std::vector<std::string> secrets_under(const std::string& item) {
    SecretSchema any{};
    any.name = "any";
    any.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    any.attributes[0].name = "item";
    any.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    GHashTable* attributes = secret_attributes_build(&any, "item", item.c_str(), nullptr);
    GList* items = secret_service_search_sync(
        nullptr, &any, attributes, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, nullptr);
    g_hash_table_unref(attributes);
    std::vector<std::string> out;
    for (GList* at = items; at; at = at->next) {
        SecretValue* value = secret_item_get_secret(static_cast<SecretItem*>(at->data));
        if (!value) continue;
        gsize size = 0;
        const gchar* bytes = secret_value_get(value, &size);
        out.emplace_back(bytes, size);
        secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    return out;
}

}  // namespace

// What is there under the program's item but cannot be read as its key (another schema; bytes that
// are no key, which the daemon may hand back as text or not) is never taken for nothing, and no new
// key is stored beside or over it.
TEST(SecretService, AnItemThatCannotBeReadIsNeverReplaced) {
    const struct {
        const char* item;
        const char* schema;
        std::string secret;
        const char* content_type;
    } cases[] = {
        {"test-foreign-schema", "org.example.Other", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", "text/plain"},
        {"test-binary-secret", cookie_key_schema_name.data(), std::string("\x01\xff\x00\x02", 4),
         "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        plant(c.schema, c.item, c.secret, c.content_type);
        SecretServiceKeyStore store(c.item);
        EXPECT_FALSE(open_cookie_protection(store, NewKey::Allowed).has_key());
        EXPECT_EQ(secrets_under(c.item), std::vector<std::string>{c.secret});
    }
}
