#pragma once
// A small blocking HTTP(S) client over libcurl, shared by the lyrics, VRChat and avatar index clients.
// One curl handle per request; nothing is kept between requests (no cookies, no connections).
//
// Outcomes: a transport failure (no answer: name lookup, connection, TLS, time limit) is an error
// whose text never contains the requested address; any answer, whatever its status, is a response.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace orvane {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
using QueryParams = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::size_t kDefaultMaxBodyBytes = 4u << 20;

// Percent-encodes every byte outside RFC 3986's unreserved characters (letters, digits, "-._~"). The
// result is safe as one query value or as exactly one path segment.
std::string percent_encode(std::string_view text);

// "?k1=v1&k2=v2" with keys and values percent-encoded, in the given order; empty for no parameters.
std::string query_string(const QueryParams& params);

// The address followed by its query.
std::string with_query(std::string_view url, const QueryParams& params);

enum class HttpMethod : std::uint8_t { Get, Post };

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;  // e.g. {"Authorization", ...}, {"Cookie", "auth=..."}
    std::optional<std::string> json_body;  // sent with content type "application/json"
    // 0: a redirect is returned as the response. N > 0: followed up to N times, keeping the method
    // and the body; an https address is only ever redirected to https.
    int max_redirects = 0;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;  // of the final response, names as sent, in order (every Set-Cookie kept)
    std::string body;     // empty when body_too_large
    bool body_too_large = false;  // the answer was cut off at the client's cap and dropped

    bool status_error() const { return status >= 400; }
    // Values of every header with this name (ASCII case-insensitive), in order.
    std::vector<std::string> header_values(std::string_view name) const;
    std::optional<std::string> header(std::string_view name) const;
};

// Only tests set these: trust a test CA instead of the system store, and send every connection to a
// loopback server while the host name in the address (and its certificate check) stays as it is.
struct HttpTestOverrides {
    std::string ca_file;      // CURLOPT_CAINFO
    std::string connect_to;   // CURLOPT_CONNECT_TO entry, e.g. "::127.0.0.1:4443"
};

struct HttpClientOptions {
    std::string user_agent;
    std::chrono::milliseconds time_limit{10'000};  // the whole request: lookup, connect, TLS, send, read
    std::size_t max_body_bytes = kDefaultMaxBodyBytes;
    HttpTestOverrides test;
};

class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options);

    // Blocks until the answer is read, the time limit passes or the transfer fails. Safe to call from
    // several threads at once.
    Result<HttpResponse> send(const HttpRequest& request) const;
    Result<HttpResponse> get(std::string url, HttpHeaders headers = {}) const;
    Result<HttpResponse> post_json(std::string url, std::string body, HttpHeaders headers = {}) const;

    const HttpClientOptions& options() const { return options_; }

private:
    HttpClientOptions options_;
};

}  // namespace orvane
