// The program's cookie key in the desktop's keyring (the Secret Service on the session bus), for the
// real-window tests that start the program with a login saved sealed.
//   cookie_key_tool seal COOKIE   prints COOKIE sealed with the program's key, making the key when
//                                 the keyring holds none
//   cookie_key_tool key           prints the key as the keyring holds it
//   cookie_key_tool open SEALED   prints the cookie that SEALED holds, opened with the keyring's key
// Exits 1 when the keyring cannot be used, holds no key, or the sealed value does not open with it.
// "--item NAME" first stands for the key of another set-up (the program's own is "cookie-key").
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/cookie_seal.h"
#include "platform/secret_key.h"

using namespace orvane;

int main(int argc, char** argv) {
    std::string item = "cookie-key";
    if (argc > 2 && std::string_view(argv[1]) == "--item") {
        item = argv[2];
        argc -= 2;
        argv += 2;
    }
    const std::string_view command = argc > 1 ? argv[1] : "";
    SecretServiceKeyStore store(item);
    if (command == "seal" && argc == 3) {
        const CookieProtection protection = open_cookie_protection(store, NewKey::Allowed);
        if (!protection.has_key()) return 1;
        std::printf("%s\n", protection.protect(argv[2]).c_str());
        return 0;
    }
    if (command == "key" && argc == 2) {
        const auto key = store.lookup();
        if (!key) {
            std::fprintf(stderr, "cookie_key_tool: %s\n", key.error().c_str());
            return 1;
        }
        if (!*key || !(*key)->text) return 1;
        std::printf("%s\n", (*key)->text->c_str());
        return 0;
    }
    if (command == "open" && argc == 3) {
        const CookieProtection protection = open_cookie_protection(store, NewKey::Refused);
        const std::string cookie = protection.unprotect(argv[2]);
        if (!protection.has_key() || is_sealed_cookie(cookie)) return 1;
        std::printf("%s\n", cookie.c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: cookie_key_tool [--item NAME] seal COOKIE | key | open SEALED\n");
    return 2;
}
