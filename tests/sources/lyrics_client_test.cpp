/*
 * Checks how lyrics are looked up over HTTP, from the pure helpers up to the whole fetch. The
 * first tests feed tables to the title cleaner, the choice among search results, the reading of
 * one answer and the wording of failures. The later ones run fetch_lyrics against a local server
 * with canned answers, and compare both the status returned and the exact requests sent, in order.
 * An unusable answer moves the fetch on to its next request, while a transport failure ends it.
 */
#include "sources/lyrics_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <map>
#include <nlohmann/json.hpp>

#include "support/child_process.h"
#include "support/http_server.h"

using namespace orvane;
using namespace orvane::test;
using namespace std::chrono_literals;
using nlohmann::json;
using Kind = LyricsStatus::Kind;

namespace {
struct TextCase {
    std::string in, out;
};
}  // namespace

// The title is cut at a dash between blanks, or at a bracket or a featuring mark that follows a
// blank, and then trimmed. A mark at the very start cuts nothing, and a later one of the same kind
// is not tried instead: " - Intro - Part" keeps its second dash.
TEST(LyricsClient, CleanTrackTitle) {
    const TextCase cases[] = {
        {"Song - Remastered 2011 (Live)", "Song"},
        {"Song \u2013 Radio Edit", "Song"},
        {"Song (feat. Someone)", "Song"},
        {"Song [Live]", "Song"},
        {"Song feat. Someone", "Song"},
        {"Song ft. Someone", "Song"},
        {"Song (Live) - Remix", "Song"},
        {"Song Feat. Someone", "Song Feat. Someone"},  // case-sensitive
        {"Song(Live)", "Song(Live)"},                  // no blank before the parenthesis
        {"(Intro) Song", "(Intro) Song"},
        {" - Intro - Part", "- Intro - Part"},  // the first " - " is at the very start: no cut, only trimmed
        {" (Live) Song", "(Live) Song"},
        {"Song -Remix", "Song -Remix"},
        {"  Song  ", "Song"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_track_title(c.in), c.out) << c.in;
}

TEST(LyricsClient, PickSearchResult) {
    struct Case {
        const char* name;
        double d;
        json results;
        // Index into `results`, or nothing when no entry is good enough.
        std::optional<std::size_t> pick;
    };
    const json synced_220 = {{"duration", 220}, {"syncedLyrics", "[00:01.00]a"}};
    const json synced_203 = {{"duration", 203.0}, {"syncedLyrics", "[00:01.00]b"}};
    const json plain_201 = {{"duration", 201}, {"plainLyrics", "words"}};
    const json plain_300 = {{"duration", 300}, {"plainLyrics", "words"}};
    // With a duration, the order is synced and near, then synced at any distance, then near
    // without synced text, then nothing. Near means at most 6 seconds off: for 200, 206.0 is in
    // while 206.5 and 193.9 are out. A duration that is missing or is text reads as 0, which is
    // near 4 but not near 200. Skipped entries still count in the index, so synced_203 after three
    // non-objects is 3. With a duration of zero or less, the first synced entry wins, else the
    // first entry.
    const Case cases[] = {
        {"near and synced beats far and synced", 200, json::array({synced_220, synced_203}), 1},
        {"synced beats near", 200, json::array({plain_201, synced_220}), 1},
        {"near when nothing is synced", 200, json::array({plain_300, plain_201}), 1},
        {"nothing synced, nothing near", 200, json::array({plain_300}), std::nullopt},
        {"window edge is inside", 200, json::array({plain_300, {{"duration", 206.0}}}), 1},
        {"just outside the window", 200, json::array({{{"duration", 206.5}}, {{"duration", 193.9}}}), std::nullopt},
        {"empty synced text still counts", 200, json::array({plain_201, {{"duration", 500}, {"syncedLyrics", ""}}}), 1},
        {"null synced text does not", 200, json::array({{{"duration", 500}, {"syncedLyrics", nullptr}}}), std::nullopt},
        {"missing duration reads as 0", 4, json::array({{{"plainLyrics", "x"}}}), 0},
        {"text duration reads as 0", 200, json::array({{{"duration", "200"}}}), std::nullopt},
        {"non-objects are skipped", 200, json::array({5, "x", nullptr, synced_203}), 3},
        {"no duration: first synced", 0, json::array({plain_300, synced_220, synced_203}), 1},
        {"no duration: else the first", 0, json::array({plain_300, plain_201}), 0},
        {"negative duration as none", -3, json::array({plain_300, synced_220}), 1},
        {"no duration: empty array", 0, json::array(), std::nullopt},
        {"empty array", 200, json::array(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pick_search_result(c.results, c.d), c.pick) << c.name;
}

TEST(LyricsClient, ParseLyrics) {
    struct Case {
        const char* name;
        json value;
        std::optional<Kind> kind;
    };
    // The checks run in order: synced text with at least one time tag, then `instrumental` as a
    // real JSON true, then plain words that are not all blank (U+3000 counts as blank). Synced
    // text without a usable tag does not end the search, so the later fields still decide. Values
    // of the wrong type, and answers that are not objects, give nothing rather than throw.
    const Case cases[] = {
        {"synced", {{"syncedLyrics", "[00:01.00]a"}}, Kind::Synced},
        {"synced wins over instrumental", {{"syncedLyrics", "[00:01.00]a"}, {"instrumental", true}}, Kind::Synced},
        {"null synced, instrumental", {{"syncedLyrics", nullptr}, {"instrumental", true}}, Kind::Instrumental},
        {"synced without time tags falls through", {{"syncedLyrics", "[ar:x]\nwords"}, {"instrumental", true}},
         Kind::Instrumental},
        {"empty synced, plain words", {{"syncedLyrics", ""}, {"plainLyrics", "words"}}, Kind::NoTiming},
        {"plain only", {{"plainLyrics", "words"}}, Kind::NoTiming},
        {"blank plain", {{"plainLyrics", " \u3000\n"}}, std::nullopt},
        {"instrumental as text", {{"instrumental", "true"}}, std::nullopt},
        {"instrumental false", {{"instrumental", false}, {"plainLyrics", ""}}, std::nullopt},
        {"plain not a string", {{"plainLyrics", 5}}, std::nullopt},
        {"empty object", json::object(), std::nullopt},
        {"array", json::array({{{"plainLyrics", "words"}}}), std::nullopt},
        {"string", "words", std::nullopt},
        {"null", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto status = parse_lyrics(c.value);
        // Presence must match before either side is dereferenced, so this one is an ASSERT.
        ASSERT_EQ(status.has_value(), c.kind.has_value()) << c.name;
        if (status) {
            EXPECT_EQ(status->kind, *c.kind) << c.name;
        }
    }
    // The lines arrive in the wrong order on purpose: the parsed list must be sorted by time.
    const auto synced = parse_lyrics({{"syncedLyrics", "[00:02.00]b\n[00:01.00]a"}});
    ASSERT_TRUE(synced && synced->lines);
    EXPECT_EQ(*synced->lines, (std::vector<LyricLine>{{"a", 1000ms}, {"b", 2000ms}}));
}

TEST(LyricsClient, ErrorTextFromTheFailure) {
    // The rules look for lower-case words anywhere in the failure text, the connection ones before
    // the timeout ones. "connect and timed out" fits both and gets the first message; "Connection
    // reset" has a capital C, fits neither and falls to the general message.
    const TextCase cases[] = {
        {"could not resolve host (dns): Couldn't resolve host name", "No internet connection"},
        {"could not connect: Couldn't connect to server", "No internet connection"},
        {"dns", "No internet connection"},
        {"connect and timed out", "No internet connection"},  // the first rule wins
        {"timed out: Timeout was reached", "Lyrics server timed out"},
        {"read timeout", "Lyrics server timed out"},
        {"Timeout was reached", "Couldn't reach lyrics server"},  // case-sensitive
        {"Connection reset", "Couldn't reach lyrics server"},
        {"TLS failed: SSL peer certificate or SSH remote key was not OK", "Couldn't reach lyrics server"},
        {"", "Couldn't reach lyrics server"},
    };
    for (const auto& c : cases) EXPECT_EQ(lyrics_error_text(c.in), c.out) << c.in;
}

namespace {

// A single object, as the exact lookup answers. Served to a search, which expects an array, it is
// an answer of the wrong shape.
const std::string kSynced = R"({"syncedLyrics":"[00:01.00]one\n[00:02.00]two","plainLyrics":"one two"})";
// Wrapped in brackets before it is served to a search. 199.6 is within 6 seconds of the 200 asked
// for, so the entry can be picked without synced text.
const std::string kPlainOnly = R"({"duration":199.6,"syncedLyrics":null,"plainLyrics":"words"})";

// The lyrics service stand-in: canned answers by request target (path and query as sent), 404 for
// everything else.
struct Service {
    // The handlers read this and `held_path` without a lock, so fill both before start().
    std::map<std::string, std::pair<int, std::string>> answers;
    std::string held_path;  // requests to this path get no answer until the server stops
    std::mutex arrivals_mutex;
    std::vector<std::string> arrivals;  // paths, as requests come in (a held one never completes)
    HttpServer server;  // last: stopped first, while its handlers can still read the above

    bool start() {
        server.routes().Get(R"(/api/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // Noted before any hold, so that a request left without an answer is counted too.
                // The lock is released before the wait, or arrived() would block for as long as
                // the hold lasts.
                std::lock_guard lock(arrivals_mutex);
                arrivals.push_back(req.path);
            }
            // Ten seconds is well past the 1s limit of the tests that hold a path, so the client
            // gives up first.
            if (req.path == held_path) server.hold(10s);
            // The match is on the target exactly as sent. A change in parameter order or
            // percent-encoding therefore turns into a 404.
            const auto it = answers.find(req.target);
            if (it == answers.end()) {
                res.status = 404;
                res.set_content(R"({"code":404,"name":"TrackNotFound"})", "application/json");
                return;
            }
            res.status = it->second.first;
            res.set_content(it->second.second, "application/json");
        });
        return server.start();
    }

    LyricsStatus fetch(const std::string& title, const std::string& artist, const std::string& album, double d,
                       std::chrono::milliseconds limit = 5s) {
        return fetch_lyrics(title, artist, album, d, LyricsService{server.base_url(), limit});
    }

    // Counts by path without the query and includes held requests, which targets() can't show.
    std::size_t arrived(const std::string& path) {
        std::lock_guard lock(arrivals_mutex);
        return static_cast<std::size_t>(std::count(arrivals.begin(), arrivals.end(), path));
    }

    // Requests the server has recorded, in order and with their queries. Tests compare the whole
    // list, so an extra or a missing request fails as well.
    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) out.push_back(r.target);
        return out;
    }
};

using Targets = std::vector<std::string>;

}  // namespace

