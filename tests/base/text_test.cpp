/*
 * Covers the UTF-8 helpers: trimming, counting, decoding, truncating and ASCII-only case folding.
 * Most tests are tables of input and expected output, with inputs chosen at the limits where a
 * byte-based shortcut would give another answer. Malformed input is expected to yield replacement
 * characters, not a failure.
 */
#include <gtest/gtest.h>

#include "base/text.h"

using namespace orvane;

TEST(Text, TrimUsesUnicodeWhiteSpace) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"  hi  ", "hi"},
        {"\u00A0\u3000hi\u2003\t\n", "hi"},
        {"\u2028a b\u205F", "a b"},
        {"\u200Bx", "\u200Bx"},  // zero-width space is not White_Space
        {"", ""},
        {" \u3000 ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
    EXPECT_TRUE(is_blank("\u00A0 \u3000"));
    EXPECT_FALSE(is_blank(" x "));
}

TEST(Text, CountsCharactersAndUtf16Units) {
    EXPECT_EQ(char_count("abc"), 3u);
    EXPECT_EQ(char_count("é😀"), 2u);
    // é takes one UTF-16 unit and the emoji, above U+FFFF, a surrogate pair: 1 + 2 = 3.
    EXPECT_EQ(utf16_units("é😀"), 3u);
    EXPECT_EQ(utf16_units("\U0001D400"), 2u);
    EXPECT_EQ(utf16_units(""), 0u);
    // Longer mixed texts against a character-by-character count.
    std::string mixed;
    // Mixes characters of one to four bytes. Each piece is 5 bytes long, so the text has 200 bytes
    // and the loop below tries prefixes ending at every offset within a character.
    for (int i = 0; i < 40; ++i) mixed += i % 3 == 0 ? "a😀" : i % 3 == 1 ? "é\u3000" : "\U0001D400x";
    for (std::size_t len = 0; len <= mixed.size(); ++len) {
        const std::string_view prefix = std::string_view(mixed).substr(0, len);
        std::size_t slow = 0;
        for (char32_t c : to_u32(prefix)) slow += c > 0xFFFF ? 2 : 1;
        // A byte of the form 10xxxxxx continues a character, so a prefix that ends just before one
        // has cut it. Such prefixes are skipped, and only whole characters are compared.
        const bool at_boundary = len == mixed.size() || (static_cast<unsigned char>(mixed[len]) & 0xC0) != 0x80;
        if (at_boundary) {
            EXPECT_EQ(utf16_units(prefix), slow) << len;
        }
    }
}

TEST(Text, DecodeLossyReplacesInvalidBytes) {
    EXPECT_EQ(decode_lossy("plain é"), "plain é");
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(decode_lossy(std::string("a\xFF" "b")), "a\uFFFDb");
    // In these cases each bad byte gets a replacement of its own, so two bytes of a cut sequence
    // give two.
    EXPECT_EQ(decode_lossy(std::string("\xE2\x82")), "\uFFFD\uFFFD");         // cut sequence
    EXPECT_EQ(decode_lossy(std::string("\xC0\xAF")), "\uFFFD\uFFFD");         // overlong
    EXPECT_EQ(decode_lossy(std::string("\xED\xA0\x80")), "\uFFFD\uFFFD\uFFFD");  // surrogate
}

TEST(Text, DecodeLossyAtTheEdgesOfEachSequenceLength) {
    // Pairs of neighbours around each limit: E0 9F is overlong while E0 A0 starts U+0800, and F4
    // 8F ends at U+10FFFF while F4 90 lies beyond it. In C2 C2 A9 the first byte is replaced
    // alone, and the second still forms a character with A9.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xE0\x9F\xBF", "\uFFFD\uFFFD\uFFFD"},               // overlong three-byte form
        {"\xE0\xA0\x80", "\u0800"},
        {"\xED\x9F\xBF", "\uD7FF"},                              // last before the surrogates
        {"\xF0\x8F\xBF\xBF", "\uFFFD\uFFFD\uFFFD\uFFFD"},      // overlong four-byte form
        {"\xF0\x9F\x8C\x99", "\U0001F319"},
        {"\xF4\x8F\xBF\xBF", "\U0010FFFF"},
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},      // above U+10FFFF
        {"\xF5\x80", "\uFFFD\uFFFD"},
        {"\xC2", "\uFFFD"},
        {"\xC2\xC2\xA9", "\uFFFD\u00A9"},
        // ASCII runs longer than a machine word around and between bad bytes
        {"0123456789abcdef\xFF" "0123456789", "0123456789abcdef\uFFFD0123456789"},
        {"01234567\x80", "01234567\uFFFD"},
        {"0123456\xC3\xA9" "89abcdefgh\xC3", "0123456\u00E989abcdefgh\uFFFD"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(decode_lossy(in), out) << in;
    EXPECT_EQ(to_u32("\xF0\x9F\x8C\x99\xC3\xA9\xE2\x82\xAC\xED\xA0\x80"), U"\U0001F319\u00E9\u20AC\uFFFD\uFFFD\uFFFD");
}

TEST(Text, TruncateCharsCountsCharacters) {
    const std::string s44(44, 'a'), s45(45, 'a');
    EXPECT_EQ(truncate_chars(s44, 44), s44);
    // The ellipsis counts towards the limit: 45 letters cut to 44 become 43 letters and "…".
    EXPECT_EQ(truncate_chars(s45, 44), std::string(43, 'a') + "…");
    std::string emoji45;
    for (int i = 0; i < 45; ++i) emoji45 += "😀";
    std::string emoji43;
    for (int i = 0; i < 43; ++i) emoji43 += "😀";
    // The emoji text is 180 bytes long, so a limit counted in bytes would cut far too early.
    EXPECT_EQ(truncate_chars(emoji45, 44), emoji43 + "…");
    // With a limit of 1 the ellipsis takes the only place, while a text of one character fits and
    // stays as it is.
    EXPECT_EQ(truncate_chars("ab", 1), "…");
    EXPECT_EQ(truncate_chars("a", 1), "a");
}

TEST(Text, Utf32RoundTrip) {
    const std::string s = "a é 😀 \u3000";
    EXPECT_EQ(to_utf8(to_u32(s)), s);
    EXPECT_EQ(to_u32("😀"), std::u32string(U"\U0001F600"));
}

namespace orvane {
namespace {

TEST(StartsWithAsciiNocase, SchemesInAnyCase) {
    EXPECT_TRUE(starts_with_ascii_nocase("HTTPS://x", "https://"));
    EXPECT_TRUE(starts_with_ascii_nocase("http://", "http://"));
    // A text shorter than the prefix must give false without reading past its end.
    EXPECT_FALSE(starts_with_ascii_nocase("http:/", "http://"));
    EXPECT_FALSE(starts_with_ascii_nocase(" http://x", "http://"));
    EXPECT_FALSE(starts_with_ascii_nocase("\xC4\xB0TTP://", "http://"));  // only ASCII letters fold
}

// Bytes above 0x7F must pass unchanged, or the UTF-8 sequences they belong to would break.
TEST(AsciiLower, FoldsOnlyAsciiLetters) {
    const std::pair<std::string, std::string> cases[] = {
        {"VRChat.EXE", "vrchat.exe"},
        {"--No-VR", "--no-vr"},
        {"@[`{ 09", "@[`{ 09"},                      // the bytes just outside A-Z and a-z stay
        {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},  // "ÉTÉ": the UTF-8 bytes of É stay
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ascii_lower(in), out) << in;
}

}  // namespace
}  // namespace orvane
