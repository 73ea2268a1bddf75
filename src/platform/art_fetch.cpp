/*
 * Loads album art from an address into memory, with a size limit. fetch_art picks the source: a
 * file address is decoded to a path and read from disk, and a web address goes to the fetch
 * function the caller passes in, which may be the real client or one that refuses. Its last check
 * applies to both sources.
 */
#include "platform/art_fetch.h"

#include "base/text.h"
#include "platform/file_read.h"

namespace orvane {

namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

HttpFetch no_http_fetch() {
    return [](const std::string&, std::size_t) -> Result<std::vector<std::uint8_t>> {
        return make_error("no web client");
    };
}

HttpFetch web_http_fetch(HttpTestOverrides test) {
    return [test](const std::string& url, std::size_t max_bytes) -> Result<std::vector<std::uint8_t>> {
        const HttpClient client(HttpClientOptions{"OrvaneChatbox/0.6 (album art)", std::chrono::seconds(10),
                                                  max_bytes, test});
        HttpRequest request;
        request.url = url;
        request.max_redirects = 3;
        auto response = client.send(request);
        if (!response) return make_error(response.error());
        if (response->status < 200 || response->status >= 300) return make_error("status " + std::to_string(response->status));
        // The client reports an oversized body by a flag on the response, so a good status alone
        // does not mean the image is whole.
        if (response->body_too_large) return make_error("album art too large");
        return std::vector<std::uint8_t>(response->body.begin(), response->body.end());
    };
}

std::optional<std::string> file_url_path(const std::string& url) {
    constexpr std::string_view scheme = "file://";
    if (!starts_with_ascii_nocase(url, scheme)) return std::nullopt;
    std::string rest = url.substr(scheme.size());
    const auto slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string host = rest.substr(0, slash);
    // The length is compared as well because the other test looks only at the start: "localhost2"
    // is refused.
    if (!host.empty() && !(host.size() == 9 && starts_with_ascii_nocase(host, "localhost"))) return std::nullopt;
    std::string path;
    path.reserve(rest.size() - slash);
    for (std::size_t i = slash; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '%') {
            // Both digits must lie inside the text, so an ending such as "%4" is refused. "%41"
            // gives 4 * 16 + 1 = 65, an "A".
            if (i + 2 >= rest.size()) return std::nullopt;
            const int hi = hex_value(rest[i + 1]);
            const int lo = hex_value(rest[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // Tested after decoding, so "%00" is caught too; a C path would end there.
        if (c == '\0') return std::nullopt;
        path += c;
    }
    return path;
}

Result<std::vector<std::uint8_t>> fetch_art(const std::string& url, std::size_t max_bytes, const HttpFetch& http) {
    // This error stays in place for other schemes and for file addresses that file_url_path
    // refuses.
    Result<std::vector<std::uint8_t>> bytes = make_error("unsupported art address");
    if (auto path = file_url_path(url)) {
        bytes = read_regular_file(*path, 1, max_bytes);
    } else if (starts_with_ascii_nocase(url, "http://") || starts_with_ascii_nocase(url, "https://")) {
        if (!http) return make_error("no web client");
        bytes = http(url, max_bytes);
    }
    if (bytes && (bytes->empty() || bytes->size() > max_bytes)) return make_error("art size out of bounds");
    return bytes;
}

}  // namespace orvane
