/*
 * Checks the sign-in state of a VRChat session: which status the user sees and whether the cookie
 * is kept after each kind of answer. Requests go through a scripted API, and workers normally run
 * inside the call that starts them, so answers must be queued before that call. Some tests hold
 * back or refuse the worker instead, to look at the states in between. A session moves from
 * sign-in to an optional code and a final check, while a saved login enters through the start-up
 * check or is handed over later.
 */
#include <gtest/gtest.h>

#include "vrc_fake.h"

using namespace orvane;
using orvane::test::FakeApi;
using Kind = AuthStatus::Kind;
using nlohmann::json;

namespace {

// The session is created in the constructor body, after the fake and the client it depends on. A
// cookie passed here is checked at once, before a test can queue an answer, so tests that need an
// answered check create a second session.
struct Fixture {
    ManualClock clock;
    FakeApi fake;
    std::shared_ptr<VrcApi> api = std::make_shared<VrcApi>(fake.transport(), clock);
    std::shared_ptr<VrcSession> session;

    explicit Fixture(std::optional<std::string> cookie = std::nullopt) {
        session = VrcSession::create(std::move(cookie), api, fake.inline_spawner());
    }
};

}  // namespace

TEST(VrcSession, StartUp) {
    // A cookie of blanks counts as none: no worker starts and nothing is kept.
    Fixture blank("  \t");
    EXPECT_EQ(blank.session->auth_status().kind, Kind::SignedOut);
    EXPECT_TRUE(blank.fake.spawned.empty());
    EXPECT_FALSE(blank.session->session_cookie().has_value());

    // A saved cookie is kept as given (blanks included), checked on "vrc-check".
    Fixture saved;
    saved.fake.answers.push_back(ApiOutcome::success(json{{"displayName", "Kiwi"}}));
    // The answer is already queued, because the check runs to its end inside this call. The
    // fixture's own session has no cookie and takes nothing from the queue.
    auto session = VrcSession::create(std::string(" auth=abc "), saved.api, saved.fake.inline_spawner());
    EXPECT_EQ(saved.fake.spawned, std::vector<std::string>{"vrc-check"});
    EXPECT_EQ(saved.fake.header(0, "Cookie"), " auth=abc ");
    EXPECT_EQ(saved.fake.requests[0].path, "/auth/user");
    EXPECT_EQ(session->auth_status(), AuthStatus::signed_in("Kiwi"));
}

// The cookie is dropped when VRChat answers that it no longer opens a session: a 401, a request
// for a code, or a body without an account. A 500 or no connection says nothing about the cookie,
// so it is kept for another try. A request for a code at start-up means signed out, not waiting
// for a code, as the user has not begun a sign-in.
TEST(VrcSession, CheckAtStartUpTable) {
    struct Case {
        ApiOutcome answer;
        AuthStatus status;
        bool cookie_kept;
    };
    const Case cases[] = {
        {ApiOutcome::success(json{{"displayName", "Kiwi"}}), AuthStatus::signed_in("Kiwi"), true},
        {ApiOutcome::status_error(401), AuthStatus::of(Kind::SignedOut), false},
        {ApiOutcome::success(json{{"requiresTwoFactorAuth", {"totp"}}}), AuthStatus::of(Kind::SignedOut), false},
        {ApiOutcome::success(nullptr), AuthStatus::of(Kind::SignedOut), false},
        {ApiOutcome::status_error(500), AuthStatus::error("VRChat said 500"), true},
        {ApiOutcome::transport_error(), AuthStatus::error("Could not reach VRChat"), true},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.fake.answers.push_back(c.answer);
        auto session = VrcSession::create(std::string("auth=saved"), f.api, f.fake.inline_spawner());
        EXPECT_EQ(session->auth_status(), c.status) << c.status.text;
        EXPECT_EQ(session->session_cookie().has_value(), c.cookie_kept) << c.status.text;
    }
}

