/*
 * Drives the avatar lookups of a VRChat session against a scripted transport and clocks that the
 * tests control, so no network or real waiting is involved. Answers are queued before the call
 * that uses them and are taken in order; a request with none queued ends as a transport error.
 * Spawned work runs inline, so a lookup's result can be checked as soon as the call that started
 * it returns. The tests cover the spacing of requests, how long a looked-up avatar stays fresh,
 * what each kind of answer leaves behind, and when a session must not ask at all.
 */
#include <gtest/gtest.h>

#include "vrc_fake.h"

using namespace orvane;
using namespace std::chrono_literals;
using orvane::test::FakeApi;
using nlohmann::json;

namespace {

// A clock whose sleeps are recorded but do not move it: several threads "waiting" at once.
class RecordingClock : public Clock {
public:
    Instant now() const override { return now_; }
    WallTime wall_now() const override { return {}; }
    void sleep_for(Duration d) const override { sleeps.push_back(d); }
    Instant now_ = Instant{} + 1h;
    // Mutable because sleep_for is const in the Clock interface.
    mutable std::vector<Duration> sleeps;
};

// A session already signed in from a saved cookie. The clock and the fake are declared before the
// API that is built from them, so they also outlive it.
struct Fixture {
    ManualClock clock;
    FakeApi fake;
    std::shared_ptr<VrcApi> api = std::make_shared<VrcApi>(fake.transport(), clock);
    std::shared_ptr<VrcSession> session;
    Fixture() {
        // Creating the session checks the saved cookie at once, so this answer has to be queued
        // first. The records of that check are cleared afterwards, which lets each test count its
        // own requests from index 0.
        fake.answers.push_back(ApiOutcome::success(json{{"displayName", "Me"}}));
        session = VrcSession::create(std::string("auth=tok"), api, fake.inline_spawner());
        fake.requests.clear();
        fake.spawned.clear();
    }
};

}  // namespace

TEST(RequestGate, SlotsAreReservedFromThePreviousSlot) {
    RecordingClock clock;
    VrcApi api([](const ApiRequest&) { return ApiOutcome::transport_error(); }, clock);
    api.pace_request();  // the first goes at once
    api.pace_request();  // reserved at the same moment: 1.1 s later
    // Slots lie at 0, 1.1 and 2.2 s. The third call comes at 0.5 s and so sleeps 2.2 - 0.5 = 1.7
    // s; counting 1.1 s from the call itself would put it at 1.6 s, too close to the second.
    clock.now_ += 500ms;
    api.pace_request();  // reserved 0.5 s later: 2.2 s after the first
    EXPECT_EQ(clock.sleeps, (std::vector<Duration>{1100ms, 1700ms}));
    clock.now_ += 10s;
    api.pace_request();  // long after the last slot: no wait
    EXPECT_EQ(clock.sleeps.size(), 2u);
}

TEST(AvatarLookups, CurrentAvatarCacheAndPending) {
    Fixture f;
    f.fake.answers.push_back(ApiOutcome::success(json{{"currentAvatar", "avtr_1234"}}));
    f.session->request_current_avatar("usr_a");
    f.session->request_current_avatar("usr_a");  // fresh entry: no second lookup
    EXPECT_EQ(f.fake.spawned, std::vector<std::string>{"vrc-avatar"});
    EXPECT_EQ(f.fake.requests.at(0).path, "/users/usr_a");
    EXPECT_EQ(f.fake.header(0, "Cookie"), "auth=tok");
    EXPECT_EQ(f.session->cached_avatar("usr_a"), std::optional<std::string>("avtr_1234"));
    EXPECT_EQ(f.session->resolved_avatars(), (std::vector<std::pair<std::string, std::string>>{{"usr_a", "avtr_1234"}}));

    // Together with the step to 301 s below, this brackets the lifetime of an entry: still fresh
    // at 299 s, so nothing new is spawned.
    f.clock.advance(299s);
    f.session->request_current_avatar("usr_a");
    EXPECT_EQ(f.fake.spawned.size(), 1u);
    f.clock.advance(2s);  // 301 s: stale, absent, asked again
    EXPECT_FALSE(f.session->cached_avatar("usr_a").has_value());
    EXPECT_TRUE(f.session->resolved_avatars().empty());
    // A stale entry is hidden from the readers but stays in the map until the next lookup of that
    // user.
    EXPECT_EQ(f.session->snapshot().avatar_cache.count("usr_a"), 1u);
    f.session->request_current_avatar("usr_a");
    EXPECT_EQ(f.fake.spawned.size(), 2u);  // the transport error leaves no entry
    EXPECT_TRUE(f.session->snapshot().pending.empty());
    EXPECT_FALSE(f.session->cached_avatar("usr_a").has_value());
}

