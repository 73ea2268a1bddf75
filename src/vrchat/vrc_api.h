#pragma once
// The frame shared by every VRChat web API call: the request as the operations describe it, the
// outcome in three kinds, and the request gate that spaces the avatar lookups of all threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "platform/base64.h"
#include "platform/http_client.h"

namespace orvane {

inline constexpr std::string_view vrc_api_base = "https://api.vrchat.cloud";
inline constexpr std::string_view vrc_api_path = "/api/1";
inline constexpr std::string_view vrc_website_base = "https://vrchat.com";
inline constexpr std::string_view vrc_user_agent = "OrvaneChatbox/0.6 (VRChat OSC chatbox)";

struct ApiRequest {
    std::string method;  // "GET" or "POST"
    std::string path;    // below the API path, e.g. "/auth/user"
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> json_body;
};

struct ApiOutcome {
    enum class Kind : std::uint8_t { Success, StatusError, TransportError };
    Kind kind = Kind::TransportError;
    std::uint16_t status = 0;
    nlohmann::json body;                   // null when the body is not JSON; only on success
    std::vector<std::string> set_cookies;  // every Set-Cookie value, in order; only on success

    static ApiOutcome success(nlohmann::json body, std::vector<std::string> cookies = {}, std::uint16_t status = 200) {
        return {Kind::Success, status, std::move(body), std::move(cookies)};
    }
    static ApiOutcome status_error(std::uint16_t status) { return {Kind::StatusError, status, nullptr, {}}; }
    static ApiOutcome transport_error() { return {Kind::TransportError, 0, nullptr, {}}; }
};

using ApiTransport = std::function<ApiOutcome(const ApiRequest&)>;

// Sends to the real API (or a test server at `base`) over HTTPS: a new client per call, the 15 s
// deadline, the user agent, no redirects (the cookie must never follow one elsewhere).
ApiTransport make_vrc_http_transport(std::string base = std::string(vrc_api_base), HttpTestOverrides test = {});

// Reads a field of the required type from an object body; anything else counts as absent.
std::optional<std::string> json_string(const nlohmann::json& body, const char* key);

// The client: a transport and the one request gate of the process.
class VrcApi {
public:
    explicit VrcApi(ApiTransport transport, const Clock& clock = real_clock());

    ApiOutcome send(const ApiRequest& request) const { return transport_(request); }

    // Reserves the next slot (at least 1.1 s after the previous one) and sleeps until it comes, with
    // no lock held while sleeping.
    void pace_request();

    const Clock& clock() const { return clock_; }

private:
    ApiTransport transport_;
    const Clock& clock_;
    std::mutex gate_mutex_;
    std::optional<Instant> next_request_slot_;
};

// One path segment: percent-encoded, and "." or ".." encoded too, so an id can never address
// another endpoint.
std::string path_segment(std::string_view id);

}  // namespace orvane
