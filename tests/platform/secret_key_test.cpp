#include <gtest/gtest.h>

#include <cstdlib>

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
