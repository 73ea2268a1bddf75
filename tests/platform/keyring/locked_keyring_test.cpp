// Runs under with-locked-keyring.sh: one real gnome-keyring, first unlocked, then locked (its unlock
// prompt cannot be answered), then unlocked again. A login saved sealed must come through the locked
// run whole: the key neither read nor replaced.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/settings_file.h"
#include "platform/secret_key.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

const std::string cookie = "auth=authcookie_7d41e9a0-locked-keyring";
const char* const item = "test-locked";

// Kept in the home folder that the three runs share.
std::filesystem::path shared_file(const char* name) { return std::filesystem::path(std::getenv("HOME")) / name; }

TEST(Unlocked, MakesTheKeyAndSavesTheLoginSealed) {
    SecretServiceKeyStore store(item);
    const CookieProtection protection = open_cookie_protection(store);
    ASSERT_TRUE(protection.has_key());
    const auto key = store.lookup();
    ASSERT_TRUE(key.ok() && key->has_value());
    test::write_file(shared_file("key.txt"), **key);

    Config settings = config_defaults();
    settings.vrc_cookie = cookie;
    ASSERT_TRUE(save_config(settings, protection, shared_file("config-v3.json")).ok());
    EXPECT_TRUE(is_sealed_cookie(load_config(CookieProtection(), shared_file("config-v3.json")).vrc_cookie));
}

TEST(Locked, TheKeyIsNeitherReadNorReplaced) {
    SecretServiceKeyStore store(item);
    const auto found = store.lookup();
    ASSERT_FALSE(found.ok());  // locked, which is not "nothing stored"
    EXPECT_NE(found.error().find("locked"), std::string::npos) << found.error();
    EXPECT_FALSE(open_cookie_protection(store).has_key());  // and no new key in its place
}

TEST(UnlockedAgain, TheLoginOpensWithTheSameKey) {
    SecretServiceKeyStore store(item);
    const auto key = store.lookup();
    ASSERT_TRUE(key.ok() && key->has_value());
    EXPECT_EQ(**key, test::read_file(shared_file("key.txt")));
    const Config loaded = load_config(open_cookie_protection(store), shared_file("config-v3.json"));
    EXPECT_EQ(loaded.vrc_cookie, cookie);
}

}  // namespace
}  // namespace orvane
