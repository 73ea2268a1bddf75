#pragma once
// The lyrics web service (LRCLIB): an exact lookup, then up to three searches, turned into a
// LyricsStatus. Blocking; called by the lyrics worker with no lock held.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "sources/lyrics_state.h"

namespace orvane {

inline constexpr std::string_view kLyricsBaseUrl = "https://lrclib.net";
inline constexpr std::string_view kLyricsUserAgent = "OrvaneChatbox/0.4";

// Where and how fetch_lyrics asks; only tests change it (a loopback server, a shorter limit).
struct LyricsService {
    std::string base_url{kLyricsBaseUrl};
    std::chrono::milliseconds time_limit{10'000};
};

// Synced, NoTiming, Instrumental, NotFound, or Error with a message for the user.
LyricsStatus fetch_lyrics(const std::string& title, const std::string& artist, const std::string& album,
                          double duration_s, const LyricsService& service = {});

// One answer object as a status: Synced, Instrumental or NoTiming; nothing when it holds none of them.
std::optional<LyricsStatus> parse_lyrics(const nlohmann::json& value);

// The title without a trailing " - ...", " (...", " [...", " feat." or " ft." part.
std::string clean_track_title(std::string_view title);

// The index of the search result to use for a track of duration_s seconds, or nothing.
std::optional<std::size_t> pick_search_result(const nlohmann::json& results, double duration_s);

// The user's message for a transport failure's text.
std::string lyrics_error_text(std::string_view failure);

}  // namespace orvane
