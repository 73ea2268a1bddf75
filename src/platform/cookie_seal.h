#pragma once
// Keeps the VRChat login cookie out of the settings file in the clear: the cookie is sealed with a
// per-user key (see secret_key.h) before it is written and opened after it is read.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

using CookieKey = std::array<unsigned char, 32>;

// Starts every sealed value. A plain cookie is an "auth=" text, so the two never mix.
inline constexpr std::string_view sealed_cookie_marker = "sealed-v1:";

bool is_sealed_cookie(std::string_view stored);
// None only when the system's random source cannot be set up.
std::optional<CookieKey> random_cookie_key();

class CookieProtection {
public:
    // Without a key nothing can be sealed: a cookie is written as the empty text, so a sign-in lasts
    // only until the program ends. A sealed value read from the file is kept as it is, so a login
    // saved while the keyring could not be used is not lost.
    CookieProtection() = default;
    explicit CookieProtection(const CookieKey& key) : key_(key) {}

    bool has_key() const { return key_.has_value(); }

    // The text to store for `cookie`: empty for an empty cookie or when there is no key, else the
    // marker followed by the sealed bytes in Base64. A value that is sealed already (one unprotect
    // could not open) is stored as it is, with or without a key: it is never sealed twice or dropped.
    std::string protect(std::string_view cookie) const;

    // The cookie from a stored text: a sealed value opened, any other text taken as the plain cookie.
    // A sealed value that does not open (no key yet, another key, a damaged value) is returned as it
    // was read: it is no cookie to use, only one to write back, so a failed opening never loses it.
    std::string unprotect(std::string_view stored) const;

private:
    std::optional<CookieKey> key_;
};

}  // namespace orvane