TEST(FetchLyrics, ExactLookupWithRoundedDuration) {
    struct Case {
        double d;
        const char* duration;
    };
    // Halves round up: 215.5 asks for 216 and 0.5 for 1. 0.2 is sent as 0 yet still gets the exact
    // lookup, because the check for a usable duration is made on the value before rounding.
    for (const Case c : {Case{215.5, "216"}, Case{214.49, "214"}, Case{0.5, "1"}, Case{0.2, "0"}}) {
        Service s;
        // Blanks must be sent as %20, not as a plus sign, and the ampersand in the artist as %26,
        // or it would start a new parameter.
        const std::string target =
            std::string("/api/get?track_name=Don%27t%20Stop&artist_name=A%26B&album_name=Best%20Of&duration=") + c.duration;
        s.answers[target] = {200, kSynced};
        ASSERT_TRUE(s.start());
        const auto status = s.fetch("Don't Stop", "A&B", "Best Of", c.d);
        EXPECT_EQ(status.kind, Kind::Synced) << c.d;
        EXPECT_EQ(s.targets(), Targets{target}) << c.d;
        for (const auto& r : s.server.requests()) EXPECT_EQ(r.header("User-Agent"), "OrvaneChatbox/0.4");
    }
}

TEST(FetchLyrics, ExactLookupSkippedWithoutArtistAlbumOrDuration) {
    struct Case {
        const char* name;
        std::string artist, album;
        double d;
        Targets searches;
    };
    // No canned answers are set, so each request gets a 404 and the fetch runs through all it has
    // to try. Without an artist the title-and-artist search is dropped too, which leaves the
    // free-text search with the title alone.
    const Case cases[] = {
        {"no album", "Band", "", 200, {"/api/search?track_name=Song&artist_name=Band", "/api/search?q=Song%20Band"}},
        {"no duration", "Band", "Alb", 0, {"/api/search?track_name=Song&artist_name=Band", "/api/search?q=Song%20Band"}},
        {"negative duration", "Band", "Alb", -1, {"/api/search?track_name=Song&artist_name=Band", "/api/search?q=Song%20Band"}},
        {"no artist", "", "Alb", 200, {"/api/search?q=Song"}},
    };
    for (const auto& c : cases) {
        Service s;
        ASSERT_TRUE(s.start());
        EXPECT_EQ(s.fetch("Song", c.artist, c.album, c.d).kind, Kind::NotFound) << c.name;
        EXPECT_EQ(s.targets(), c.searches) << c.name;
    }
}

