#pragma once
// Key stores in memory: one that holds keyring items and can be told to fail, and one that holds its
// answer until the test lets it go, as a locked keyring does while its prompt waits for the user.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "platform/secret_key.h"

namespace orvane::test {

// The program's key as the keyring holds it once unlocked.
inline KeyItem readable_key(std::string text) {
    return KeyItem{false, std::string(cookie_key_schema_name), text, std::string(cookie_key_label)};
}

// Reads its items as the real store reads a search's, so what counts as "nothing stored" is the
// program's own rule.
class FakeKeyStore final : public SecretKeyStore {
public:
    std::vector<KeyItem> items;  // under the program's "item" attribute
    bool lookup_fails = false;
    bool store_fails = false;
    int lookups = 0;
    int stores = 0;
    int holds = 0;
    // What other copies of the program do meanwhile: store a key while this one waits for the lock
    // of a new key, or replace this one's key right after it was stored.
    std::function<void(FakeKeyStore&)> while_held;
    std::function<void(FakeKeyStore&)> after_store;

    FakeKeyStore() = default;
    explicit FakeKeyStore(std::vector<KeyItem> held) : items(std::move(held)) {}

    // A key as the program stores it.
    static std::string encoded(const CookieKey& key) { return base64_encode(key.data(), key.size()); }

    // The first item's text: the key a store left, or what the test put there.
    std::optional<std::string> stored() const { return items.empty() ? std::nullopt : items.front().text; }

    Result<std::optional<StoredKey>> lookup() override {
        ++lookups;
        if (lookup_fails) return make_error("no Secret Service");
        return pick_stored_key(items);
    }
    Status store(const std::string& secret) override {
        ++stores;
        if (store_fails) return make_error("keyring locked");
        items = {readable_key(secret)};
        if (after_store) after_store(*this);
        return ok_status();
    }
    FileLock hold_for_new_key() override {
        ++holds;
        if (while_held) while_held(*this);
        return {};
    }
};

// Answers as `inner` does, but only after release(); until then lookup() waits (on the worker that
// asks it). Share it by shared_ptr: a worker still waiting keeps it alive.
class HeldKeyStore final : public SecretKeyStore {
public:
    explicit HeldKeyStore(FakeKeyStore inner = {}) : inner_(std::move(inner)) {}

    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // The key stored in the end (copied under the lock).
    std::optional<std::string> stored() {
        std::lock_guard lock(mutex_);
        return inner_.stored();
    }

    Result<std::optional<StoredKey>> lookup() override {
        std::unique_lock lock(mutex_);
        asked_ = true;
        changed_.wait(lock, [&] { return released_; });
        return inner_.lookup();
    }
    Status store(const std::string& secret) override {
        std::lock_guard lock(mutex_);
        return inner_.store(secret);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    FakeKeyStore inner_;
    bool asked_ = false;
    bool released_ = false;
};

}  // namespace orvane::test
