/*
 * Asks a web service for the lyrics of one track and reduces its JSON answers to a single
 * LyricsStatus. fetch_lyrics tries an exact lookup when artist, album and duration are known, then
 * falls back to searches. Each readable answer ends in parse_lyrics, and the first usable status
 * is returned. An HTTP error or unreadable JSON moves on to the next request, while a transport
 * failure ends the whole fetch as an Error. Nothing is kept between calls.
 */
#include "sources/lyrics_client.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "base/text.h"
#include "platform/http_client.h"
#include "sources/lrc.h"

namespace orvane {

using nlohmann::json;

namespace {

// Inclusive and in both directions: for a 200 s track, results from 194 s to 206 s count as near.
constexpr double kDurationWindowS = 6.0;

// Whole seconds, rounded half away from zero; negative (or not a number) as 0.
std::string whole_seconds_text(double d) {
    const double r = std::round(d);
    // Written as a negation so that NaN, which fails every comparison, also ends here.
    if (!(r > 0)) return "0";
    if (!(r < 1e15)) return "1000000000000000";  // beyond any track; keeps the conversion defined
    return std::to_string(static_cast<unsigned long long>(r));
}

// The pointer refers into `object` and is valid only as long as that value lives unchanged.
// Arrays, strings and null give nullptr, just like a missing key.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Tests the type only, so a null field does not count.
bool has_synced(const json& element) {
    const json* synced = member(element, "syncedLyrics");
    return synced && synced->is_string();
}

// A missing or non-numeric duration becomes 0, which is never near a track longer than 6 s.
double element_duration(const json& element) {
    const json* d = member(element, "duration");
    return d && d->is_number() ? d->get<double>() : 0.0;
}

// The answer's JSON when it is a readable success, else nothing (the caller moves on).
std::optional<json> answer_json(const HttpResponse& response) {
    if (response.status_error() || response.body_too_large) return std::nullopt;
    // The `false` turns exceptions off: malformed text comes back as a discarded value, tested
    // next.
    json value = json::parse(response.body, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<LyricsStatus> parse_lyrics(const json& value) {
    if (!value.is_object() || value.empty()) return std::nullopt;
    if (const json* synced = member(value, "syncedLyrics"); synced && synced->is_string()) {
        auto lines = parse_lrc(synced->get_ref<const std::string&>());
        // Text without a valid time tag gives no lines and falls through, so the same object can
        // still count as instrumental or plain.
        if (!lines.empty()) return LyricsStatus::synced(std::move(lines));
    }
    if (const json* instrumental = member(value, "instrumental");
        instrumental && instrumental->is_boolean() && instrumental->get<bool>())
        return LyricsStatus::of(LyricsStatus::Kind::Instrumental);
    // The plain text itself is not kept; the status only tells that untimed lyrics exist.
    if (const json* plain = member(value, "plainLyrics");
        plain && plain->is_string() && !is_blank(plain->get_ref<const std::string&>()))
        return LyricsStatus::of(LyricsStatus::Kind::NoTiming);
    return std::nullopt;
}

std::string clean_track_title(std::string_view title) {
    static constexpr std::array<std::string_view, 6> kSeparators = {" - ", " \u2013 ", " (", " [", " feat.", " ft."};
    // Each separator is searched in what the earlier ones left: "Song (Live) - Remix" becomes
    // "Song (Live)", then "Song". A separator at position 0 is ignored, as cutting there would
    // leave an empty title.
    for (const auto sep : kSeparators) {
        const auto at = title.find(sep);
        if (at != std::string_view::npos && at > 0) title = title.substr(0, at);
    }
    return trim(title);
}

std::optional<std::size_t> pick_search_result(const json& results, double d) {
    if (!results.is_array() || results.empty()) return std::nullopt;
    // Unknown duration (zero, negative or NaN): closeness cannot be judged, so the first synced
    // result wins, else the first result.
    if (!(d > 0)) {
        for (std::size_t i = 0; i < results.size(); ++i)
            if (has_synced(results[i])) return i;
        return 0;
    }
    auto near = [&](const json& e) { return std::fabs(element_duration(e) - d) <= kDurationWindowS; };
    auto first = [&](auto&& rule) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < results.size(); ++i)
            if (rule(results[i])) return i;
        return std::nullopt;
    };
    // Synced lyrics outrank a matching duration. For d = 200, an unsynced result of 201 s loses to
    // a synced one of 300 s and is used only when no result is synced.
    if (auto i = first([&](const json& e) { return near(e) && has_synced(e); })) return i;
    if (auto i = first(has_synced)) return i;
    return first(near);
}

std::string lyrics_error_text(std::string_view failure) {
    auto has = [&](std::string_view s) { return failure.find(s) != std::string_view::npos; };
    // Tested before the timeouts, so a text such as "connect timed out" reports a missing
    // connection. The search is case-sensitive.
    if (has("dns") || has("resolve") || has("connect")) return "No internet connection";
    if (has("timed out") || has("timeout")) return "Lyrics server timed out";
    return "Couldn't reach lyrics server";
}

LyricsStatus fetch_lyrics(const std::string& title, const std::string& artist, const std::string& album,
                          double duration_s, const LyricsService& service) {
    const HttpClient client(HttpClientOptions{std::string(kLyricsUserAgent), service.time_limit, kDefaultMaxBodyBytes, {}});

    if (!artist.empty() && !album.empty() && duration_s > 0) {
        const auto answer = client.get(with_query(service.base_url + "/api/get", {{"track_name", title},
                                                                                  {"artist_name", artist},
                                                                                  {"album_name", album},
                                                                                  {"duration", whole_seconds_text(duration_s)}}));
        // No HTTP answer arrived at all, so the searches on the same server are not tried.
        if (!answer) return LyricsStatus::failed(lyrics_error_text(answer.error()));
        if (const auto value = answer_json(*answer))
            if (auto status = parse_lyrics(*value)) return std::move(*status);
    }

    const std::string cleaned = clean_track_title(title);
    std::vector<QueryParams> variants;
    if (!artist.empty()) {
        variants.push_back({{"track_name", title}, {"artist_name", artist}});
        if (cleaned != title) variants.push_back({{"track_name", cleaned}, {"artist_name", artist}});
    }
    // The loosest search comes last. "Song (Live)" by "Band" is searched as "Song (Live)", then as
    // "Song", each with the artist, then as the free text "Song Band". Trimming drops the trailing
    // space left by an empty artist.
    variants.push_back({{"q", trim(cleaned + " " + artist)}});

    for (const auto& params : variants) {
        const auto answer = client.get(with_query(service.base_url + "/api/search", params));
        if (!answer) return LyricsStatus::failed(lyrics_error_text(answer.error()));
        const auto results = answer_json(*answer);
        if (!results || !results->is_array()) continue;
        const auto pick = pick_search_result(*results, duration_s);
        if (!pick) continue;
        // Only the picked result is examined; if it holds nothing usable, the next variant is
        // asked.
        if (auto status = parse_lyrics((*results)[*pick])) return std::move(*status);
    }
    return LyricsStatus::of(LyricsStatus::Kind::NotFound);
}

}  // namespace orvane