TEST(FetchLyrics, UnusableAnswersMoveOnThroughEveryVariant) {
    // The exact lookup and the first two searches answer with an error status, text that is not JSON,
    // and JSON of the wrong shape; the free-text search finally has the lyrics.
    const std::string title = "Song - Remastered 2011 (Live)";
    // The exact lookup and the first search use the title as given; the second search and the
    // free-text one use the cleaned title.
    const Targets expected = {
        "/api/get?track_name=Song%20-%20Remastered%202011%20%28Live%29&artist_name=Band&album_name=Alb&duration=200",
        "/api/search?track_name=Song%20-%20Remastered%202011%20%28Live%29&artist_name=Band",
        "/api/search?track_name=Song&artist_name=Band",
        "/api/search?q=Song%20Band",
    };
    struct Case {
        const char* name;
        std::pair<int, std::string> lookup, search1, search2;
    };
    // The 500 carries a body that would be usable, so the status has to be checked first. In the
    // last case the first search yields a pick whose synced text has no time tags, and the second
    // yields no pick at all, as 900 is 700 seconds off and has no synced text.
    const Case cases[] = {
        {"error statuses", {500, kSynced}, {404, "[]"}, {503, "[]"}},
        {"not JSON", {200, "<html>busy</html>"}, {200, "[{"}, {200, ""}},
        {"wrong shapes", {200, R"({"syncedLyrics":null,"plainLyrics":"  "})"}, {200, kSynced}, {200, "[]"}},
        {"nothing usable in the pick", {200, "{}"}, {200, R"([{"duration":200,"syncedLyrics":"no tags"}])"},
         {200, R"([{"duration":900,"plainLyrics":"far away"}])"}},
    };
    for (const auto& c : cases) {
        Service s;
        s.answers[expected[0]] = c.lookup;
        s.answers[expected[1]] = c.search1;
        s.answers[expected[2]] = c.search2;
        s.answers[expected[3]] = {200, "[" + kPlainOnly + "]"};
        ASSERT_TRUE(s.start());
        EXPECT_EQ(s.fetch(title, "Band", "Alb", 200).kind, Kind::NoTiming) << c.name;
        EXPECT_EQ(s.targets(), expected) << c.name;
    }
}

