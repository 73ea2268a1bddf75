/*
 * Performs HTTP requests with libcurl and returns the status, headers and a body of limited size.
 * get and post_json build an HttpRequest for send, which makes a new curl handle for each call and
 * collects the response in a local Transfer through on_header and on_body. Nothing is kept between
 * calls but the options. An HTTP error status such as 404 still comes back as a response; an error
 * result means the request was refused beforehand or the transfer failed.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "base/text.h"

namespace orvane {

namespace {

// curl_global_init is not safe to race; a function-local static runs it exactly once.
void ensure_curl_initialised() {
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)rc;
}

// The characters that percent_encode leaves as they are. Written as ASCII ranges, so the locale
// has no influence as it would with isalnum.
bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// Strips blanks at both ends and, at the back only, the CR LF that curl leaves on each header
// line.
std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// A header that could smuggle a second header or end the head early is refused before sending.
bool valid_header(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    // Refuses control characters, spaces, colons and everything from 0x7f up. Values are held to
    // less: only CR, LF and NUL are refused, NUL because the line reaches curl as a C string and
    // would be cut there.
    for (unsigned char c : name)
        if (c <= ' ' || c == ':' || c >= 0x7f) return false;
    for (unsigned char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

// What the two curl callbacks share during one send; curl hands them its address as `user`.
struct Transfer {
    std::size_t max_body = 0;
    std::string body;
    HttpHeaders headers;
    bool too_large = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Compares with the room left rather than adding, so nothing can overflow. With a limit of 100
    // and 90 bytes held, a piece of 10 fits and one of 11 stops the transfer without being stored
    // in part.
    if (n > t->max_body - std::min(t->max_body, t->body.size())) {
        t->too_large = true;
        return 0;  // makes curl stop the transfer
    }
    t->body.append(data, n);
    return n;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // curl passes one whole header line per call, without a terminating NUL, so the length must
    // come from n.
    const std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        t->headers.clear();  // a new response (after a redirect or an interim 1xx) starts
        return n;
    }
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        // An obsolete folded line continues the previous header's value.
        if (!t->headers.empty()) {
            // A value "a" followed by the line " b" becomes "a b".
            const auto more = trim_blanks(line);
            if (!more.empty()) t->headers.back().second.append(" ").append(more);
        }
        return n;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return n;  // the blank line that ends the head
    // Split at the first colon, so later colons stay in the value: "Date: 10:30" gives "Date" and
    // "10:30". Repeated names remain separate entries in the order received.
    t->headers.emplace_back(std::string(trim_blanks(line.substr(0, colon))),
                            std::string(trim_blanks(line.substr(colon + 1))));
    return n;
}

// The failure in words that never include the address (which carries the user's query): what kind
// of failure it was, then curl's fixed description of the code.
std::string transport_error_text(CURLcode code) {
    const char* kind = "request failed";
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            kind = "could not resolve host (dns)";
            break;
        case CURLE_COULDNT_CONNECT:
            kind = "could not connect";
            break;
        case CURLE_OPERATION_TIMEDOUT:
            kind = "timed out";
            break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            kind = "TLS failed";
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            kind = "too many redirects";
            break;
        default:
            break;
    }
    return std::string(kind) + ": " + curl_easy_strerror(code);
}

// Lets unique_ptr clean up the handle on each early return in send.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// A curl string list freed with the request.
class StringList {
public:
    StringList() = default;
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;
    ~StringList() { curl_slist_free_all(head_); }

    bool append(const std::string& line) {
        // On failure curl returns null and leaves the old list intact, so head_ changes only on
        // success; otherwise the lines already added would leak.
        curl_slist* next = curl_slist_append(head_, line.c_str());
        if (!next) return false;
        head_ = next;
        return true;
    }
    curl_slist* get() const { return head_; }

private:
    curl_slist* head_ = nullptr;
};

}  // namespace

std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Made unsigned first, because a negative char would give a negative index into kHex
        // below.
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            // High half first: a space (0x20) becomes "%20", and the two UTF-8 bytes of "é" become
            // "%C3%A9".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0f]);
        }
    }
    return out;
}

std::string query_string(const QueryParams& params) {
    std::string out;
    for (const auto& [key, value] : params) {
        // An empty `out` marks the first pair. The pairs a="1 2" and b="" give "?a=1%202&b="; no
        // pairs give an empty text, which leaves the address as it was in with_query.
        out.push_back(out.empty() ? '?' : '&');
        out += percent_encode(key);
        out.push_back('=');
        out += percent_encode(value);
    }
    return out;
}

// The address must not hold a query already, as a second "?" would be added rather than "&".
std::string with_query(std::string_view url, const QueryParams& params) {
    return std::string(url) + query_string(params);
}

// Every value under the name in order of arrival, for headers that may repeat, such as Set-Cookie;
// header() stops at the first one.
std::vector<std::string> HttpResponse::header_values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [n, v] : headers)
        if (equals_ignoring_case(n, name)) out.push_back(v);
    return out;
}

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (equals_ignoring_case(n, name)) return v;
    return std::nullopt;
}

// curl is set up here, so it is ready before any send can make a handle.
HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) { ensure_curl_initialised(); }

Result<HttpResponse> HttpClient::get(std::string url, HttpHeaders headers) const {
    // The final 0 allows no redirects: a 3xx answer is returned as it is.
    return send(HttpRequest{HttpMethod::Get, std::move(url), std::move(headers), std::nullopt, 0});
}

Result<HttpResponse> HttpClient::post_json(std::string url, std::string body, HttpHeaders headers) const {
    return send(HttpRequest{HttpMethod::Post, std::move(url), std::move(headers), std::move(body), 0});
}

// Prepares the whole request before the transfer starts. The header list, connect_to and the
// Transfer are locals of this function because curl keeps only pointers to them and uses them
// until curl_easy_perform returns.
Result<HttpResponse> HttpClient::send(const HttpRequest& request) const {
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) return make_error("request failed: could not create a transfer");
    CURL* c = handle.get();

    StringList header_list;
    auto add_header = [&](const std::string& line) { return header_list.append(line); };
    for (const auto& [name, value] : request.headers) {
        if (!valid_header(name, value)) return make_error("request failed: invalid request header");
        if (!add_header(name + ": " + value)) return make_error("request failed: out of memory");
    }
    // A body is sent at once rather than after a "100 Continue" round trip.
    if (!add_header("Expect:")) return make_error("request failed: out of memory");

    Transfer t;
    t.max_body = options_.max_body_bytes;
    const bool https = request.url.starts_with("https://");
    // At least 1, because curl takes a timeout of 0 as no limit at all. The same value bounds
    // connecting and the whole transfer.
    const long limit_ms = std::max<long>(1, static_cast<long>(options_.time_limit.count()));

    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    // An address with another scheme, such as file, is refused by curl.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its timeouts, which would not suit a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limit_ms);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limit_ms);
    curl_easy_setopt(c, CURLOPT_USERAGENT, options_.user_agent.c_str());
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host; the option above checks only who issued it.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Stops a response early when it declares too large a size; on_body catches one that declares
    // none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.max_body_bytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);

    if (request.max_redirects > 0) {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
        // Without this curl would turn a POST into a GET after a 301, 302 or 303.
        curl_easy_setopt(c, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
        // A request that began over https may not be led on to plain http.
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    } else {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    }

    if (request.method == HttpMethod::Post) {
        // A POST without json_body sends an empty body and no JSON content type.
        const std::string& body = request.json_body ? *request.json_body : std::string();
        if (request.json_body && !add_header("Content-Type: application/json"))
            return make_error("request failed: out of memory");
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // Has to come before the copy below, which then takes exactly this many bytes instead of
        // stopping at the first NUL.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        // Copied by curl because `body` ends with this block, before the transfer runs.
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, body.c_str());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    // Set only now, when the Content-Type line of a POST has been added too.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, header_list.get());

    // Declared outside the condition so that the list is still there during the transfer.
    StringList connect_to;
    if (!options_.test.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options_.test.ca_file.c_str());
    if (!options_.test.connect_to.empty()) {
        if (!connect_to.append(options_.test.connect_to)) return make_error("request failed: out of memory");
        curl_easy_setopt(c, CURLOPT_CONNECT_TO, connect_to.get());
    }

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    // Stays 0 when no response head arrived, which the test below relies on.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);

    // Reaching the size limit ends the transfer with a curl error, but it counts as a response
    // once a status is known: an oversized 200 gives its status and headers, body_too_large and no
    // body. Other failures, such as a timeout halfway through the body, are errors even when a
    // status came.
    const bool capped = t.too_large || rc == CURLE_FILESIZE_EXCEEDED;
    if (rc != CURLE_OK && !(capped && status > 0)) return make_error(transport_error_text(rc));

    HttpResponse response;
    response.status = static_cast<int>(status);
    response.headers = std::move(t.headers);
    if (capped) {
        response.body_too_large = true;
    } else {
        response.body = std::move(t.body);
    }
    return response;
}

}  // namespace orvane
