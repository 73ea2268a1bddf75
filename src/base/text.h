#pragma once
// UTF-8 text helpers shared by every part of the program. Texts are valid UTF-8 std::string; outside
// bytes become text through decode_lossy.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Unicode White_Space (U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000).
bool is_unicode_white_space(char32_t c);

// Leading and trailing Unicode white space removed.
std::string_view trim_view(std::string_view text);
std::string trim(std::string_view text);
bool is_blank(std::string_view text);

// A to Z become a to z; every other byte stays.
char ascii_lower(char c);
std::string ascii_lower(std::string_view text);

// Whether `text` begins with `lower_prefix`, ASCII letters compared without case (URL schemes).
bool starts_with_ascii_nocase(std::string_view text, std::string_view lower_prefix);

// Decodes the character at `pos` and moves `pos` past it. Invalid sequences give U+FFFD and
// advance one byte.
char32_t next_char(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);
std::u32string to_u32(std::string_view text);
std::string to_utf8(std::u32string_view text);

// Invalid bytes become U+FFFD; a valid input comes back unchanged.
std::string decode_lossy(std::string_view bytes);

std::size_t char_count(std::string_view text);
// Characters up to U+FFFF count 1, those above 2.
std::size_t utf16_units(std::string_view text);

// More than n characters: the first n-1 followed by "…". n is at least 1.
std::string truncate_chars(std::string_view text, std::size_t n);

// The parts with `sep` between each two.
std::string join(const std::vector<std::string>& parts, std::string_view sep);

}  // namespace orvane