// Any successful answer is cached, even one without a usable avatar id, while an error leaves no
// entry.
TEST(AvatarLookups, CurrentAvatarAnswers) {
    struct Case {
        ApiOutcome answer;
        bool cached;
        std::optional<std::string> avatar;
    };
    const Case cases[] = {
        {ApiOutcome::success(json{{"currentAvatar", "avtr_"}}), true, "avtr_"},
        {ApiOutcome::success(json{{"currentAvatar", "xyz"}}), true, std::nullopt},
        {ApiOutcome::success(json{{"currentAvatar", ""}}), true, std::nullopt},
        {ApiOutcome::success(json{{"currentAvatar", 5}}), true, std::nullopt},
        {ApiOutcome::success(nullptr), true, std::nullopt},
        {ApiOutcome::status_error(404), false, std::nullopt},
        {ApiOutcome::transport_error(), false, std::nullopt},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.fake.answers.push_back(c.answer);
        f.session->request_current_avatar("usr_b");
        const auto snap = f.session->snapshot();
        // The entry count is checked as well because cached_avatar gives nullopt both for "asked,
        // no avatar" and for "not cached".
        EXPECT_EQ(snap.avatar_cache.count("usr_b"), c.cached ? 1u : 0u);
        EXPECT_EQ(f.session->cached_avatar("usr_b"), c.avatar);
        EXPECT_TRUE(snap.pending.empty());
    }
}

TEST(AvatarLookups, IdsStayOnePathSegment) {
    Fixture f;
    f.session->request_current_avatar("usr_../../auth/user?x=1#y");
    f.session->request_current_avatar("..");
    // Dots inside a longer id may stay, since without a bare slash they cannot form a segment of
    // their own. An id that is only ".." must be encoded, or it would mean the parent path.
    EXPECT_EQ(f.fake.requests.at(0).path, "/users/usr_..%2F..%2Fauth%2Fuser%3Fx%3D1%23y");
    EXPECT_EQ(f.fake.requests.at(1).path, "/users/%2E%2E");
    EXPECT_EQ(path_segment("usr_0a1b-2C3d"), "usr_0a1b-2C3d");
}

TEST(AvatarLookups, Unauthorized401EndsTheSession) {
    Fixture f;
    f.fake.answers.push_back(ApiOutcome::status_error(401));
    f.session->request_current_avatar("usr_c");
    EXPECT_EQ(f.session->auth_status(), AuthStatus::error("VRChat ended the session; sign in again"));
    EXPECT_FALSE(f.session->session_cookie().has_value());
    EXPECT_TRUE(f.session->snapshot().pending.empty());
    // With the cookie gone, both kinds of lookup return before sending, so the request count stays
    // at 1.
    f.session->request_current_avatar("usr_d");  // nothing is asked any more
    EXPECT_EQ(f.fake.requests.size(), 1u);
    EXPECT_EQ(f.session->check_avatar_public("avtr_x"), AvatarVisibility::Unknown);
    EXPECT_EQ(f.fake.requests.size(), 1u);
}

