#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/secret_key.h"
#include "support/fake_key_store.h"

using namespace orvane;
using orvane::test::FakeKeyStore;

TEST(SecretKey, FirstStartMakesAKeyLaterStartsReuseIt) {
    FakeKeyStore store;
    const CookieProtection first = open_cookie_protection(store);
    ASSERT_TRUE(first.has_key());
    EXPECT_EQ(store.stores, 1);
    ASSERT_TRUE(store.stored.has_value());

    const CookieProtection second = open_cookie_protection(store);
    ASSERT_TRUE(second.has_key());
    EXPECT_EQ(store.stores, 1);
    EXPECT_EQ(second.unprotect(first.protect("auth=x")), "auth=x");
}

TEST(SecretKey, StoreProblems) {
    const struct {
        const char* name;
        bool lookup_fails;
        bool store_fails;
        std::optional<std::string> stored;
        bool has_key;
        int stores;
    } cases[] = {
        {"no Secret Service", true, false, std::nullopt, false, 0},
        {"new key cannot be stored", false, true, std::nullopt, false, 1},
        {"damaged key is replaced", false, false, "not a key", true, 1},
        {"key of the wrong size is replaced", false, false, "AAAA", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyStore store;
        store.lookup_fails = c.lookup_fails;
        store.store_fails = c.store_fails;
        store.stored = c.stored;
        EXPECT_EQ(open_cookie_protection(store).has_key(), c.has_key);
        EXPECT_EQ(store.stores, c.stores);
        if (c.has_key) {
            EXPECT_NE(store.stored, c.stored);
        }
    }
}

TEST(SecretKey, NoSessionBusMeansNoKey) {
    // The real store against a bus that is not there: an error, not a hang and not a made-up key.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvane-test-bus", 1);
    SecretServiceKeyStore store("test-no-bus");
    EXPECT_FALSE(store.lookup().ok());
    EXPECT_FALSE(open_cookie_protection(store).has_key());
}

TEST(SecretKey, FetchedOnAWorkerThatNothingWaitsFor) {
    auto store = std::make_shared<orvane::test::HeldKeyStore>();
    const auto record = spawn_cookie_key_fetch(store);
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
    const auto record = spawn_cookie_key_fetch(store);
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
