/*
 * Drives the HTTP client against servers started on this machine and checks both what the server
 * received and what the caller gets back. A result that is not ok means no usable answer came, as
 * with a timeout, a refused connection, a bad header or a failed certificate check. An HTTP error
 * status or an oversized body still gives an ok result, marked by status_error() or
 * body_too_large. Routes are registered before a server starts, and its recorded requests are read
 * after the call returns. The first tests cover the percent encoding that builds the query strings
 * used later.
 */
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include "base/clock.h"

#include "support/child_process.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

using namespace orvane;
using namespace orvane::test;
using namespace std::chrono_literals;

namespace {

// Builds a client with no test overrides. The short time limit and the small body cap are passed
// in by the tests that need to hit them.
HttpClient client(std::chrono::milliseconds limit = 5s, std::size_t max_body = kDefaultMaxBodyBytes) {
    return HttpClient(HttpClientOptions{"Tester/1.0", limit, max_body, {}});
}

}  // namespace

TEST(PercentEncode, KeepsOnlyUnreservedBytes) {
    struct Case {
        std::string in, out;
    };
    // Letters, digits and the four marks - . _ ~ stay as they are; other bytes become a percent
    // sign and two uppercase hex digits, one group per byte, so é gives %C3%A9. The NUL case
    // passes its length of 3, since a string built from the bare literal would end at the first
    // byte.
    const Case cases[] = {
        {"usr_0a1B-c2~d.e_f", "usr_0a1B-c2~d.e_f"},  // a genuine id passes unchanged
        {"a b", "a%20b"},
        {"../users/x?y#z", "..%2Fusers%2Fx%3Fy%23z"},  // stays one path segment
        {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"caf\xc3\xa9", "caf%C3%A9"},
        {std::string("\x00\x7f\xff", 3), "%00%7F%FF"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_encode(c.in), c.out) << c.in;
}

TEST(QueryString, EncodesKeysAndValuesInOrder) {
    EXPECT_EQ(query_string({}), "");
    // Pairs keep the order given, a space becomes %20 rather than a plus, and an empty value keeps
    // its equals sign. Track names rely on this, because a raw & would start a new parameter.
    EXPECT_EQ(with_query("https://h/api/get", {{"track_name", "Don't Stop"}, {"q", "a&b"}, {"n", ""}}),
              "https://h/api/get?track_name=Don%27t%20Stop&q=a%26b&n=");
}

TEST(HttpClient, GetSendsQueryHeadersAndUserAgentAndReadsEveryCookie) {
    HttpServer server;
    server.routes().Get("/api/get", [](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        // In httplib, set_header adds a header instead of replacing one of the same name, so two
        // Set-Cookie lines are sent.
        res.set_header("Set-Cookie", "auth=one; Path=/");
        res.set_header("Set-Cookie", "twoFactorAuth=two; Path=/");
        res.set_header("X-Note", "hello");
        res.set_content(R"({"ok":true})", "application/json");
    });
    ASSERT_TRUE(server.start());

    const auto r = client().get(with_query(server.base_url() + "/api/get", {{"track_name", "a b/c"}, {"x", "1"}}),
                                {{"Authorization", "Basic dTpw"}, {"Cookie", "auth=abc"}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->status, 200);
    EXPECT_FALSE(r->status_error());
    EXPECT_EQ(r->body, R"({"ok":true})");
    // Lookup ignores letter case, and repeated headers stay separate in the order received.
    // Joining cookies with commas would be ambiguous, as a cookie's expiry date can contain one.
    EXPECT_EQ(r->header_values("set-cookie"), (std::vector<std::string>{"auth=one; Path=/", "twoFactorAuth=two; Path=/"}));
    EXPECT_EQ(r->header("x-NOTE"), "hello");
    // An absent header is distinct from one that is present but empty.
    EXPECT_EQ(r->header("missing"), std::nullopt);

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    // The slash in the value arrives as %2F: the server's record shows the target as sent, before
    // decoding.
    EXPECT_EQ(seen[0].target, "/api/get?track_name=a%20b%2Fc&x=1");
    EXPECT_EQ(seen[0].header("User-Agent"), "Tester/1.0");
    EXPECT_EQ(seen[0].header("Authorization"), "Basic dTpw");
    EXPECT_EQ(seen[0].header("Cookie"), "auth=abc");
}

TEST(HttpClient, PostsJson) {
    HttpServer server;
    server.routes().Post("/verify", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"verified":true})", "application/json");
    });
    ASSERT_TRUE(server.start());
    const auto r = client().post_json(server.base_url() + "/verify", R"({"code":"123456"})", {{"Cookie", "auth=x"}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->body, R"({"verified":true})");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, R"({"code":"123456"})");
    // The caller passed only a cookie, so post_json adds the content type itself.
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].header("Cookie"), "auth=x");
}

