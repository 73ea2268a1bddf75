// Runs under with-keyring.sh: a private session bus with an unlocked gnome-keyring.
#include <gtest/gtest.h>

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
        const CookieProtection protection = open_cookie_protection(store);
        ASSERT_TRUE(protection.has_key());
        ASSERT_TRUE(save_config(settings, protection, path).ok());
    }
    const std::string file = orvane::test::read_file(path);
    EXPECT_EQ(file.find("authcookie"), std::string::npos);
    EXPECT_NE(file.find(sealed_cookie_marker), std::string::npos);

    // A new start: a new store object, the key fetched from the keyring again.
    SecretServiceKeyStore store("test-restart");
    EXPECT_THAT(load_config(open_cookie_protection(store), path), orvane::test::SameConfig(settings));
}
