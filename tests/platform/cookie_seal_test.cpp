#include <gtest/gtest.h>

#include "platform/cookie_seal.h"

using namespace orvane;

TEST(CookieSeal, SealedTextHidesTheCookieAndOpensWithTheSameKeyOnly) {
    const CookieProtection keyed(*random_cookie_key());
    const std::string cookie = "auth=authcookie_0123456789abcdef";
    const std::string sealed = keyed.protect(cookie);
    EXPECT_TRUE(is_sealed_cookie(sealed));
    EXPECT_EQ(sealed.find("authcookie"), std::string::npos);
    EXPECT_EQ(sealed.find("auth="), std::string::npos);
    EXPECT_NE(keyed.protect(cookie), sealed);  // a fresh nonce every time
    EXPECT_EQ(keyed.unprotect(sealed), cookie);

    // Another key does not open it; what it gives back is the sealed text, never a cookie to use.
    EXPECT_EQ(CookieProtection(*random_cookie_key()).unprotect(sealed), sealed);
}

TEST(CookieSeal, WithoutAKeyASealedValueIsKeptAsRead) {
    const CookieProtection keyed(*random_cookie_key());
    const std::string sealed = keyed.protect("auth=authcookie_0123456789abcdef");
    const CookieProtection no_key;
    // Not opened (there is nothing to open it with) and not lost: written back byte for byte.
    EXPECT_EQ(no_key.unprotect(sealed), sealed);
    EXPECT_EQ(no_key.protect(no_key.unprotect(sealed)), sealed);
    // A new plain cookie still never reaches the file without a key.
    EXPECT_EQ(no_key.protect("auth=authcookie_new"), "");
}

// A value that does not open is never turned into no login: it stays sealed as read, and is written
// back byte for byte, with or without a key (never sealed a second time).
TEST(CookieSeal, ValuesThatDoNotOpenAreKeptAsRead) {
    const CookieProtection keyed(*random_cookie_key());
    const std::string sealed = keyed.protect("auth=abc");
    std::string flipped = sealed;
    flipped[sealed_cookie_marker.size() + 30] ^= 0x01;
    const std::string cases[] = {
        std::string(sealed_cookie_marker),
        std::string(sealed_cookie_marker) + "%%%%",
        std::string(sealed_cookie_marker) + "AAAA",
        sealed.substr(0, sealed.size() - 4),
        sealed + "AAAA",
        sealed + " ",
        flipped,
        CookieProtection(*random_cookie_key()).protect("auth=abc"),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(keyed.unprotect(c), c);
        EXPECT_EQ(keyed.protect(keyed.unprotect(c)), c);
        EXPECT_EQ(CookieProtection().protect(c), c);
    }
}

TEST(CookieSeal, PlainAndEmptyValues) {
    const CookieProtection keyed(*random_cookie_key());
    EXPECT_EQ(keyed.protect(""), "");
    EXPECT_EQ(keyed.unprotect(""), "");
    // A plain cookie, as older files hold it, is the cookie itself.
    EXPECT_FALSE(is_sealed_cookie("auth=authcookie_1"));
    EXPECT_EQ(keyed.unprotect("auth=authcookie_1"), "auth=authcookie_1");
    EXPECT_EQ(CookieProtection().unprotect("auth=authcookie_1"), "auth=authcookie_1");
    // Without a key nothing is written.
    EXPECT_EQ(CookieProtection().protect("auth=authcookie_1"), "");
    // Even a cookie that looks like a sealed value survives the trip.
    const std::string odd = std::string(sealed_cookie_marker) + "x";
    EXPECT_EQ(keyed.unprotect(keyed.protect(odd)), odd);
}
