/*
 * Decodes, encodes, trims, measures and cuts UTF-8 text. One validity check, well_formed_length,
 * sits under both decode_lossy and next_char, so they agree on which bytes are bad and give U+FFFD
 * for one byte at a time. next_char in turn serves trimming and the conversion to UTF-32. The
 * counting and cutting functions skip that check and go by lead bytes, so their results hold for
 * valid text, such as decode_lossy returns.
 */
#include "base/text.h"

#include <cstdint>
#include <cstring>

namespace orvane {

bool is_unicode_white_space(char32_t c) {
    if (c >= 0x09 && c <= 0x0D) return true;
    switch (c) {
        case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

namespace {

// Length of the well-formed UTF-8 sequence at p (Unicode's table of well-formed byte sequences:
// no overlong forms, no surrogates, nothing above U+10FFFF), or 0.
inline std::size_t well_formed_length(const unsigned char* p, std::size_t left) {
    const unsigned b0 = p[0];
    const auto cont = [](unsigned b) { return (b & 0xC0) == 0x80; };
    if (b0 < 0x80) return 1;
    // 0x80 to 0xBF are continuation bytes without a lead, and 0xC0 and 0xC1 could only start
    // overlong forms of ASCII.
    if (b0 < 0xC2) return 0;
    if (b0 < 0xE0) return left >= 2 && cont(p[1]) ? 2 : 0;
    if (b0 < 0xF0) {
        // Only the second byte's range narrows: after 0xE0 it starts at 0xA0 to shut out overlong
        // forms, after 0xED it ends at 0x9F to shut out surrogates. So ED A0 80, which would be
        // U+D800, gives 0.
        const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
        return left >= 3 && p[1] >= lo && p[1] <= hi && cont(p[2]) ? 3 : 0;
    }
    if (b0 < 0xF5) {
        // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would
        // pass U+10FFFF.
        const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && p[1] >= lo && p[1] <= hi && cont(p[2]) && cont(p[3]) ? 4 : 0;
    }
    return 0;
}

// Length of the valid UTF-8 sequence starting at pos, or 0 when it is not valid.
std::size_t valid_sequence_length(std::string_view s, std::size_t pos, char32_t& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
    const std::size_t len = well_formed_length(p, s.size() - pos);
    switch (len) {
        case 1: out = p[0]; break;
        case 2: out = (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F); break;
        case 3: out = (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F); break;
        case 4:
            out = (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) |
                  (p[3] & 0x3F);
            break;
        default: out = 0xFFFD; break;
    }
    return len;
}

}  // namespace

// pos must be below text.size(), as the byte there is read unchecked. Each path moves pos by at
// least one, which is what ends the loops built on this.
char32_t next_char(std::string_view text, std::size_t& pos) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
        ++pos;
        return b;
    }
    char32_t c;
    const std::size_t len = valid_sequence_length(text, pos, c);
    if (len == 0) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return c;
}

void append_utf8(std::string& out, char32_t c) {
    // Surrogates and values past U+10FFFF have no UTF-8 form, so U+FFFD is written instead and the
    // output stays valid.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::u32string to_u32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) out.push_back(next_char(text, pos));
    return out;
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

std::string decode_lossy(std::string_view bytes) {
    // Valid runs are copied whole: received texts (OSC, lyrics, logs) are nearly always valid.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::string out;
    out.reserve(n);
    // Start of the bytes not yet copied; everything from run up to pos is valid.
    std::size_t run = 0;
    for (std::size_t pos = 0; pos < n;) {
        if (p[pos] < 0x80) {
            ++pos;
            for (std::uint64_t word; pos + 8 <= n; pos += 8) {  // then eight ASCII bytes at a time
                std::memcpy(&word, p + pos, 8);
                // Some byte of the word is 0x80 or more: the outer loop takes over and finds which
                // one.
                if (word & 0x8080808080808080ULL) break;
            }
            continue;
        }
        const std::size_t len = well_formed_length(p + pos, n - pos);
        if (len != 0) {
            pos += len;
            continue;
        }
        // Flushes the valid run, replaces just this byte and starts a new run after it. A sequence
        // cut short, such as E2 82 at the end, therefore gives two U+FFFD.
        out.append(bytes.substr(run, pos - run));
        out += "\xEF\xBF\xBD";
        run = ++pos;
    }
    out.append(bytes.substr(run));
    return out;
}

namespace {
bool ascii_space(unsigned char b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }
}  // namespace

std::string_view trim_view(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto b = static_cast<unsigned char>(text[begin]);
        if (b < 0x80) {
            if (!ascii_space(b)) break;
            ++begin;
            continue;
        }
        std::size_t pos = begin;
        if (!is_unicode_white_space(next_char(text, pos))) break;
        begin = pos;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const auto b = static_cast<unsigned char>(text[end - 1]);
        if (b < 0x80) {
            if (!ascii_space(b)) break;
            --end;
            continue;
        }
        // Step back to the lead byte of the last character.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t pos = start;
        // Decoding must end exactly at end. In E3 80 80 80 the blank U+3000 is followed by a stray
        // byte, so pos stops one short and the bytes are kept.
        if (!is_unicode_white_space(next_char(text, pos)) || pos != end) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string trim(std::string_view text) { return std::string(trim_view(text)); }

bool is_blank(std::string_view text) { return trim_view(text).empty(); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

// Only text is lowered, so a capital in lower_prefix can never match.
bool starts_with_ascii_nocase(std::string_view text, std::string_view lower_prefix) {
    if (text.size() < lower_prefix.size()) return false;
    for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
        if (ascii_lower(text[i]) != lower_prefix[i]) return false;
    }
    return true;
}

// Texts inside the program are valid UTF-8, so counting lead bytes counts characters.
std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char b : text) n += (b & 0xC0) != 0x80;
    return n;
}

namespace {
// The number of bytes whose top bit is set in a mask of top bits (no popcount instruction needed).
inline std::size_t high_bits(std::uint64_t mask) {
    // The shift leaves a 1 at the bottom of each marked byte; the multiplication adds all eight
    // into the top byte, where a sum of at most 8 fits.
    return static_cast<std::size_t>(((mask >> 7) * 0x0101010101010101ull) >> 56);
}
}  // namespace

// Eight bytes at a time: a character counts 1 at its lead byte, and a lead byte of 0xF0 or more
// (a character above U+FFFF) counts once more.
std::size_t utf16_units(std::string_view text) {
    constexpr std::uint64_t high = 0x8080808080808080ull;
    std::size_t n = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, text.data() + i, 8);
        const std::uint64_t continuation = x & ~(x << 1) & high;             // 10xxxxxx
        const std::uint64_t four_byte = x & (x << 1) & (x << 2) & (x << 3) & high;  // 1111xxxx
        // One emoji and four letters, F0 9F 98 80 61 62 63 64, give 8 - 3 + 1 = 6 units. Each byte
        // is judged alone, so a character split across two words still counts right.
        n += 8 - high_bits(continuation) + high_bits(four_byte);
    }
    for (; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        n += ((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
    return n;
}

std::string truncate_chars(std::string_view text, std::size_t n) {
    // For 0, the n - 1 below would wrap round.
    if (n == 0) n = 1;
    std::size_t count = 0;
    std::size_t cut = 0;  // byte offset after the first n-1 characters
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // With n = 3, "abcd" sets cut to 2 at "c" and gives "ab…" once "d" makes the count 4;
        // "abc" never gets past 3 and comes back whole.
        if (count == n - 1) cut = i;
        if (++count > n) return std::string(text.substr(0, cut)) + "\u2026";
    }
    return std::string(text);
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Empty parts still get their separator.
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

}  // namespace orvane