// A code is asked for only when the answer lists "totp" in an array. Any other success needs a
// display name, or it ends in an error. The cookie is taken from a successful answer even when the
// account is not named, as the "auth=x" row shows.
TEST(VrcSession, SignInTable) {
    struct Case {
        std::vector<std::string> cookies;
        ApiOutcome answer;
        AuthStatus status;
        std::optional<std::string> cookie;
    };
    // Four headers to choose from: the first has no value, the second is another cookie, and the
    // third wins once its attributes and blanks are cut. The fourth is valid too but comes later.
    const std::vector<std::string> cookies = {"auth=; Path=/", "other=1", " auth=tok123 ; HttpOnly; Path=/",
                                              "auth=second"};
    const Case cases[] = {
        {cookies, ApiOutcome::success(json{{"requiresTwoFactorAuth", {"emailOtp", "totp"}}, {"displayName", "K"}}),
         AuthStatus::of(Kind::NeedsCode), "auth=tok123"},
        {{}, ApiOutcome::success(json{{"displayName", "Kiwi"}}), AuthStatus::signed_in("Kiwi"), std::nullopt},
        {{"auth=x"}, ApiOutcome::success(json{{"requiresTwoFactorAuth", {"emailOtp"}}}),
         AuthStatus::error("VRChat did not name the account"), "auth=x"},
        {{}, ApiOutcome::success(nullptr), AuthStatus::error("VRChat did not name the account"), std::nullopt},
        {{}, ApiOutcome::success(json{{"requiresTwoFactorAuth", "totp"}}),  // not an array
         AuthStatus::error("VRChat did not name the account"), std::nullopt},
        {{}, ApiOutcome::status_error(401), AuthStatus::error("Wrong username or password"), std::nullopt},
        {{}, ApiOutcome::status_error(503), AuthStatus::error("VRChat said 503"), std::nullopt},
        {{}, ApiOutcome::transport_error(), AuthStatus::error("Could not reach VRChat"), std::nullopt},
    };
    for (const auto& c : cases) {
        Fixture f;
        ApiOutcome answer = c.answer;
        // Cookies are attached only to successful answers, so the error rows say nothing about
        // cookies sent with a failure.
        if (answer.kind == ApiOutcome::Kind::Success) answer.set_cookies = c.cookies;
        f.fake.answers.push_back(answer);
        f.session->sign_in("  Kiwi ", "pw");
        EXPECT_EQ(f.fake.spawned, std::vector<std::string>{"vrc-login"});
        EXPECT_EQ(f.session->auth_status(), c.status) << c.status.text;
        EXPECT_EQ(f.session->session_cookie(), c.cookie) << c.status.text;
        // The name is trimmed before encoding: "  Kiwi " is sent as "Kiwi".
        EXPECT_EQ(f.fake.header(0, "Authorization"), "Basic " + base64_encode("Kiwi:pw"));
        EXPECT_EQ(f.fake.requests[0].method, "GET");
        EXPECT_EQ(f.fake.requests[0].path, "/auth/user");
    }
}

// A name of blanks, ideographic ones included, or an empty password is stopped before any request
// is made.
TEST(VrcSession, SignInInputsAndCredentials) {
    Fixture f;
    f.session->sign_in(" \u3000 ", "pw");
    EXPECT_EQ(f.session->auth_status(), AuthStatus::error("Enter your VRChat name and password"));
    f.session->sign_in("Kiwi", "");
    EXPECT_EQ(f.session->auth_status(), AuthStatus::error("Enter your VRChat name and password"));
    EXPECT_TRUE(f.fake.requests.empty());

    // Each part is URL-encoded before Base64, so ":" "%" and non-ASCII survive; plain text is unchanged.
    EXPECT_EQ(basic_credentials("Kiwi99", "Secret123"), "Basic " + base64_encode("Kiwi99:Secret123"));
    // A space becomes %20, not a plus sign, and the umlaut becomes its two UTF-8 bytes.
    EXPECT_EQ(basic_credentials("a:b", "p%ss wörd"), "Basic " + base64_encode("a%3Ab:p%25ss%20w%C3%B6rd"));
    EXPECT_EQ(base64_encode(""), "");
    // One, two and three bytes cover the padding cases: two signs, one sign and none.
    EXPECT_EQ(base64_encode("f"), "Zg==");
    EXPECT_EQ(base64_encode("fo"), "Zm8=");
    EXPECT_EQ(base64_encode("foo"), "Zm9v");
}

