#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/secret_key.h"
#include "support/fake_key_store.h"

using namespace orvane;
using orvane::test::FakeKeyStore;

TEST(SecretKey, FirstStartMakesAKeyLaterStartsReuseIt) {
    FakeKeyStore store;
    const CookieProtection first = open_cookie_protection(store, NewKey::Allowed);
    ASSERT_TRUE(first.has_key());
    EXPECT_EQ(store.stores, 1);
    ASSERT_TRUE(store.stored().has_value());

    const CookieProtection second = open_cookie_protection(store, NewKey::Allowed);
    ASSERT_TRUE(second.has_key());
    EXPECT_EQ(store.stores, 1);
    EXPECT_EQ(second.unprotect(first.protect("auth=x")), "auth=x");
}

// A new key is made only when the keyring holds nothing at all under the program's item and no
// sealed login is saved: anything else that is there may be the user's key, behind a lock or in a
// form this version cannot read, and storing over it would lose every login sealed with it.
TEST(SecretKey, ANewKeyOnlyWhereNoneCanExist) {
    FakeKeyStore maker;
    const std::string sealed = open_cookie_protection(maker, NewKey::Allowed).protect("auth=x");
    const std::string good = *maker.stored();
    const KeyItem locked{true, "org.freedesktop.Secret.Generic", std::nullopt};
    const struct {
        const char* name;
        std::vector<KeyItem> items;
        bool lookup_fails;
        bool store_fails;
        NewKey new_key;
        bool has_key;
        int stores;
    } cases[] = {
        {"nothing stored, first start", {}, false, false, NewKey::Allowed, true, 1},
        {"nothing stored, a sealed login saved", {}, false, false, NewKey::Refused, false, 0},
        {"no Secret Service", {}, true, false, NewKey::Allowed, false, 0},
        {"new key cannot be stored", {}, false, true, NewKey::Allowed, false, 1},
        {"still locked", {locked}, false, false, NewKey::Allowed, false, 0},
        // what an item read before its keyring was unlocked still shows
        {"unlocked but read as another schema", {{false, "org.freedesktop.Secret.Generic", good}}, false, false,
         NewKey::Allowed, false, 0},
        {"not text", {{false, std::string(cookie_key_schema_name), std::nullopt}}, false, false, NewKey::Allowed, false,
         0},
        {"damaged", {test::readable_key("not a key")}, false, false, NewKey::Allowed, false, 0},
        {"wrong size", {test::readable_key("AAAA")}, false, false, NewKey::Allowed, false, 0},
        {"the key beside a locked item", {locked, test::readable_key(good)}, false, false, NewKey::Refused, true, 0},
        {"the key, a sealed login saved", {test::readable_key(good)}, false, false, NewKey::Refused, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyStore store(c.items);
        store.lookup_fails = c.lookup_fails;
        store.store_fails = c.store_fails;
        const CookieProtection protection = open_cookie_protection(store, c.new_key);
        EXPECT_EQ(protection.has_key(), c.has_key);
        EXPECT_EQ(store.stores, c.stores);
        if (c.stores == 0) {
            EXPECT_EQ(store.items.size(), c.items.size());
            EXPECT_EQ(store.stored(), c.items.empty() ? std::nullopt : c.items.front().text);
        }
        if (c.has_key && c.stores == 0) {
            EXPECT_EQ(protection.unprotect(sealed), "auth=x");  // the key that was there
        }
    }
}

TEST(SecretKey, NoSessionBusMeansNoKey) {
    // The real store against a bus that is not there: an error, not a hang and not a made-up key.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvane-test-bus", 1);
    SecretServiceKeyStore store("test-no-bus");
    EXPECT_FALSE(store.lookup().ok());
    EXPECT_FALSE(open_cookie_protection(store, NewKey::Allowed).has_key());
}

TEST(SecretKey, FetchedOnAWorkerThatNothingWaitsFor) {
    auto store = std::make_shared<orvane::test::HeldKeyStore>();
    const auto record = spawn_cookie_key_fetch(store, NewKey::Allowed);
    // The answer is held, as by a keyring prompt no one answers: the caller goes on at once.
    EXPECT_EQ(record->lock()->state, KeyringState::Waiting);
    EXPECT_FALSE(record->lock()->protection.has_key());
    while (!store->asked()) std::this_thread::yield();
    EXPECT_EQ(record->lock()->state, KeyringState::Waiting);

    store->release();
    while (record->lock()->state == KeyringState::Waiting) std::this_thread::yield();
    const CookieKeyAnswer answer = record->snapshot();
    EXPECT_EQ(answer.state, KeyringState::Ready);
    ASSERT_TRUE(answer.protection.has_key());
    EXPECT_TRUE(store->stored().has_value());  // a first start made the key and kept it
}

TEST(SecretKey, AKeyringThatCannotBeUsedEndsUnavailable) {
    FakeKeyStore failing;
    failing.lookup_fails = true;  // no Secret Service, or a keyring that stayed locked
    auto store = std::make_shared<orvane::test::HeldKeyStore>(failing);
    store->release();
    const auto record = spawn_cookie_key_fetch(store, NewKey::Allowed);
    while (record->lock()->state == KeyringState::Waiting) std::this_thread::yield();
    EXPECT_EQ(record->lock()->state, KeyringState::Unavailable);
    EXPECT_FALSE(record->lock()->protection.has_key());
    EXPECT_FALSE(store->stored().has_value());  // never a new key in place of a locked one
}

TEST(SecretKey, StateInTheUsersWords) {
    EXPECT_EQ(keyring_state_text(KeyringState::Waiting), "Waiting for your desktop's keyring\u2026");
    EXPECT_NE(keyring_state_text(KeyringState::Ready), "");
    EXPECT_NE(keyring_state_text(KeyringState::Unavailable), "");
}
