// The VRChat and index clients against a local server standing in for the web services.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/child_process.h"
#include "support/http_server.h"
#include "support/threads.h"
#include "vrchat/avatar_share.h"
#include "vrchat/vrc_session.h"

using namespace orvane;
using orvane::test::HttpServer;
using nlohmann::json;

namespace {

// Runs the worker before returning, so a test can read the session's state straight after the
// call. The start-up thread test leaves this out to get a real thread.
WorkerSpawner inline_spawner() {
    return [](const std::string&, std::function<void()> body) {
        body();
        return ok_status();
    };
}

}  // namespace

// Walks through the three requests of a sign-in with a code: credentials, the code, then a check
// of the session by cookie alone. The cookie from the first answer has to carry the other two.
TEST(VrcHttp, SignInWithCodeAgainstAServer) {
    HttpServer server;
    server.routes().Get("/api/1/auth/user", [](const httplib::Request& req, httplib::Response& res) {
        // The first and last request share this path. Only the first carries credentials, so the
        // header decides whether to ask for a code or name the account.
        if (req.has_header("Authorization")) {
            // An empty auth cookie is sent ahead of the real one, and the client has to pass over
            // it.
            res.set_header("Set-Cookie", "auth=; Path=/");
            res.set_header("Set-Cookie", "auth=tok123; HttpOnly; Path=/");
            res.set_content(R"({"requiresTwoFactorAuth":["totp"]})", "application/json");
        } else {
            res.set_content(R"({"displayName":"Kiwi"})", "application/json");
        }
    });
    server.routes().Post("/api/1/auth/twofactorauth/totp/verify", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"verified":true})", "application/json");
    });
    ASSERT_TRUE(server.start());
    auto api = std::make_shared<VrcApi>(make_vrc_http_transport(server.base_url()));
    auto session = VrcSession::create(std::nullopt, api, inline_spawner());

    session->sign_in(" k:iwi ", "p\u00e4ss%");
    EXPECT_EQ(session->auth_status().kind, AuthStatus::Kind::NeedsCode);
    EXPECT_EQ(session->session_cookie(), std::optional<std::string>("auth=tok123"));
    session->submit_code(" 123456 ");
    EXPECT_EQ(session->auth_status(), AuthStatus::signed_in("Kiwi"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].header("User-Agent"), "OrvaneChatbox/0.6 (VRChat OSC chatbox)");
    // The name is trimmed, then each part is percent-encoded before Base64. The colon inside the
    // name becomes %3A, so the one separating name and password stays unambiguous.
    EXPECT_EQ(requests[0].header("Authorization"), "Basic " + base64_encode("k%3Aiwi:p%C3%A4ss%25"));
    EXPECT_EQ(requests[0].header("Cookie"), "");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].header("Cookie"), "auth=tok123");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    EXPECT_EQ(json::parse(requests[1].body), json({{"code", "123456"}}));
    EXPECT_EQ(requests[2].header("Cookie"), "auth=tok123");
    // Once a cookie is held, the credentials are not sent again.
    EXPECT_EQ(requests[2].header("Authorization"), "");
}

// The outcome kind follows the status, not the body. An empty or unreadable body on a good status
// is still a success with a null body, so callers must check the body before using it.
TEST(VrcHttp, OutcomeClassification) {
    HttpServer server;
    server.routes().Get("/api/1/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server.routes().Get("/api/1/broken", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>not json</html>", "text/html");
    });
    server.routes().Get("/api/1/fail", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        // A readable body on purpose: the 500 must still be reported as an error.
        res.set_content(R"({"displayName":"ignored"})", "application/json");
    });
    server.routes().Get("/api/1/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/api/1/empty");
    });
    ASSERT_TRUE(server.start());
    const ApiTransport transport = make_vrc_http_transport(server.base_url());
    // Paths are given without the "/api/1" prefix, which the transport adds.
    auto get = [&](std::string path) { return transport(ApiRequest{"GET", std::move(path), {{"Cookie", "auth=x"}}, {}}); };

    const ApiOutcome empty = get("/empty");
    EXPECT_EQ(empty.kind, ApiOutcome::Kind::Success);
    EXPECT_TRUE(empty.body.is_null());
    EXPECT_TRUE(get("/broken").body.is_null());
    const ApiOutcome fail = get("/fail");
    EXPECT_EQ(fail.kind, ApiOutcome::Kind::StatusError);
    EXPECT_EQ(fail.status, 500);
    // A redirect is never followed with the cookie: the server sees only the first request.
    const auto before = server.requests().size();
    // The redirect itself is reported as a success, and the request count shows that its target
    // was not asked for.
    EXPECT_EQ(get("/moved").kind, ApiOutcome::Kind::Success);
    EXPECT_EQ(server.requests().size(), before + 1);

    // Nothing listens on this port, so the connection fails and there is no status to report.
    const ApiTransport nowhere =
        make_vrc_http_transport("http://127.0.0.1:" + std::to_string(orvane::test::free_tcp_port()));
    EXPECT_EQ(nowhere(ApiRequest{"GET", "/auth/user", {}, {}}).kind, ApiOutcome::Kind::TransportError);
}

