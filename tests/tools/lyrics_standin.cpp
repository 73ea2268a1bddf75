// A stand-in for the lyrics web service on 127.0.0.1, for the real window's lyrics screenshot: every
// lookup and search finds the same synced song (a line every 8 s, with Japanese and Korean lines and a
// long line that wraps). Prints "http://127.0.0.1:PORT" once it listens and serves until it is killed;
// each request is noted on standard error as "GET PATH track_name=... artist_name=...", so a test can
// see what the program asked for.
#include <cstdio>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

std::string synced_song() {
    const char* lines[] = {
        "Streetlights hum a quiet tune",
        "君の名前を呼んだ夜",
        "오늘도 너를 생각해",
        "We sang along to every word until the morning light came spilling through the blinds",
        "",
        "Hold on, the night is young",
        "星が降る街で",
        "사랑은 노래처럼 흘러가",
        "And the radio keeps playing",
        "Midnight lines, midnight lines",
    };
    std::string lrc;
    int t = 0;
    for (int round = 0; round < 6; ++round) {
        for (const char* line : lines) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "[%02d:%02d.%02d] ", t / 60, t % 60, 0);
            lrc += stamp;
            lrc += line;
            lrc += "\n";
            t += 8;
        }
    }
    return lrc;
}

void note(const httplib::Request& req) {
    std::fprintf(stderr, "%s %s track_name=%s artist_name=%s\n", req.method.c_str(), req.path.c_str(),
                 req.get_param_value("track_name").c_str(), req.get_param_value("artist_name").c_str());
}

nlohmann::json answer(const httplib::Request& req) {
    note(req);
    const std::string title = req.has_param("track_name") ? req.get_param_value("track_name") : "Midnight Lines";
    const std::string artist = req.has_param("artist_name") ? req.get_param_value("artist_name") : "Test Artist";
    return nlohmann::json{{"id", 1},
                          {"trackName", title},
                          {"artistName", artist},
                          {"albumName", "Loopback"},
                          {"duration", 200},
                          {"instrumental", false},
                          {"plainLyrics", "la"},
                          {"syncedLyrics", synced_song()}};
}

}  // namespace

int main() {
    httplib::Server server;
    server.Get("/api/get", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(answer(req).dump(), "application/json");
    });
    server.Get("/api/search", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(nlohmann::json::array({answer(req)}).dump(), "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 1;
    std::printf("http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