TEST(HttpClient, ErrorStatusesAreAnswersNotTransportFailures) {
    HttpServer server;
    server.routes().Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        // A 204 answer carries no body by the HTTP rules, so none is set for it.
        if (res.status != 204) res.set_content("body " + std::string(req.matches[1]), "text/plain");
    });
    ASSERT_TRUE(server.start());
    struct Case {
        int status;
        bool error;
    };
    // 399 and 400 mark the border: status_error() starts at 400.
    for (const Case c : {Case{200, false}, Case{204, false}, Case{399, false}, Case{400, true}, Case{401, true},
                         Case{404, true}, Case{429, true}, Case{500, true}, Case{503, true}}) {
        const auto r = client().get(server.base_url() + "/status/" + std::to_string(c.status));
        // Even a 503 is ok here, so callers must look at status_error() as well before they use
        // the body.
        ASSERT_TRUE(r.ok()) << c.status << ": " << r.error();
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->status_error(), c.error) << c.status;
    }
}

TEST(HttpClient, TransportFailuresAreWordedWithoutTheAddress) {
    HttpServer server;
    server.routes().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        server.hold(5s);
        res.set_content("late", "text/plain");
    });
    ASSERT_TRUE(server.start());

    // The query holds words that would change how a failure reads if the address were part of it.
    const QueryParams query = {{"track_name", "Timeout"}, {"artist_name", "dns resolve connect"}};

    const auto start = SteadyClock::now();
    // The client gives up after 300 ms while the handler holds its answer for 5 s. The 4 s bound
    // below lies between the two, which leaves room for a slow machine yet still catches a client
    // that waited for the server.
    const auto slow = client(300ms).get(with_query(server.base_url() + "/slow", query));
    const auto waited = SteadyClock::now() - start;
    ASSERT_FALSE(slow.ok());
    EXPECT_NE(slow.error().find("timed out"), std::string::npos) << slow.error();
    EXPECT_LT(waited, 4s);  // the limit ended it, not the server

    // With no listener on this port, the connection is refused at once instead of running into the
    // time limit.
    const int closed_port = free_tcp_port();
    const auto refused = client().get(with_query("http://127.0.0.1:" + std::to_string(closed_port) + "/x", query));
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("connect"), std::string::npos) << refused.error();

    // A failed name lookup, made on this machine: no DNS server is ever asked about a name with an
    // empty label (the C library refuses it), so neither a slow resolver nor one that answers for
    // unknown names can change the outcome.
    const auto unknown = client().get(with_query("http://no..such.host/x", query));
    ASSERT_FALSE(unknown.ok());
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message.
    EXPECT_EQ(unknown.error().rfind("could not resolve host (dns)", 0), 0u) << unknown.error();

    const auto bad_scheme = client().get("ftp://127.0.0.1/file");
    ASSERT_FALSE(bad_scheme.ok());

    for (const auto* r : {&slow, &refused, &unknown}) {
        for (const char* word : {"127.0.0.1", "no..such", "/slow", "/x", "track_name", "artist_name"})
            EXPECT_EQ(r->error().find(word), std::string::npos) << r->error();
    }
    // The unknown host is left out because its own message rightly contains both words. In the
    // other two they could come only from the query, which would show that the address had leaked
    // into the text.
    for (const auto* r : {&slow, &refused}) {
        for (const char* word : {"resolve", "dns"}) EXPECT_EQ(r->error().find(word), std::string::npos) << r->error();
    }
}

// A line break inside a value would end the header and let the rest be read as a header of its
// own; a bare LF is refused like CR LF. Names that are empty or hold a space or a colon are
// refused too.
TEST(HttpClient, RefusesHeadersThatWouldSplitTheRequest) {
    HttpServer server;
    server.routes().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    ASSERT_TRUE(server.start());
    for (const auto& header : std::vector<std::pair<std::string, std::string>>{
             {"Cookie", "auth=x\r\nX-Evil: 1"}, {"Cookie", "auth=x\nX-Evil: 1"}, {"Bad Name", "v"}, {"", "v"}, {"A:B", "v"}}) {
        EXPECT_FALSE(client().get(server.base_url() + "/", {header}).ok()) << header.first;
    }
    // The refusal comes before sending: not one request was recorded, not even with the bad header
    // removed.
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, CapsTheBody) {
    // 65536 bytes. A cap of 16384 is exceeded and a cap equal to the size is not, so the limit is
    // inclusive whether or not the length is announced.
    const std::string big(64 * 1024, 'x');
    struct Case {
        bool chunked;  // no length announced, so the cap is met while reading
        std::size_t cap;
        bool too_large;
    };
    for (const Case c : {Case{false, 16 * 1024, true}, Case{false, big.size(), false}, Case{true, 16 * 1024, true},
                         Case{true, big.size(), false}}) {
        // A server per case: httplib's chunked writer is not safe to run on two connections at once,
        // and an aborted answer may still be writing when the next request comes.
        HttpServer server;
        server.routes().Get("/body", [&](const httplib::Request&, httplib::Response& res) {
            if (!c.chunked) return res.set_content(big, "text/plain");
            // httplib calls this repeatedly with the number of bytes sent so far: sixteen writes
            // of 4096 bytes, then a call at offset 65536 that ends the body. The size must stay a
            // multiple of 4096, or the last write would read past the end of the string.
            res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
                if (offset >= big.size()) {
                    sink.done();
                    return true;
                }
                sink.write(big.data() + offset, 4096);
                return true;
            });
        });
        ASSERT_TRUE(server.start());
        const auto r = client(5s, c.cap).get(server.base_url() + "/body");
        ASSERT_TRUE(r.ok()) << c.chunked << ": " << r.error();
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body_too_large, c.too_large) << c.chunked << " " << c.cap;
        // An oversized body is dropped entirely rather than cut, so a caller cannot mistake a
        // fragment for the whole answer.
        EXPECT_EQ(r->body, c.too_large ? "" : big);
    }
}

