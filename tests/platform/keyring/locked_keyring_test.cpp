// Runs under with-locked-keyring.sh: one real gnome-keyring, first unlocked, then locked (its unlock
// prompt cannot be answered), then unlocked again. A login saved sealed must come through the locked
// run whole: the key neither read nor replaced, the sealed cookie written back as it was read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/settings_file.h"
#include "platform/secret_key.h"
#include "support/gui/app_fixture.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

const std::string cookie = "auth=authcookie_7d41e9a0-locked-keyring";
const char* const item = "test-locked";

// Kept in the home folder that the three runs share.
std::filesystem::path shared_file(const char* name) { return std::filesystem::path(std::getenv("HOME")) / name; }

std::string cookie_line(const std::string& file) {
    const auto at = file.find("\"vrc_cookie\": ");
    return file.substr(at, file.find('\n', at) - at);
}

TEST(Unlocked, MakesTheKeyAndSavesTheLoginSealed) {
    SecretServiceKeyStore store(item);
    const CookieProtection protection = open_cookie_protection(store, NewKey::Allowed);
    ASSERT_TRUE(protection.has_key());
    const auto key = store.lookup();
    ASSERT_TRUE(key.ok() && key->has_value() && (*key)->text);
    test::write_file(shared_file("key.txt"), *(*key)->text);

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
    EXPECT_FALSE(open_cookie_protection(store, NewKey::Allowed).has_key());  // and no new key in its place
}

class LockedWindow : public test::AppFixture {};

TEST_F(LockedWindow, KeepsTheSavedLoginThroughSaves) {
    const std::string before = test::read_file(shared_file("config-v3.json"));
    test::write_file(settings_file(), before);
    key_store = std::make_shared<SecretServiceKeyStore>(item);
    start("settings");
    for (int i = 0; i < 10000 && app->shared()->lock()->keyring == KeyringState::Waiting; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(app->shared()->lock()->keyring, KeyringState::Unavailable);
    run(0.5);
    EXPECT_TRUE(drew(std::string(keyring_state_text(KeyringState::Unavailable))));
    EXPECT_TRUE(app->workers().session->awaits_saved_login());

    app->shared()->lock()->config.port = 9123;
    frame();
    const std::string after = test::read_file(settings_file());
    EXPECT_EQ(cookie_line(after), cookie_line(before));
    test::write_file(shared_file("config-v3.json"), after);
}

TEST(UnlockedAgain, TheLoginOpensWithTheSameKey) {
    SecretServiceKeyStore store(item);
    const auto key = store.lookup();
    ASSERT_TRUE(key.ok() && key->has_value());
    EXPECT_EQ((*key)->text, test::read_file(shared_file("key.txt")));
    const Config loaded = load_config(open_cookie_protection(store, NewKey::Refused), shared_file("config-v3.json"));
    EXPECT_EQ(loaded.vrc_cookie, cookie);
    EXPECT_EQ(loaded.port, 9123);  // the change made while the keyring was locked
}

}  // namespace
}  // namespace orvane
