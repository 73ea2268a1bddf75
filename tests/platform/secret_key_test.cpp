#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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
    const KeyItem locked{true, "org.freedesktop.Secret.Generic", std::nullopt, "Orvane Chatbox login cookie key"};
    const auto item = [](const char* schema, std::optional<std::string> text, const char* label) {
        return KeyItem{false, schema, std::move(text), label};
    };
    const std::string ours(cookie_key_schema_name);
    using S = KeyringState;
    const struct {
        const char* name;
        std::vector<KeyItem> items;
        bool lookup_fails;
        bool store_fails;
        NewKey new_key;
        KeyringState state;
        const char* item_label;  // Unreadable: the item named
        int stores;
    } cases[] = {
        {"nothing stored, first start", {}, false, false, NewKey::Allowed, S::Ready, "", 1},
        {"nothing stored, a sealed login saved", {}, false, false, NewKey::Refused, S::Unavailable, "", 0},
        {"no Secret Service", {}, true, false, NewKey::Allowed, S::Unavailable, "", 0},
        {"new key cannot be stored", {}, false, true, NewKey::Allowed, S::Unavailable, "", 1},
        {"still locked", {locked}, false, false, NewKey::Allowed, S::Unavailable, "", 0},
        {"locked beside one that is no key", {item(ours.c_str(), "AAAA", "Short"), locked}, false, false,
         NewKey::Allowed, S::Unreadable, "Short", 0},
        // what an item read before its keyring was unlocked still shows
        {"unlocked but read as another schema", {item("org.freedesktop.Secret.Generic", good, "Generic")}, false,
         false, NewKey::Allowed, S::Unreadable, "Generic", 0},
        {"not text", {item(ours.c_str(), std::nullopt, "Bytes")}, false, false, NewKey::Allowed, S::Unreadable,
         "Bytes", 0},
        {"damaged", {item(ours.c_str(), "not a key", "Damaged")}, false, false, NewKey::Allowed, S::Unreadable,
         "Damaged", 0},
        {"wrong size", {item(ours.c_str(), "AAAA", "Short")}, false, false, NewKey::Refused, S::Unreadable, "Short", 0},
        {"the key beside a locked item", {locked, test::readable_key(good)}, false, false, NewKey::Refused, S::Ready,
         "", 0},
        {"the key, a sealed login saved", {test::readable_key(good)}, false, false, NewKey::Refused, S::Ready, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyStore store(c.items);
        store.lookup_fails = c.lookup_fails;
        store.store_fails = c.store_fails;
        const CookieKeyAnswer answer = fetch_cookie_key(store, c.new_key);
        EXPECT_EQ(answer.state, c.state);
        EXPECT_EQ(answer.protection.has_key(), c.state == S::Ready);
        EXPECT_EQ(answer.item_label, c.item_label);
        EXPECT_EQ(store.stores, c.stores);
        if (c.stores == 0) {
            EXPECT_EQ(store.items.size(), c.items.size());
            EXPECT_EQ(store.stored(), c.items.empty() ? std::nullopt : c.items.front().text);
        }
        if (c.state == S::Ready && c.stores == 0) {
            EXPECT_EQ(answer.protection.unprotect(sealed), "auth=x");  // the key that was there
        }
    }
}

// Copies of the program that start at once (one settings folder or several) all find no key. The
// key in use is the one the keyring holds after the store, whoever stored it: a login sealed with
// any other would not open at the next start.
TEST(SecretKey, TheKeyInUseIsTheOneTheKeyringHolds) {
    const CookieKey theirs = *random_cookie_key();
    const std::string their_text = FakeKeyStore::encoded(theirs);
    const auto store_theirs = [&](FakeKeyStore& s) { s.items = {test::readable_key(their_text)}; };
    const auto store_damaged = [](FakeKeyStore& s) { s.items = {KeyItem{false, "x", "?", "Damaged"}}; };
    const auto remove_all = [](FakeKeyStore& s) { s.items.clear(); };
    using S = KeyringState;
    const struct {
        const char* name;
        std::function<void(FakeKeyStore&)> while_held, after_store;
        KeyringState state;
        bool theirs;  // the key in use is the other copy's
        int stores;
    } cases[] = {
        {"alone", {}, {}, S::Ready, false, 1},
        {"another copy stored first, while this one waited", store_theirs, {}, S::Ready, true, 0},
        {"another copy replaced it right after", {}, store_theirs, S::Ready, true, 1},
        {"something that is no key replaced it", {}, store_damaged, S::Unreadable, false, 1},
        {"gone when read back", {}, remove_all, S::Unavailable, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyStore store;
        store.while_held = c.while_held;
        store.after_store = c.after_store;
        const CookieKeyAnswer answer = fetch_cookie_key(store, NewKey::Allowed);
        EXPECT_EQ(answer.state, c.state);
        EXPECT_EQ(store.holds, 1);
        EXPECT_EQ(store.stores, c.stores);
        if (c.state != S::Ready) continue;
        // Sealed with the key in use, opened with the key the keyring holds (as the next start does).
        const std::string sealed = answer.protection.protect("auth=x");
        FakeKeyStore next_start(store.items);
        EXPECT_EQ(open_cookie_protection(next_start, NewKey::Refused).unprotect(sealed), "auth=x");
        EXPECT_EQ(CookieProtection(theirs).unprotect(sealed) == "auth=x", c.theirs);
    }
}

TEST(SecretKey, NoSessionBusMeansNoKey) {
    // The real store against a bus that is not there: an error, not a hang and not a made-up key.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/orvane-test-bus", 1);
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
    EXPECT_NE(keyring_state_text(KeyringState::Unreadable), "");
}