TEST(HttpClient, RedirectsAreFollowedOnlyWhenAsked) {
    HttpServer server;
    server.routes().Post("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new", 302); });
    server.routes().Post("/new", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("got " + req.body, "text/plain");
    });
    server.routes().Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 302); });
    ASSERT_TRUE(server.start());

    // The last field is the redirect limit; zero hands the 302 back to the caller as an ordinary
    // answer.
    HttpRequest post{HttpMethod::Post, server.base_url() + "/old", {}, R"({"avatars":[]})", 0};
    const auto unfollowed = client().send(post);
    ASSERT_TRUE(unfollowed.ok()) << unfollowed.error();
    EXPECT_EQ(unfollowed->status, 302);
    EXPECT_EQ(unfollowed->header("Location"), "/new");

    post.max_redirects = 3;
    const auto followed = client().send(post);
    ASSERT_TRUE(followed.ok()) << followed.error();
    EXPECT_EQ(followed->status, 200);
    // Many clients turn a POST into a GET after a 302. That would fail here, as /new is registered
    // for POST alone and echoes the body it receives.
    EXPECT_EQ(followed->body, R"(got {"avatars":[]})");  // method and body kept
    EXPECT_FALSE(followed->header("Location"));          // headers of the final answer only

    // Each answer points back to the same address, so two redirects are used up without a final
    // answer. Running out is a failure, unlike a limit of zero, which returns the 302.
    const auto looping = client().send(HttpRequest{HttpMethod::Get, server.base_url() + "/loop", {}, std::nullopt, 2});
    EXPECT_FALSE(looping.ok());
}

TEST(HttpClient, HttpsIsCheckedAgainstTheTrustedCertificates) {
    TempDir dir;
    const std::string d = dir.path().string();
    write_file(dir / "leaf.ext",
               "subjectAltName=DNS:orvane.test\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    // Makes a throwaway CA, then a key and request for orvane.test, and signs that request with
    // the CA using leaf.ext, which must already be written. set -e stops at the first failing
    // step. The folder is put in single quotes, so its path must not contain one. The openssl
    // steps discard their error text, so on failure the exit code may be the only clue.
    const std::string script =
        "set -e; cd '" + d +
        "'; "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem "
        "-days 2 -subj '/CN=Orvane Test CA' -addext 'basicConstraints=critical,CA:TRUE' "
        "-addext 'keyUsage=critical,keyCertSign,cRLSign' 2>/dev/null; "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout leaf.key -out leaf.csr "
        "-subj '/CN=orvane.test' 2>/dev/null; "
        "openssl x509 -req -in leaf.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out leaf.pem -days 2 "
        "-extfile leaf.ext 2>/dev/null";
    std::string out;
    ASSERT_EQ(run_command({"sh", "-c", script}, &out), 0) << out;

    HttpServer server(d + "/leaf.pem", d + "/leaf.key");
    server.routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
    ASSERT_TRUE(server.start());
    // The two empty fields in front leave the requested host and port open, so both test names
    // lead to this local server without a DNS entry. The URL keeps its own name, and the
    // certificate is checked against that.
    const std::string route = "::127.0.0.1:" + std::to_string(server.port());

    // The clients built here differ only in the CA file, so a different outcome for the same URL
    // comes from trust alone.
    auto https_client = [&](std::string ca_file) {
        return HttpClient(HttpClientOptions{"Tester/1.0", 5s, kDefaultMaxBodyBytes, HttpTestOverrides{std::move(ca_file), route}});
    };
    const std::string url = "https://orvane.test:" + std::to_string(server.port()) + "/hello";

    const auto trusted = https_client(d + "/ca.pem").get(url);
    ASSERT_TRUE(trusted.ok()) << trusted.error();
    EXPECT_EQ(trusted->body, "secure");

    // The system store alone does not know the test CA.
    const auto untrusted = https_client("").get(url);
    ASSERT_FALSE(untrusted.ok());
    EXPECT_NE(untrusted.error().find("TLS"), std::string::npos) << untrusted.error();

    // A trusted certificate for another name is refused: the host name check stays on.
    const auto wrong_name =
        https_client(d + "/ca.pem").get("https://other.test:" + std::to_string(server.port()) + "/hello");
    ASSERT_FALSE(wrong_name.ok());
    EXPECT_NE(wrong_name.error().find("TLS"), std::string::npos) << wrong_name.error();

    // Only the trusted request reached a handler.
    EXPECT_EQ(server.requests().size(), 1u);
}