// A second sign-in changes the account shown but not the cookie: the one already held is not
// replaced by a new one.
TEST(VrcSession, HeldCookieWinsOverANewOne) {
    Fixture f;
    ApiOutcome first = ApiOutcome::success(json{{"displayName", "A"}}, {"auth=first"});
    ApiOutcome second = ApiOutcome::success(json{{"displayName", "B"}}, {"auth=second"});
    f.fake.answers = {first, second};
    f.session->sign_in("a", "p");
    f.session->sign_in("b", "p");
    EXPECT_EQ(f.session->session_cookie(), std::optional<std::string>("auth=first"));
    EXPECT_EQ(f.session->auth_status(), AuthStatus::signed_in("B"));
}

// A verified code leads to a second request that looks up the account, so those rows script two
// answers. Only a true boolean counts as verified; false or the text "true" leaves the user at the
// code prompt. A 401 drops the cookie in either request, while other failures keep it.
TEST(VrcSession, CodeTable) {
    struct Case {
        std::vector<ApiOutcome> answers;  // code check, then the session check when verified
        AuthStatus status;
        bool cookie_kept;
    };
    const Case cases[] = {
        {{ApiOutcome::success(json{{"verified", true}}), ApiOutcome::success(json{{"displayName", "Kiwi"}})},
         AuthStatus::signed_in("Kiwi"), true},
        {{ApiOutcome::success(json{{"verified", true}}), ApiOutcome::status_error(401)},
         AuthStatus::signed_in("your account"), false},
        {{ApiOutcome::success(json{{"verified", true}}), ApiOutcome::transport_error()},
         AuthStatus::error("Could not reach VRChat"), true},
        {{ApiOutcome::success(json{{"verified", false}})}, AuthStatus::of(Kind::NeedsCode), true},
        {{ApiOutcome::success(json{{"verified", "true"}})}, AuthStatus::of(Kind::NeedsCode), true},
        {{ApiOutcome::status_error(401)}, AuthStatus::of(Kind::NeedsCode), false},
        {{ApiOutcome::status_error(429)}, AuthStatus::error("VRChat said 429"), true},
        {{ApiOutcome::transport_error()}, AuthStatus::error("Could not reach VRChat"), true},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The first answer serves the sign-in that brings each case to the code prompt; the case's
        // own answers follow it.
        f.fake.answers = {ApiOutcome::success(json{{"requiresTwoFactorAuth", {"totp"}}}, {"auth=tok"})};
        for (const auto& a : c.answers) f.fake.answers.push_back(a);
        f.session->sign_in("Kiwi", "pw");
        ASSERT_EQ(f.session->auth_status().kind, Kind::NeedsCode);
        // Only the ends are trimmed, so the blank inside the code is sent on.
        f.session->submit_code(" 123 456 ");
        EXPECT_EQ(f.session->auth_status(), c.status) << c.status.text;
        EXPECT_EQ(f.session->session_cookie().has_value(), c.cookie_kept) << c.status.text;
        // Request 0 was the sign-in, which makes the code check number 1. The cookie from the
        // sign-in has to go with it.
        const auto& check = f.fake.requests.at(1);
        EXPECT_EQ(check.method, "POST");
        EXPECT_EQ(check.path, "/auth/twofactorauth/totp/verify");
        EXPECT_EQ(check.json_body, std::optional<std::string>(R"({"code":"123 456"})"));
        EXPECT_EQ(f.fake.header(1, "Cookie"), "auth=tok");
    }
}

