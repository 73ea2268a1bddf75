#include "platform/cookie_seal.h"

#include "platform/base64.h"

#include <sodium.h>

#include <vector>

namespace orvane {

namespace {

bool sodium_ready() {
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
    if (!key_) return is_sealed_cookie(cookie) ? std::string(cookie) : std::string();
    if (cookie.empty() || !sodium_ready()) return {};
    // nonce followed by the MAC and the ciphertext
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + cookie.size());
    unsigned char* nonce = sealed.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(cookie.data()),
                          cookie.size(), nonce, key_->data());
    return std::string(sealed_cookie_marker) + base64_encode(sealed.data(), sealed.size());
}

std::string CookieProtection::unprotect(std::string_view stored) const {
    if (!is_sealed_cookie(stored) || !key_) return std::string(stored);
    if (!sodium_ready()) return {};
    const std::string_view encoded = stored.substr(sealed_cookie_marker.size());
    const auto decoded = base64_decode(encoded);
    if (!decoded) return {};
    const std::vector<unsigned char>& sealed = *decoded;
    const std::size_t sealed_len = sealed.size();
    constexpr std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed_len < overhead) return {};
    std::string cookie(sealed_len - overhead, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(cookie.data()),
                                   sealed.data() + crypto_secretbox_NONCEBYTES,
                                   sealed_len - crypto_secretbox_NONCEBYTES, sealed.data(), key_->data()) != 0)
        return {};
    return cookie;
}

}  // namespace orvane
