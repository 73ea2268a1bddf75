#pragma once
// Album art named by a player's address: a local file (file://) or a web address (http, https).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/http_client.h"

namespace orvane {

// Fetches a web address, failing when the body would exceed max_bytes.
using HttpFetch = std::function<Result<std::vector<std::uint8_t>>(const std::string& url, std::size_t max_bytes)>;

// A fetch where every request fails (tests, and no web access).
HttpFetch no_http_fetch();
// The web client: a 10 s limit, a few redirects, a 2xx answer only; the body cap is max_bytes.
HttpFetch web_http_fetch(HttpTestOverrides test = {});

// The local path of a file:// address (host empty or "localhost"), percent-decoded; nothing for any
// other address, a malformed escape or a path holding a NUL byte.
std::optional<std::string> file_url_path(const std::string& url);

// The image bytes behind `url`: between 1 and max_bytes bytes, else an error.
Result<std::vector<std::uint8_t>> fetch_art(const std::string& url, std::size_t max_bytes, const HttpFetch& http);

}  // namespace orvane
