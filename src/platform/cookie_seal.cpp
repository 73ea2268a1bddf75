/*
 * Seals a cookie with libsodium's secretbox as the marker plus Base64 of nonce, MAC and
 * ciphertext, and opens it again. Both directions test the marker first, so a value that unprotect
 * had to hand back sealed passes through protect unchanged.
 */
#include "platform/cookie_seal.h"

#include "platform/base64.h"

#include <sodium.h>

#include <vector>

namespace orvane {

namespace {

bool sodium_ready() {
    // sodium_init gives 1 when the library was already set up, so only a negative result is a
    // failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
}  // namespace

bool is_sealed_cookie(std::string_view stored) { return stored.starts_with(sealed_cookie_marker); }

std::optional<CookieKey> random_cookie_key() {
    if (!sodium_ready()) return std::nullopt;
    CookieKey key{};
    randombytes_buf(key.data(), key.size());
    return key;
}

std::string CookieProtection::protect(std::string_view cookie) const {
    if (is_sealed_cookie(cookie)) return std::string(cookie);
    if (!key_ || cookie.empty() || !sodium_ready()) return {};
    // nonce followed by the MAC and the ciphertext
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + cookie.size());
    unsigned char* nonce = sealed.data();
    // Each call needs a new nonce, since secretbox must not use one twice with the same key; it is
    // stored because opening needs it again.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(cookie.data()),
                          cookie.size(), nonce, key_->data());
    // A 10-byte cookie makes 24 + 16 + 10 = 50 bytes, so 68 Base64 characters after the marker.
    return std::string(sealed_cookie_marker) + base64_encode(sealed.data(), sealed.size());
}

std::string CookieProtection::unprotect(std::string_view stored) const {
    if (!is_sealed_cookie(stored) || !key_ || !sodium_ready()) return std::string(stored);
    const auto decoded = base64_decode(stored.substr(sealed_cookie_marker.size()));
    constexpr std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Fewer than 40 bytes would make the subtraction below wrap around.
    if (!decoded || decoded->size() < overhead) return std::string(stored);
    const std::vector<unsigned char>& sealed = *decoded;
    std::string cookie(sealed.size() - overhead, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(cookie.data()),
                                   sealed.data() + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, sealed.data(), key_->data()) != 0)
        return std::string(stored);
    return cookie;
}

}  // namespace orvane