TEST(FetchLyrics, SearchPicksByDurationAndSyncedLyrics) {
    Service s;
    // 220 comes first but is 20 seconds off; 203 is 3 off and must win. The empty album keeps the
    // exact lookup out of the way.
    s.answers["/api/search?track_name=Song&artist_name=Band"] = {
        200, R"([{"duration":220,"syncedLyrics":"[00:01.00]too long"},
                 {"duration":203,"syncedLyrics":"[00:01.00]close"}])"};
    ASSERT_TRUE(s.start());
    const auto status = s.fetch("Song", "Band", "", 200);
    ASSERT_EQ(status.kind, Kind::Synced);
    EXPECT_EQ(status.lines->at(0).text, "close");
    EXPECT_EQ(s.targets().size(), 1u);  // title already clean: no second title search
}

TEST(FetchLyrics, InstrumentalAndNotFound) {
    Service s;
    // 61 is within the window around 60, so the entry is picked without synced text and then read
    // as instrumental. "Other" has no canned answer and ends as not found.
    s.answers["/api/search?q=Theme"] = {200, R"([{"duration":61,"instrumental":true,"syncedLyrics":null}])"};
    ASSERT_TRUE(s.start());
    EXPECT_EQ(s.fetch("Theme", "", "", 60).kind, Kind::Instrumental);
    EXPECT_EQ(s.fetch("Other", "", "", 60).kind, Kind::NotFound);
}

TEST(FetchLyrics, TransportFailuresEndTheFetchWithTheUsersMessage) {
    // Titles that name a failure kind must not change the message: the failure text never holds the
    // address with its query.
    // A refused connection, and a failed name lookup made on this machine (no DNS server is ever
    // asked about a name with an empty label).
    const std::string closed = "http://127.0.0.1:" + std::to_string(free_tcp_port());
    for (const std::string& base : {closed, std::string("http://no..such.host")}) {
        for (const std::string title : {"Song", "Connect", "Timeout", "dns resolve"}) {
            const auto failed = fetch_lyrics(title, "Band", "Alb", 200, LyricsService{base, 5s});
            EXPECT_EQ(failed.kind, Kind::Error) << base;
            EXPECT_EQ(failed.error, "No internet connection") << base << " " << title;
        }
    }

    // The limit is short for a test yet long enough for a loaded machine to answer the requests
    // that are not held.
    for (const std::string title : {"Connect", "dns resolve"}) {
        Service s;
        // With artist, album and duration all given, the exact lookup is the first request, so
        // this holds the fetch at its very first step.
        s.held_path = "/api/get";
        ASSERT_TRUE(s.start());
        const auto timed_out = s.fetch(title, "Band", "Alb", 200, 1s);
        EXPECT_EQ(timed_out.kind, Kind::Error);
        EXPECT_EQ(timed_out.error, "Lyrics server timed out") << title;
        EXPECT_EQ(s.arrived("/api/search"), 0u);  // nothing further was tried
    }

    // A failure in a search ends the fetch without the remaining variants.
    Service s;
    s.held_path = "/api/search";
    ASSERT_TRUE(s.start());
    // "(Live)" makes the cleaned title differ, so three searches would follow the lookup if the
    // first one did not end the fetch.
    const auto status = s.fetch("Timeout (Live)", "Band", "Alb", 200, 1s);
    EXPECT_EQ(status.kind, Kind::Error);
    EXPECT_EQ(status.error, "Lyrics server timed out");
    EXPECT_EQ(s.targets().size(), 1u);          // the exact lookup was answered
    EXPECT_LE(s.arrived("/api/search"), 1u);    // only the first search was tried
}
