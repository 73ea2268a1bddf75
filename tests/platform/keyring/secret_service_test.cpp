// Runs under with-keyring.sh: a private session bus with an unlocked gnome-keyring.
#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "engine/settings_file.h"
#include "platform/base64.h"
#include "platform/file_lock.h"
#include "platform/secret_key.h"
#include "support/child_process.h"
#include "support/eventually.h"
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
    EXPECT_EQ(*after, (StoredKey{"second", std::string(cookie_key_label)}));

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
// are no key, which the daemon may hand back as text or not; text of the wrong length or not base64)
// is never taken for nothing, and no new key is stored beside or over it. The answer names the item
// by its label, for the user to remove it.
TEST(SecretService, AnItemThatCannotBeReadIsNamedAndNeverReplaced) {
    const struct {
        const char* item;
        const char* schema;
        std::string secret;
        const char* content_type;
    } cases[] = {
        {"test-foreign-schema", "org.example.Other", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", "text/plain"},
        {"test-binary-secret", cookie_key_schema_name.data(), std::string("\x01\xff\x00\x02", 4),
         "application/octet-stream"},
        {"test-short-key", cookie_key_schema_name.data(), "AAAA", "text/plain"},
        {"test-not-base64", cookie_key_schema_name.data(), "not a key at all, not even base64!!!!!!!!!!", "text/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        plant(c.schema, c.item, c.secret, c.content_type);
        SecretServiceKeyStore store(c.item);
        const CookieKeyAnswer answer = fetch_cookie_key(store, NewKey::Allowed);
        EXPECT_EQ(answer.state, KeyringState::Unreadable);
        EXPECT_FALSE(answer.protection.has_key());
        EXPECT_EQ(answer.item_label, "planted");
        EXPECT_EQ(secrets_under(c.item), std::vector<std::string>{c.secret});
    }
}

// The read-back rule against the real keyring: another copy of the program that stores its key
// right after this one did (replacing it, as a store does) decides the key in use.
TEST(SecretService, TheKeyReadBackIsTheKeyInUse) {
    class AnotherCopyStoresToo final : public SecretKeyStore {
    public:
        SecretServiceKeyStore real{"test-read-back"};
        std::string theirs = base64_encode(random_cookie_key()->data(), CookieKey{}.size());
        Result<std::optional<StoredKey>> lookup() override { return real.lookup(); }
        Status store(const std::string& secret) override {
            if (auto stored = real.store(secret); !stored) return stored;
            return real.store(theirs);
        }
    } store;
    const CookieKeyAnswer answer = fetch_cookie_key(store, NewKey::Allowed);
    ASSERT_EQ(answer.state, KeyringState::Ready);
    EXPECT_EQ(secrets_under("test-read-back"), std::vector<std::string>{store.theirs});
    // A login sealed now opens at the next start, with the key the keyring holds.
    const std::string sealed = answer.protection.protect("auth=read-back");
    SecretServiceKeyStore next_start("test-read-back");
    EXPECT_EQ(open_cookie_protection(next_start, NewKey::Refused).unprotect(sealed), "auth=read-back");
}

// Copies of the program (separate processes, as from two settings folders or a double start) that
// all find no key at once: every login each of them sealed opens with the key the keyring keeps.
TEST(SecretService, CopiesStartingAtOnceMakeOneKey) {
    constexpr int rounds = 5, copies = 6;
    for (int round = 0; round < rounds; ++round) {
        const std::string item = "test-race-" + std::to_string(round);
        std::vector<std::unique_ptr<test::ChildProcess>> started;
        for (int copy = 0; copy < copies; ++copy) {
            started.push_back(std::make_unique<test::ChildProcess>(std::vector<std::string>{
                COOKIE_KEY_TOOL, "--item", item, "seal", "auth=copy-" + std::to_string(copy)}));
        }
        SecretServiceKeyStore store(item);
        for (int copy = 0; copy < copies; ++copy) {
            SCOPED_TRACE("round " + std::to_string(round) + ", copy " + std::to_string(copy));
            ASSERT_EQ(started[copy]->wait(std::chrono::seconds(30)), 0) << started[copy]->output();
            std::string sealed = started[copy]->output();
            while (!sealed.empty() && sealed.back() == '\n') sealed.pop_back();
            EXPECT_EQ(open_cookie_protection(store, NewKey::Refused).unprotect(sealed), "auth=copy-" + std::to_string(copy));
        }
        EXPECT_EQ(secrets_under(item).size(), 1u);
    }
}

// While one copy holds the user's lock for a new key (it is making one), another copy that found no
// key waits for it and stores none; once the lock is let go it looks again and stores the one key.
TEST(SecretService, NoKeyIsStoredWhileAnotherCopyMakesOne) {
    const std::string item = "test-key-lock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    const std::filesystem::path lock_path = std::filesystem::path(runtime) / "orvane-chatbox-new-key.lock";
    auto making = lock_file(lock_path, true);
    ASSERT_TRUE(making.ok()) << making.error();
    ASSERT_TRUE(making->held());

    test::ChildProcess copy({COOKIE_KEY_TOOL, "--item", item, "seal", "auth=waited"});
    // The system lists the copy's request as blocked ("-> FLOCK ... PID") once it waits for the lock.
    const std::string waiting = std::to_string(copy.pid());
    const bool waits = test::eventually(
        [&] {
            const std::string locks = test::read_file("/proc/locks");
            std::istringstream lines(locks);
            for (std::string line; std::getline(lines, line);) {
                std::istringstream words(line);
                std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
                if (w.size() > 5 && w[1] == "->" && w[2] == "FLOCK" && w[5] == waiting) return true;
            }
            return false;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(waits) << copy.output();
    EXPECT_TRUE(secrets_under(item).empty());
    EXPECT_TRUE(test::process_runs(copy.pid()));

    *making = FileLock();  // let go
    ASSERT_EQ(copy.wait(std::chrono::seconds(30)), 0) << copy.output();
    EXPECT_EQ(secrets_under(item).size(), 1u);
}