// An id comes from outside and must not change which endpoint is called. Slashes, the question
// mark and the hash are percent-encoded, so the dots between them cannot climb to another path.
TEST(VrcHttp, IdsStayInOnePathSegment) {
    HttpServer server;
    server.routes().Get(R"(/api/1/users/(.*))", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"currentAvatar":"avtr_1"})", "application/json");
    });
    ASSERT_TRUE(server.start());
    auto api = std::make_shared<VrcApi>(make_vrc_http_transport(server.base_url()));
    auto signed_in = VrcSession::create(std::string("auth=x"), api, inline_spawner());
    signed_in->request_current_avatar("usr_a/../../auth/user?x#y");
    // Creating the session with a cookie already sent a start-up check, so the look-up is the last
    // request, not the first.
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().target, "/api/1/users/usr_a%2F..%2F..%2Fauth%2Fuser%3Fx%23y");
    // The cache is keyed by the id as given, not by its encoded form.
    EXPECT_EQ(signed_in->cached_avatar("usr_a/../../auth/user?x#y"), std::optional<std::string>("avtr_1"));
}

TEST(IndexHttp, BatchesRedirectsAndStatuses) {
    HttpServer server;
    // Incremented on the server's threads, hence atomic. The second call to the main route is the
    // one refused; the forwarded post from "/old" arrives as the third and succeeds.
    std::atomic<int> calls{0};
    server.routes().Post("/api/avatars", [&](const httplib::Request& req, httplib::Response& res) {
        const int n = ++calls;
        const auto body = json::parse(req.body);
        if (n == 2) {
            res.status = 503;
            return;
        }
        res.set_content(json{{"saved", body["avatars"].size()}}.dump(), "application/json");
    });
    server.routes().Post("/old", [](const httplib::Request&, httplib::Response& res) {
        // Status 308 obliges the client to repeat the same method and body, which the checks on
        // the last request confirm.
        res.status = 308;
        res.set_header("Location", "/api/avatars");
    });
    server.routes().Post("/choices", [](const httplib::Request&, httplib::Response& res) { res.status = 300; });
    ASSERT_TRUE(server.start());
    const IndexPoster poster = make_index_http_poster();
    // One avatar in the body, so the server's count comes back as 1.
    const std::string body = batch_body({{"avtr_1", "One"}});

    const IndexOutcome stored = poster(server.base_url() + "/api/avatars", body);
    EXPECT_EQ(stored.kind, IndexOutcome::Kind::Stored);
    EXPECT_EQ(stored.saved, std::optional<std::uint64_t>(1));
    const IndexOutcome busy = poster(server.base_url() + "/api/avatars", body);
    EXPECT_EQ(busy.kind, IndexOutcome::Kind::StatusError);
    EXPECT_EQ(busy.status, 503);
    // A moved index still gets the POST and its body; a 3xx that is not a redirect stores nothing.
    const IndexOutcome moved = poster(server.base_url() + "/old", body);
    EXPECT_EQ(moved.kind, IndexOutcome::Kind::Stored);
    const auto last = server.requests().back();
    EXPECT_EQ(last.method, "POST");
    EXPECT_EQ(last.path, "/api/avatars");
    EXPECT_EQ(last.body, body);
    EXPECT_EQ(last.header("User-Agent"), "OrvaneChatbox/0.6 (avatar index)");
    EXPECT_EQ(last.header("Cookie"), "");
    // Status 300 is in the redirect range but gives no address to go to, so it ends as a status
    // error.
    const IndexOutcome choices = poster(server.base_url() + "/choices", body);
    EXPECT_EQ(choices.kind, IndexOutcome::Kind::StatusError);
    EXPECT_EQ(choices.status, 300);
    const IndexOutcome nowhere =
        poster("http://127.0.0.1:" + std::to_string(orvane::test::free_tcp_port()) + "/api/avatars", body);
    EXPECT_EQ(nowhere.kind, IndexOutcome::Kind::TransportError);
}

TEST(VrcHttp, StartUpCheckRunsOnItsOwnThread) {
    // The server keeps the answer back until the test has looked: creating the session must have
    // returned while the check still waits, on the thread "vrc-check".
    std::mutex mutex;
    // Signals both ways under the one mutex: the handler reports that the request arrived, and the
    // test lets the answer go.
    std::condition_variable changed;
    bool arrived = false;
    bool answer = false;
    HttpServer server;
    server.routes().Get("/api/1/auth/user", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex);
        arrived = true;
        changed.notify_all();
        // The limit frees the server thread even if the test stops early and never gives
        // permission.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return answer; });
        res.set_content(R"({"displayName":"Kiwi"})", "application/json");
    });
    ASSERT_TRUE(server.start());
    auto api = std::make_shared<VrcApi>(make_vrc_http_transport(server.base_url()));
    // No spawner is passed, so the session starts a thread of its own.
    auto session = VrcSession::create(std::string("auth=saved"), api);
    EXPECT_EQ(session->auth_status().kind, AuthStatus::Kind::Checking);
    {
        std::unique_lock lock(mutex);
        // The predicate also covers a request that arrived before this wait began, when the
        // notification is already past.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return arrived; }));
    }
    // The worker is held inside its request at this point, so its thread is certain to exist while
    // it is looked up by name.
    EXPECT_TRUE(orvane::test::thread_named("vrc-check"));
    EXPECT_EQ(session->auth_status().kind, AuthStatus::Kind::Checking);
    {
        std::lock_guard lock(mutex);
        answer = true;
    }
    changed.notify_all();
    // The result arrives on the other thread, so the status is polled, 1000 times 10 ms or about
    // 10 seconds at most.
    for (int i = 0; i < 1000 && session->auth_status().kind == AuthStatus::Kind::Checking; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(session->auth_status(), AuthStatus::signed_in("Kiwi"));
    EXPECT_EQ(server.requests().at(0).header("Cookie"), "auth=saved");
}
