#pragma once
// Album art named by a player's address: a local file (file://) or a web address (http, https).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/result.h"

namespace orvane {

// Fetches a web address, failing when the body would exceed max_bytes.
using HttpFetch = std::function<Result<std::vector<std::uint8_t>>(const std::string& url, std::size_t max_bytes)>;

// The fetch used until a web client is given: every request fails.
HttpFetch no_http_fetch();

// The local path of a file:// address (host empty or "localhost"), percent-decoded; nothing for any
// other address, a malformed escape or a path holding a NUL byte.
std::optional<std::string> file_url_path(const std::string& url);

// The image bytes behind `url`: between 1 and max_bytes bytes, else an error.
Result<std::vector<std::uint8_t>> fetch_art(const std::string& url, std::size_t max_bytes, const HttpFetch& http);

}  // namespace orvane