// A blank code just leaves the prompt open without starting a worker. A real code needs the cookie
// of a sign-in to belong to, so without one the user is sent back to the start.
TEST(VrcSession, CodeWithoutCookieOrBlank) {
    Fixture f;
    f.session->submit_code("  ");
    EXPECT_EQ(f.session->auth_status().kind, Kind::NeedsCode);
    EXPECT_TRUE(f.fake.spawned.empty());
    f.session->submit_code("123456");
    EXPECT_EQ(f.session->auth_status(), AuthStatus::error("Sign in again"));
    EXPECT_TRUE(f.fake.requests.empty());
}

TEST(VrcSession, SignOutDuringARunningSignIn) {
    Fixture f;
    // The worker is started but runs only after the user signed out.
    std::function<void()> pending;
    // Keeps the worker's body instead of running it, while still reporting a successful start.
    auto session = VrcSession::create(std::nullopt, f.api, [&](const std::string&, std::function<void()> body) {
        pending = std::move(body);
        return ok_status();
    });
    f.fake.answers.push_back(ApiOutcome::success(json{{"displayName", "Kiwi"}}, {"auth=late"}));
    session->sign_in("Kiwi", "pw");
    // The status is set before the worker does anything, so the form shows progress at once.
    EXPECT_EQ(session->auth_status().kind, Kind::Working);
    session->sign_out();
    EXPECT_EQ(session->auth_status().kind, Kind::SignedOut);
    pending();
    // The answer is applied when it arrives, after the sign-out: both the account and the cookie
    // are set.
    EXPECT_EQ(session->auth_status(), AuthStatus::signed_in("Kiwi"));
    EXPECT_EQ(session->session_cookie(), std::optional<std::string>("auth=late"));
}

// A request whose worker cannot be started must not leave the form waiting on "Working" for ever: the
// user reads why and can try again. The start-up check is skipped instead (the form works meanwhile).
TEST(VrcSession, AWorkerThatCannotStartEndsInAnErrorTheUserCanActOn) {
    Fixture f;
    int refusals = 0;  // the next workers that cannot be started
    // Refuses as many workers as the counter says and then passes on to the inline spawner, so one
    // session can see a failure and a successful retry.
    auto session = VrcSession::create(std::nullopt, f.api, [&](const std::string& name, std::function<void()> body) {
        if (refusals > 0) {
            --refusals;
            return Status(make_error("Resource temporarily unavailable"));
        }
        return f.fake.inline_spawner()(name, std::move(body));
    });

    refusals = 1;
    session->sign_in("Kiwi", "pw");
    EXPECT_EQ(session->auth_status(), AuthStatus::error("Could not start signing in; please try again"));
    // The refused worker never ran, so the answer queued next is still there for the retry.
    EXPECT_TRUE(f.fake.requests.empty());
    // trying again goes through
    f.fake.answers.push_back(ApiOutcome::success(json{{"requiresTwoFactorAuth", {"totp"}}}, {"auth=abc"}));
    session->sign_in("Kiwi", "pw");
    EXPECT_EQ(session->auth_status().kind, Kind::NeedsCode);

    refusals = 1;
    session->submit_code("123456");
    EXPECT_EQ(session->auth_status(), AuthStatus::error("Could not check the code; please sign in again"));
    // The one request is the repeated sign-in; the code was not sent.
    EXPECT_EQ(f.fake.requests.size(), 1u);
    EXPECT_EQ(session->session_cookie(), std::optional<std::string>("auth=abc"));  // kept for the next try

    auto checking = VrcSession::create(std::string("auth=x"), f.api,
                                       [](const std::string&, std::function<void()>) { return Status(make_error("no")); });
    // Here the refusal is not turned into an error as it is for a sign-in or a code: the status
    // stays at the check.
    EXPECT_EQ(checking->auth_status().kind, Kind::Checking);
}

