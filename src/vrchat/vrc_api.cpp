/*
 * Carries API requests over HTTP and sorts each answer into success, status error or transport
 * error. VrcApi holds the transport as a plain function, so another one can stand in for the
 * network. Spacing is separate from sending: a caller that needs it runs pace_request before send.
 */
#include "vrchat/vrc_api.h"

namespace orvane {

ApiTransport make_vrc_http_transport(std::string base, HttpTestOverrides test) {
    return [base = std::move(base), test = std::move(test)](const ApiRequest& r) {
        // A new client per call; the cookie and the credentials never follow a redirect.
        const HttpClient client(HttpClientOptions{std::string(vrc_user_agent), std::chrono::seconds(15),
                                                  kDefaultMaxBodyBytes, test});
        HttpRequest request;
        request.method = r.method == "POST" ? HttpMethod::Post : HttpMethod::Get;
        request.url = base + std::string(vrc_api_path) + r.path;
        request.headers = r.headers;
        request.json_body = r.json_body;
        request.max_redirects = 0;
        const auto response = client.send(request);
        if (!response) return ApiOutcome::transport_error();
        const auto status = static_cast<std::uint16_t>(response->status);
        // Any status below 400 counts as success, so callers still have to look at the body.
        if (response->status >= 400) return ApiOutcome::status_error(status);
        // A body that is not JSON (or was too large to read) reads as null: every field is absent.
        nlohmann::json body = nlohmann::json::parse(response->body, nullptr, false);
        if (body.is_discarded()) body = nullptr;
        return ApiOutcome::success(std::move(body), response->header_values("set-cookie"), status);
    };
}

VrcApi::VrcApi(ApiTransport transport, const Clock& clock) : transport_(std::move(transport)), clock_(clock) {}

void VrcApi::pace_request() {
    Duration wait{0};
    {
        std::lock_guard lock(gate_mutex_);
        const Instant now = clock_.now();
        if (next_request_slot_) {
            // Three calls at 0 ms wait 0, 1100 and 2200 ms, because each stores its own slot
            // before it sleeps and the next one counts from there.
            const Instant target = *next_request_slot_ + std::chrono::milliseconds(1100);
            if (target > now) wait = target - now;
        }
        next_request_slot_ = now + wait;
    }
    if (wait > Duration::zero()) clock_.sleep_for(wait);
}

std::optional<std::string> json_string(const nlohmann::json& body, const char* key) {
    if (!body.is_object()) return std::nullopt;
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string path_segment(std::string_view id) {
    // Dots are unreserved in URLs, so plain percent-encoding may leave them, and a bare dot
    // segment is resolved as path navigation.
    if (id == ".") return "%2E";
    if (id == "..") return "%2E%2E";
    return percent_encode(id);
}

}  // namespace orvane
