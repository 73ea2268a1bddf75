/*
 * Checks how cover art is turned from an address into bytes. fetch_art chooses by scheme: a file
 * URL is decoded to a local path, as file_url_path does, and read from disk, an http or https
 * address goes to the HttpFetch function passed in, and the other schemes tried here fail. The
 * tests feed it temporary files, then a lambda that records what it was asked, then the real web
 * client against a local server. The byte limit is inclusive on both routes, and an empty result
 * counts as a failure. The last part of the local checks covers read_file_head, which cuts long
 * files instead of refusing them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/art_fetch.h"
#include "platform/file_read.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

using namespace orvane;
using namespace orvane::test;

TEST(FileUrl, PathIsPercentDecodedAndOnlyLocal) {
    struct Case {
        const char* url;
        // Empty when the URL is refused as a whole; a bad escape does not yield a partly decoded
        // path.
        std::optional<std::string> path;
    };
    // The host must be empty or exactly localhost in any letter case, so localhostx fails. Escapes
    // are decoded once into bytes: %C3%A9 becomes the two UTF-8 bytes of é, and %2F becomes a real
    // slash. %00 is refused because a NUL byte would end the path early in C calls.
    const Case cases[] = {
        {"file:///home/u/Music/cover.png", "/home/u/Music/cover.png"},
        {"file:///home/u/My%20Music/caf%C3%A9%2Fx.jpg", "/home/u/My Music/café/x.jpg"},
        {"FILE://localhost/tmp/a.png", "/tmp/a.png"},
        {"file://LocalHost/tmp/a.png", "/tmp/a.png"},
        {"file://otherhost/tmp/a.png", std::nullopt},
        {"file://localhostx/tmp/a.png", std::nullopt},
        {"file:///tmp/%zz.png", std::nullopt},
        {"file:///tmp/a%2", std::nullopt},
        {"file:///tmp/a%", std::nullopt},
        {"file:///tmp/a%00b", std::nullopt},
        {"file://", std::nullopt},
        {"https://example.org/a.png", std::nullopt},
        {"/tmp/a.png", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(file_url_path(c.url), c.path) << c.url;
}

TEST(FetchArt, LocalFilesWithinBounds) {
    TempDir dir;
    // The hex escape stops at P, which is no hex digit, so the file starts with the single byte
    // 0x89. It is not a real PNG, yet fetching it succeeds: fetch_art hands back bytes without
    // decoding them.
    write_file(dir / "cover art.png", "\x89PNG-bytes");
    write_file(dir / "empty.png", "");
    // Sparse files: the sizes are real without writing megabytes.
    for (auto [name, size] : {std::pair{"max.png", 16'000'000}, std::pair{"over.png", 16'000'001}}) {
        // resize_file needs an existing file, so an empty one is made first.
        write_file(dir / name, "");
        std::filesystem::resize_file(dir / name, size);
    }
    // Nobody opens this FIFO for writing, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.png");

    // Adds the scheme without escaping anything, so it suits only names free of spaces and percent
    // signs; the cover with a space is spelled out by hand below.
    const auto url = [&](const std::string& name) { return "file://" + (dir / name).string(); };
    auto ok = fetch_art("file://" + (dir.path() / "cover%20art.png").string(), 16'000'000, no_http_fetch());
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(std::string(ok->begin(), ok->end()), "\x89PNG-bytes");
    auto max = fetch_art(url("max.png"), 16'000'000, no_http_fetch());
    ASSERT_TRUE(max.ok());
    EXPECT_EQ(max->size(), 16'000'000u);
    // Too small, too large, a FIFO (never waited on), a folder, nothing there.
    for (const char* bad : {"empty.png", "over.png", "fifo.png", "folder.png", "missing.png"})
        EXPECT_FALSE(fetch_art(url(bad), 16'000'000, no_http_fetch()).ok()) << bad;
}

TEST(FetchArt, WebAddressesGoThroughTheGivenClient) {
    std::vector<std::pair<std::string, std::size_t>> asked;
    // Captured by reference, so changing it between calls changes the size of the next answer.
    std::size_t answer_size = 3;
    HttpFetch http = [&](const std::string& url, std::size_t max) -> Result<std::vector<std::uint8_t>> {
        asked.emplace_back(url, max);
        return std::vector<std::uint8_t>(answer_size, 1);
    };
    EXPECT_TRUE(fetch_art("https://img.example/a.jpg", 100, http).ok());
    EXPECT_TRUE(fetch_art("HTTP://img.example/b.jpg", 100, http).ok());
    answer_size = 0;
    EXPECT_FALSE(fetch_art("https://img.example/empty", 100, http).ok());
    answer_size = 101;  // a client that ignored the limit
    EXPECT_FALSE(fetch_art("https://img.example/big", 100, http).ok());
    // The empty and the oversized answer were asked for as well, so four calls are recorded:
    // fetch_art judges the size after the client returns, even when the client reports success.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0], (std::pair<std::string, std::size_t>{"https://img.example/a.jpg", 100}));
    // Other schemes are never fetched; without a client web art fails.
    EXPECT_FALSE(fetch_art("data:image/png;base64,AAAA", 100, http).ok());
    EXPECT_FALSE(fetch_art("ftp://img.example/a.jpg", 100, http).ok());
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_FALSE(fetch_art("https://img.example/a.jpg", 100, no_http_fetch()).ok());
}

TEST(FileHead, ReadsAtMostTheLimitFromTheStart) {
    TempDir dir;
    // 1004 bytes in total: a limit of 1000 drops exactly the word at the end, while 5000 exceeds
    // the file and returns it whole.
    write_file(dir / "log.txt", std::string(1000, 'a') + "tail");
    auto head = read_file_head(dir / "log.txt", 1000);
    ASSERT_TRUE(head.ok());
    EXPECT_EQ(*head, std::string(1000, 'a'));
    auto all = read_file_head(dir / "log.txt", 5000);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->size(), 1004u);
    ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    EXPECT_FALSE(read_file_head(dir / "fifo.txt", 100).ok());
}

TEST(ArtFetch, WebArtThroughTheHttpClient) {
    orvane::test::HttpServer server;
    server.routes().Get("/cover.jpg", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(500, 'j'), "image/jpeg");
    });
    server.routes().Get("/moved.jpg", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/cover.jpg");
    });
    server.routes().Get("/gone.jpg", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    ASSERT_TRUE(server.start());
    const HttpFetch web = web_http_fetch();
    const auto art = fetch_art(server.base_url() + "/cover.jpg", 16'000'000, web);
    ASSERT_TRUE(art.ok()) << art.error();
    EXPECT_EQ(art->size(), 500u);
    EXPECT_TRUE(fetch_art(server.base_url() + "/moved.jpg", 16'000'000, web).ok());
    EXPECT_FALSE(fetch_art(server.base_url() + "/gone.jpg", 16'000'000, web).ok());
    // The body is 500 bytes, so 499 is the largest limit that must refuse it.
    EXPECT_FALSE(fetch_art(server.base_url() + "/cover.jpg", 499, web).ok());  // over the cap
}