// Covers a saved login whose cookie becomes available only after start-up. Until it is handed
// over, the session counts as signed out and sends nothing; afterwards the cookie goes through the
// same check as one given at creation.
TEST(VrcSession, SavedLoginWaitsForTheKeyThenIsChecked) {
    Fixture f;
    f.session->await_saved_login();
    EXPECT_TRUE(f.session->awaits_saved_login());
    EXPECT_EQ(f.session->auth_status().kind, Kind::SignedOut);  // signed out meanwhile
    EXPECT_FALSE(f.session->session_cookie().has_value());
    EXPECT_TRUE(f.fake.spawned.empty());

    f.fake.answers.push_back(ApiOutcome::success(json{{"displayName", "Kiwi"}}));
    f.session->resume_saved_login("auth=opened");
    EXPECT_FALSE(f.session->awaits_saved_login());
    EXPECT_EQ(f.fake.spawned, std::vector<std::string>{"vrc-check"});
    EXPECT_EQ(f.fake.header(0, "Cookie"), "auth=opened");
    EXPECT_EQ(f.session->session_cookie(), std::optional<std::string>("auth=opened"));
    EXPECT_EQ(f.session->auth_status(), AuthStatus::signed_in("Kiwi"));

    // The first hand-over ended the waiting, so a second one is ignored and the spawn count stays
    // at 1.
    f.session->resume_saved_login("auth=again");  // once only
    EXPECT_EQ(f.fake.spawned.size(), 1u);
}

// The saved login is used only while the session still waits for it. Signing out or signing in
// successfully ends the waiting, and a cookie handed over after that is ignored.
TEST(VrcSession, SavedLoginGivesWayToTheUser) {
    {
        SCOPED_TRACE("a cookie that could not be opened: signed out, nothing checked");
        Fixture f;
        f.session->await_saved_login();
        f.session->resume_saved_login("");
        EXPECT_FALSE(f.session->awaits_saved_login());
        EXPECT_EQ(f.session->auth_status().kind, Kind::SignedOut);
        EXPECT_TRUE(f.fake.spawned.empty());
    }
    {
        SCOPED_TRACE("signed out while waiting: the saved login is dropped");
        Fixture f;
        f.session->await_saved_login();
        f.session->sign_out();
        EXPECT_FALSE(f.session->awaits_saved_login());
        // The late cookie must not undo the sign-out, so it is neither stored nor checked.
        f.session->resume_saved_login("auth=opened");
        EXPECT_FALSE(f.session->session_cookie().has_value());
        EXPECT_TRUE(f.fake.spawned.empty());
    }
    {
        SCOPED_TRACE("signed in anew while waiting: the new cookie stands");
        Fixture f;
        f.session->await_saved_login();
        f.fake.answers.push_back(ApiOutcome::success(json{{"displayName", "New"}}, {"auth=new"}));
        f.session->sign_in("new", "pw");
        EXPECT_FALSE(f.session->awaits_saved_login());
        // No answer is queued for this call. A check started by mistake would get a transport
        // error and change the status tested below.
        f.session->resume_saved_login("auth=opened");
        EXPECT_EQ(f.session->session_cookie(), std::optional<std::string>("auth=new"));
        EXPECT_EQ(f.session->auth_status(), AuthStatus::signed_in("New"));
    }
    {
        SCOPED_TRACE("a sign-in that failed leaves the saved login waiting");
        Fixture f;
        f.session->await_saved_login();
        // A wrong password brings no new login to take the saved one's place, so the hand-over
        // that follows is still accepted and checked.
        f.fake.answers.push_back(ApiOutcome::status_error(401));
        f.session->sign_in("kiwi", "wrong");
        EXPECT_TRUE(f.session->awaits_saved_login());
        f.fake.answers.push_back(ApiOutcome::success(json{{"displayName", "Kiwi"}}));
        f.session->resume_saved_login("auth=opened");
        EXPECT_EQ(f.session->session_cookie(), std::optional<std::string>("auth=opened"));
        EXPECT_EQ(f.session->auth_status(), AuthStatus::signed_in("Kiwi"));
    }
}
