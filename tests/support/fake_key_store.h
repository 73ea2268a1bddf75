#pragma once
// A key store in memory that counts its calls and can be told to fail.
#include <optional>
#include <string>

#include "platform/secret_key.h"

namespace orvane::test {

class FakeKeyStore final : public SecretKeyStore {
public:
    std::optional<std::string> stored;
    bool lookup_fails = false;
    bool store_fails = false;
    int lookups = 0;
    int stores = 0;

    Result<std::optional<std::string>> lookup() override {
        ++lookups;
        if (lookup_fails) return make_error("no Secret Service");
        return stored;
    }
    Status store(const std::string& secret) override {
        ++stores;
        if (store_fails) return make_error("keyring locked");
        stored = secret;
        return ok_status();
    }
};

}  // namespace orvane::test
