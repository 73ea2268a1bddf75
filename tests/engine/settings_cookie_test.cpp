#include <gtest/gtest.h>

#include "engine/settings_file.h"
#include "support/fake_key_store.h"
#include "support/temp_dir.h"
#include "support/config_print.h"

using namespace orvane;
using orvane::test::FakeKeyStore;
using orvane::test::TempDir;

namespace {

const std::string cookie = "auth=authcookie_5f0e7c2a-91d3-4b6e-a0c1-0d9b3e8f7a21";

Config signed_in() {
    Config c = config_defaults();
    c.port = 9100;
    c.avatars = {{"avtr_1", "One"}};
    c.vrc_cookie = cookie;
    return c;
}

std::string cookie_line(const std::string& file) {
    const auto at = file.find("\"vrc_cookie\": ");
    return file.substr(at, file.find('\n', at) - at);
}

// The value of that line, as stored (sealed values hold no escapes).
std::string cookie_value(const std::string& file) {
    const std::string line = cookie_line(file);
    const auto start = line.find(": \"") + 3;
    return line.substr(start, line.rfind('"') - start);
}

}  // namespace

TEST(SettingsCookie, NeverWrittenInTheClear) {
    TempDir dir;
    const auto path = dir / "OrvaneChatbox/config-v3.json";
    FakeKeyStore store;
    const CookieProtection protection = open_cookie_protection(store, NewKey::Allowed);
    ASSERT_TRUE(save_config(signed_in(), protection, path).ok());
    const std::string file = orvane::test::read_file(path);
    EXPECT_EQ(file.find("authcookie"), std::string::npos);
    EXPECT_EQ(cookie_line(file).find("\"vrc_cookie\": \"" + std::string(sealed_cookie_marker)), 0u) << file;

    // The next start fetches the same key and signs in again.
    EXPECT_THAT(load_config(open_cookie_protection(store, NewKey::Allowed), path), orvane::test::SameConfig(signed_in()));
}

TEST(SettingsCookie, WithoutSecretServiceTheCookieIsNotWritten) {
    TempDir dir;
    const auto path = dir / "config-v3.json";
    FakeKeyStore store;
    store.lookup_fails = true;
    const CookieProtection protection = open_cookie_protection(store, NewKey::Allowed);
    const Config settings = signed_in();
    ASSERT_TRUE(save_config(settings, protection, path).ok());
    const std::string file = orvane::test::read_file(path);
    EXPECT_EQ(cookie_line(file), "\"vrc_cookie\": \"\",");

    Config expected = signed_in();
    expected.vrc_cookie.clear();
    EXPECT_THAT(load_config(protection, path), orvane::test::SameConfig(expected));
}

TEST(SettingsCookie, SealedValueThatCannotBeOpenedStaysAsReadWithEverythingElse) {
    TempDir dir;
    const auto path = dir / "config-v3.json";
    const CookieProtection written_with(*random_cookie_key());
    ASSERT_TRUE(save_config(signed_in(), written_with, path).ok());

    Config expected = signed_in();
    expected.vrc_cookie.clear();
    // Not opened (another key: another machine, a reset keyring; no key yet; a damaged value): the
    // sealed text is kept, a value to write back and never a cookie to use, and the rest is read.
    const std::string file = orvane::test::read_file(path);
    std::string damaged = file;
    const auto at = damaged.find(sealed_cookie_marker) + sealed_cookie_marker.size();
    damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
    const struct {
        const char* name;
        std::string text;
        CookieProtection protection;
    } cases[] = {
        {"another key", file, CookieProtection(*random_cookie_key())},
        {"no key yet", file, CookieProtection()},
        {"damaged", damaged, written_with},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvane::test::write_file(path, c.text);
        Config unopened = load_config(c.protection, path);
        EXPECT_EQ(unopened.vrc_cookie, cookie_value(c.text));
        // and a save with the key at hand writes it back as it was read
        ASSERT_TRUE(save_config(unopened, c.protection, path).ok());
        EXPECT_EQ(cookie_line(orvane::test::read_file(path)), cookie_line(c.text));
        unopened.vrc_cookie.clear();
        EXPECT_THAT(unopened, orvane::test::SameConfig(expected));
    }
}

TEST(SettingsCookie, WithoutTheKeyASealedCookieIsWrittenBackAsRead) {
    // The keyring cannot be used (no Secret Service, a locked keyring, a cancelled prompt): the saved
    // login stays in the file through any number of saves, so the next start with the key has it.
    TempDir dir;
    const auto path = dir / "config-v3.json";
    FakeKeyStore store;
    const CookieProtection keyed = open_cookie_protection(store, NewKey::Allowed);
    ASSERT_TRUE(save_config(signed_in(), keyed, path).ok());
    const std::string sealed_line = cookie_line(orvane::test::read_file(path));

    const CookieProtection no_key;
    Config loaded = load_config(no_key, path);
    EXPECT_TRUE(is_sealed_cookie(loaded.vrc_cookie));  // kept as read, not opened and not dropped
    loaded.port = 9200;
    ASSERT_TRUE(save_config(loaded, no_key, path).ok());
    EXPECT_EQ(cookie_line(orvane::test::read_file(path)), sealed_line);

    Config expected = signed_in();
    expected.port = 9200;
    EXPECT_TRUE(load_config(keyed, path) == expected);
}

TEST(SettingsCookie, PlainCookieIsTakenAndSealedAtTheNextSave) {
    TempDir dir;
    const auto path = dir / "config-v3.json";
    orvane::test::write_file(path, R"({"port": 9100, "avatars": [["avtr_1", "One"]], "vrc_cookie": ")" + cookie +
                                       R"("})");
    FakeKeyStore store;
    const CookieProtection protection = open_cookie_protection(store, NewKey::Allowed);
    Config loaded = load_config(protection, path);
    EXPECT_THAT(loaded, orvane::test::SameConfig(signed_in()));

    loaded.show_date = true;  // the next change of any setting
    ASSERT_TRUE(save_config(loaded, protection, path).ok());
    EXPECT_EQ(orvane::test::read_file(path).find("authcookie"), std::string::npos);
    EXPECT_THAT(load_config(protection, path), orvane::test::SameConfig(loaded));
}

TEST(SettingsCookie, KeyringAskedOnceNotPerSave) {
    TempDir dir;
    const auto path = dir / "config-v3.json";
    FakeKeyStore store;
    const CookieProtection protection = open_cookie_protection(store, NewKey::Allowed);
    // A first start: nothing found, looked for again under the lock of a new key, read back once stored.
    const int asked_at_start = store.lookups;
    EXPECT_EQ(asked_at_start, 3);
    Config c = signed_in();
    for (int frame = 0; frame < 30; ++frame) {
        c.avatar_height = 1.0f + static_cast<float>(frame) / 10.0f;  // a slider dragged frame by frame
        ASSERT_TRUE(save_config(c, protection, path).ok());
    }
    EXPECT_THAT(load_config(protection, path), orvane::test::SameConfig(c));
    EXPECT_EQ(store.lookups, asked_at_start);
    EXPECT_EQ(store.stores, 1);
}