// While a sign-in waits for its code the cookie is not a login yet: asking with it would get a 401
// and end the sign-in the user is finishing.
TEST(AvatarLookups, NothingIsAskedUntilTheLoginIsAccepted) {
    // Fixture is not used here because its session is already signed in.
    ManualClock clock;
    FakeApi fake;
    auto session = VrcSession::create(std::nullopt, std::make_shared<VrcApi>(fake.transport(), clock),
                                      fake.inline_spawner());
    fake.answers = {ApiOutcome::success(json{{"requiresTwoFactorAuth", {"totp"}}}, {"auth=pending"})};
    session->sign_in("Kiwi", "pw");
    ASSERT_EQ(session->auth_status().kind, AuthStatus::Kind::NeedsCode);
    // The sign-in has sent requests of its own, so the count is compared with this one and not
    // with zero.
    const std::size_t before = fake.requests.size();
    session->request_current_avatar("usr_a");
    EXPECT_EQ(session->check_avatar_public("avtr_x"), AvatarVisibility::Unknown);
    EXPECT_EQ(fake.requests.size(), before);
    EXPECT_TRUE(session->snapshot().pending.empty());
    EXPECT_EQ(session->auth_status().kind, AuthStatus::Kind::NeedsCode);

    // Taken in this order: submit_code uses the first two, the code check and then the user, and
    // the last is left for the avatar lookup.
    fake.answers = {ApiOutcome::success(json{{"verified", true}}), ApiOutcome::success(json{{"displayName", "Kiwi"}}),
                    ApiOutcome::success(json{{"currentAvatar", "avtr_1234"}})};
    session->submit_code("123456");
    ASSERT_EQ(session->auth_status(), AuthStatus::signed_in("Kiwi"));
    session->request_current_avatar("usr_a");
    EXPECT_EQ(session->cached_avatar("usr_a"), std::optional<std::string>("avtr_1234"));
}

// The status is compared case-sensitively, so "Public" counts as not public. A 403 or 404 is a
// definite no; a malformed answer or any other failure leaves the visibility unknown, and a 429
// also waits 5 s before returning.
TEST(AvatarLookups, PublicCheckTable) {
    struct Case {
        ApiOutcome answer;
        AvatarVisibility visibility;
        Duration slept;
    };
    const Case cases[] = {
        {ApiOutcome::success(json{{"releaseStatus", "public"}}), AvatarVisibility::Public, 0s},
        {ApiOutcome::success(json{{"releaseStatus", "Public"}}), AvatarVisibility::NotPublic, 0s},
        {ApiOutcome::success(json{{"releaseStatus", "private"}}), AvatarVisibility::NotPublic, 0s},
        {ApiOutcome::success(json{{"releaseStatus", 1}}), AvatarVisibility::Unknown, 0s},
        {ApiOutcome::success(nullptr), AvatarVisibility::Unknown, 0s},
        {ApiOutcome::status_error(403), AvatarVisibility::NotPublic, 0s},
        {ApiOutcome::status_error(404), AvatarVisibility::NotPublic, 0s},
        {ApiOutcome::status_error(429), AvatarVisibility::Unknown, 5s},
        {ApiOutcome::status_error(500), AvatarVisibility::Unknown, 0s},
        {ApiOutcome::transport_error(), AvatarVisibility::Unknown, 0s},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.fake.answers.push_back(c.answer);
        // Sleeping moves the manual clock, so the difference afterwards is the time the check
        // slept.
        const Instant before = f.clock.now();
        EXPECT_EQ(f.session->check_avatar_public("avtr_e"), c.visibility);
        EXPECT_EQ(f.clock.now() - before, c.slept);  // the first lookup is not paced
        EXPECT_EQ(f.fake.requests.at(0).path, "/avatars/avtr_e");
    }
    Fixture g;
    g.session->sign_out();
    EXPECT_EQ(g.session->check_avatar_public("avtr_e"), AvatarVisibility::Unknown);
    EXPECT_TRUE(g.fake.requests.empty());
}
