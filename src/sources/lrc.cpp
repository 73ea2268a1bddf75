#include "sources/lrc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "base/text.h"

namespace orvane {

namespace {

constexpr std::int64_t kMaxMs = std::numeric_limits<std::int64_t>::max();

// Digits with an optional leading "+"; nothing when empty, not all digits or too large for a time.
std::optional<std::int64_t> parse_minutes(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::int64_t m = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        if (m > (kMaxMs / 60'000 - (c - '0')) / 10) return std::nullopt;
        m = m * 10 + (c - '0');
    }
    return m;
}

// A decimal number with an optional sign ("12.34", "+5", "-0.5", "1e1", ".5"), as whole milliseconds
// rounded half away from zero, negatives as 0. Not finite or too large: nothing.
std::optional<std::int64_t> parse_seconds_ms(std::string_view s) {
    bool negative = false;
    if (s.starts_with('+') || s.starts_with('-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    const double ms = std::round(value * 1000.0);
    if (negative) return std::int64_t{0};
    if (!(ms < 9'223'372'036'854'775'808.0)) return std::nullopt;  // 2^63: would not fit
    return static_cast<std::int64_t>(ms);
}

// The time of one tag's inside ("01:23.45"), or nothing when it is no time tag.
std::optional<std::int64_t> tag_time_ms(std::string_view tag) {
    const auto colon = tag.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto minutes = parse_minutes(tag.substr(0, colon));
    if (!minutes) return std::nullopt;
    const auto seconds_ms = parse_seconds_ms(tag.substr(colon + 1));
    if (!seconds_ms) return std::nullopt;
    if (*minutes * 60'000 > kMaxMs - *seconds_ms) return std::nullopt;
    return *minutes * 60'000 + *seconds_ms;
}

void parse_line(std::string_view line, std::vector<LyricLine>& out) {
    std::string_view rest = trim_view(line);
    std::vector<std::int64_t> times;
    while (rest.starts_with('[')) {
        const auto close = rest.find(']', 1);
        if (close == std::string_view::npos) break;
        const auto time = tag_time_ms(rest.substr(1, close - 1));
        if (!time) break;
        times.push_back(*time);
        rest.remove_prefix(close + 1);  // not trimmed: a blank between two tags ends the tag list
    }
    if (times.empty()) return;
    const std::string text = trim(rest);
    for (const auto t : times) out.push_back(LyricLine{text, std::chrono::milliseconds(t)});
}

}  // namespace

std::vector<LyricLine> parse_lrc(std::string_view text) {
    std::vector<LyricLine> lines;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (line.ends_with('\r')) line.remove_suffix(1);
        parse_line(line, lines);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const LyricLine& a, const LyricLine& b) { return a.time < b.time; });
    return lines;
}

}  // namespace orvane
