/*
 * Drives the avatar sharing pass against a scripted VRChat API and an index poster that records
 * what it is sent, then checks the posts, the status line and the running total. A pass gathers
 * candidates from the catalog, asks VRChat which are public and posts those in batches of up to
 * 25. Workers run on the calling thread, so look-ups started by a pass are finished when it
 * returns. Scripted answers are taken strictly in order, which means each test must queue them in
 * the order the pass asks. The last test swaps the recording poster for the real HTTP one and a
 * local server.
 */
#include <gtest/gtest.h>

#include "support/http_server.h"
#include "vrc_fake.h"
#include "vrchat/avatar_share.h"

using namespace orvane;
using namespace std::chrono_literals;
using orvane::test::FakeApi;
using nlohmann::json;

namespace {

// The number goes in twice, as eight hex digits and as twelve decimal ones, so 25 gives
// avtr_00000019-0000-4000-8000-000000000025. That form passes the id check, and different numbers
// give different ids.
std::string avatar_id(int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "avtr_%08x-0000-4000-8000-%012d", n, n);
    return buf;
}

// Member order matters: initializers run in declaration order, and the API client needs the fake
// and the clock, while the session needs both the client and the fake. The poster and the fake's
// transport hold pointers into this object, so a fixture must stay where it was built and not be
// copied.
struct Fixture {
    ManualClock clock;
    FakeApi fake;
    std::shared_ptr<VrcApi> api = std::make_shared<VrcApi>(fake.transport(), clock);
    std::shared_ptr<SharedRecord> shared = std::make_shared<SharedRecord>(make_shared_state(Config{}, clock.now()));
    std::shared_ptr<AvatarCatalogRecord> catalog = std::make_shared<AvatarCatalogRecord>();
    std::shared_ptr<VrcSession> session = VrcSession::create(std::nullopt, api, fake.inline_spawner());
    ShareStatusRecord status;
    Sharer sharer;
    // Address and parsed body of each upload, in sending order. Stays empty once a test replaces
    // the poster.
    std::vector<std::pair<std::string, json>> posts;
    // Taken from the front, one per post. When none are left the poster reports success without a
    // saved count, and the pass then counts the whole batch.
    std::deque<IndexOutcome> index_answers;

    Fixture() {
        shared->lock()->config.share_avatars = true;
        sharer.shared = shared;
        sharer.catalog = catalog;
        sharer.session = session;
        // Parsing throws on malformed JSON, so a broken body fails the test here rather than at a
        // later comparison.
        sharer.poster = [this](const std::string& url, const std::string& body) {
            posts.emplace_back(url, json::parse(body));
            if (index_answers.empty()) return IndexOutcome{IndexOutcome::Kind::Stored, 200, std::nullopt};
            IndexOutcome out = index_answers.front();
            index_answers.pop_front();
            return out;
        };
    }
    // The answer goes to the back of the queue, so earlier unused answers would be taken for the
    // sign-in. The worker runs inline: the session is signed in on return, and one request is
    // already on record.
    void sign_in() {
        fake.answers.push_back(ApiOutcome::success(json{{"displayName", "Me"}}, {"auth=tok"}));
        session->sign_in("me", "pw");
    }
    // Appends, and the batch tests rely on avatars being offered in this call order.
    void own(int n, std::string name = "Own") { catalog->lock()->own_avatars.push_back({avatar_id(n), std::move(name)}); }
    // Every public check of the pass answers public.
    void all_public(int count) {
        // Covers only release checks. Avatar look-ups for players also take from this queue and
        // need their own answers in front.
        for (int i = 0; i < count; ++i) fake.answers.push_back(ApiOutcome::success(json{{"releaseStatus", "public"}}));
    }
    Duration pass() { return share_pass(sharer, status); }
    std::string text() { return share_status_snapshot(status).first; }
    std::uint64_t total() { return share_status_snapshot(status).second; }
};

}  // namespace

// Names lose control characters outright, while runs of blanks shrink to one space and the ends
// are trimmed. That is why a newline joins two words but a double no-break space leaves one gap.
// The result is cut at 100 characters, and a candidate whose name ends up with nothing is dropped.
// Hex digits in the id may be upper or lower case, but every group needs its full length.
TEST(AvatarShare, CandidateCleaningAndIdCheck) {
    struct Case {
        std::string id, name;
        std::optional<std::string> offered;  // the cleaned name, or nothing when dropped
    };
    const std::string good = "avtr_0123abcd-0000-4000-8000-00000000beef";
    const Case cases[] = {
        {good, "  Two   words  ", "Two words"},
        {good, "Two\nwords\tjoined", "Twowordsjoined"},
        {good, std::string(150, 'n'), std::string(100, 'n')},
        {good, "\x01\x02 \u0085\u3000 ", std::nullopt},  // control characters and blanks only
        {good, "Caf\u00e9\u00A0\u00A0Cat", "Caf\u00e9 Cat"},
        {"avtr_0123ABCD-0000-4000-8000-00000000BEEF", "Upper", "Upper"},
        {"avtr_0123abc-0000-4000-8000-00000000beef", "Short group", std::nullopt},
        {"0123abcd-0000-4000-8000-00000000beef", "No prefix", std::nullopt},
        {good + "x", "Trailing", std::nullopt},
        {"avtr_0123abcg-0000-4000-8000-00000000beef", "Not hex", std::nullopt},
    };
    for (const auto& c : cases) {
        // Fresh containers for each case, because several cases share one id and would otherwise
        // be dropped as duplicates.
        std::vector<ShareCandidate> list;
        std::set<std::string> ids;
        add_share_candidate(list, ids, c.id, c.name);
        ASSERT_EQ(list.size(), c.offered ? 1u : 0u) << c.id << " / " << c.name;
        if (c.offered) {
            EXPECT_EQ(list[0].name, *c.offered);
        }
    }
    std::vector<ShareCandidate> list;
    std::set<std::string> ids;
    // The first name offered for an id stays. The pass depends on this to prefer a seen player's
    // name over the own avatar's.
    add_share_candidate(list, ids, good, "First");
    add_share_candidate(list, ids, good, "Second");
    EXPECT_EQ(list, (std::vector<ShareCandidate>{{good, "First"}}));
}

// The site base comes from trimming blanks and trailing slashes and then removing the API path
// once, so a doubled path keeps one copy.
TEST(AvatarShare, IndexSiteBaseAndSavedCount) {
    const std::pair<std::string, std::string> bases[] = {
        {" https://index.example/api/avatars/ ", "https://index.example"},
        {"https://index.example/api/avatars", "https://index.example"},
        {"https://index.example/other//", "https://index.example/other"},
        {"https://index.example/api/avatars/api/avatars", "https://index.example/api/avatars"},
        {"/api/avatars", ""},
    };
    for (const auto& [in, out] : bases) EXPECT_EQ(index_site_base(in), out) << in;

    // Only a non-negative integer counts as an answer. Zero is a real count and must stay distinct
    // from no count, which makes the pass add the full batch size.
    const std::pair<std::string, std::optional<std::uint64_t>> counts[] = {
        {R"({"saved":3})", 3}, {R"({"saved":0})", 0}, {R"({"saved":-1})", std::nullopt},
        {R"({"saved":2.5})", std::nullopt}, {R"({"saved":"3"})", std::nullopt}, {"not json", std::nullopt},
        {"[1]", std::nullopt}};
    for (const auto& [body, count] : counts) EXPECT_EQ(saved_count(body), count) << body;
    // Compared as text, which fixes the compact layout and the key order as well as the escaping
    // of quotes.
    EXPECT_EQ(batch_body({{"avtr_1", "A \"q\""}}), R"({"avatars":[{"id":"avtr_1","name":"A \"q\""}]})");
}

// Turning sharing off also clears the memory of stored avatars, so switching it on again offers
// them anew.
TEST(AvatarShare, OffAndInvalidAddress) {
    Fixture f;
    f.sharer.already_shared["x"] = "y";
    f.shared->lock()->config.share_avatars = false;
    EXPECT_EQ(f.pass(), 6s);
    EXPECT_EQ(f.text(), "Sharing off");
    EXPECT_TRUE(f.sharer.already_shared.empty());

    f.shared->lock()->config.share_avatars = true;
    // A scheme in capitals is turned down. The fixture is signed out, so an accepted address would
    // have led to the sign-in message and a wait of 8s instead.
    f.shared->lock()->config.index_url = "HTTPS://index.example/api/avatars";
    EXPECT_EQ(f.pass(), 6s);
    EXPECT_EQ(f.text(), "Set a valid index address");
    EXPECT_TRUE(f.posts.empty());
}

TEST(AvatarShare, SharingOffAsksAndSendsNothing) {
    Fixture f;
    f.sign_in();
    {
        // The guard lives only in this block, so the catalog is unlocked again before a pass needs
        // it.
        auto c = f.catalog->lock();
        c->players = {{"Kiwi", "usr_k"}};
        c->seen = {{"Kiwi", "Kiwi Avatar"}};
        c->own_avatars = {{avatar_id(1), "Own Name"}};
    }
    f.shared->lock()->config.share_avatars = false;
    const auto asked = f.fake.requests.size();  // the sign-in
    for (int i = 0; i < 3; ++i) f.pass();
    EXPECT_EQ(f.fake.requests.size(), asked);  // no player or avatar look-ups
    EXPECT_TRUE(f.posts.empty());
    EXPECT_EQ(f.text(), "Sharing off");

    f.shared->lock()->config.share_avatars = true;
    // Kiwi's look-up takes this answer first; the release checks of avatars 1 and 2 take the next
    // two. Both are public and fit in one post.
    f.fake.answers.push_back(ApiOutcome::success(json{{"currentAvatar", avatar_id(2)}}));
    f.all_public(2);
    f.pass();
    EXPECT_GT(f.fake.requests.size(), asked);
    ASSERT_EQ(f.posts.size(), 1u);
}

// The messages follow the state step by step: signed out, signed in with no players, a player
// without a known avatar, then a failed sign-in. Each applies only while there is nothing to
// offer.
TEST(AvatarShare, WaitingTexts) {
    Fixture f;
    EXPECT_EQ(f.pass(), 8s);
    EXPECT_EQ(f.text(), "Sign in to VRChat to collect avatars");
    f.sign_in();
    f.pass();
    EXPECT_EQ(f.text(), "Waiting for people to join");
    f.catalog->lock()->players["Kiwi"] = "usr_k";
    f.pass();  // starts Kiwi's lookup (it fails: no answer scripted)
    EXPECT_EQ(f.text(), "Waiting for avatars");
    f.session->sign_out();
    // The 500 is queued before signing in because the inline worker takes it during the call.
    f.fake.answers.push_back(ApiOutcome::status_error(500));
    f.session->sign_in("me", "pw");
    f.pass();
    EXPECT_EQ(f.text(), "VRChat sign-in failed");
    f.status.lock()->text = "Shared 4 avatars";
    f.pass();
    EXPECT_EQ(f.text(), "Shared 4 avatars");  // the last success stays
}

// Without a session no release check is sent, so the avatar is neither public nor known to be
// private, and it is held back.
TEST(AvatarShare, SignedOutOwnAvatarsAreCheckedAsUnknown) {
    Fixture f;
    f.own(1);
    f.pass();
    EXPECT_EQ(f.text(), "No public avatars to share yet");
    EXPECT_TRUE(f.fake.requests.empty());
}

TEST(AvatarShare, BatchesAndAFailedSecondBatch) {
    Fixture f;
    f.sign_in();
    for (int i = 0; i < 60; ++i) f.own(i, "Avatar " + std::to_string(i));
    f.all_public(60);
    // The 60 avatars split into 25, 25 and 10. The failure of the second batch ends the pass, so
    // the third is not tried and only the first 25 are remembered as stored.
    f.index_answers = {{IndexOutcome::Kind::Stored, 200, 3}, {IndexOutcome::Kind::StatusError, 503, std::nullopt}};
    f.shared->lock()->config.index_url = "  https://index.example/api/avatars ";
    f.pass();
    ASSERT_EQ(f.posts.size(), 2u);
    EXPECT_EQ(f.posts[0].first, "https://index.example/api/avatars");
    EXPECT_EQ(f.posts[0].second["avatars"].size(), 25u);
    EXPECT_EQ(f.posts[0].second["avatars"][0]["id"], avatar_id(0));
    EXPECT_EQ(f.text(), "Index said 503");
    EXPECT_EQ(f.total(), 3u);  // the index said it saved 3 of the first 25
    EXPECT_EQ(f.sharer.already_shared.size(), 25u);

    // The next pass offers the other 35: one batch of 25 and one of 10.
    f.posts.clear();
    f.all_public(35);
    f.pass();
    ASSERT_EQ(f.posts.size(), 2u);
    EXPECT_EQ(f.posts[0].second["avatars"].size(), 25u);
    EXPECT_EQ(f.posts[1].second["avatars"].size(), 10u);
    EXPECT_EQ(f.posts[0].second["avatars"][0]["id"], avatar_id(25));
    // The scripted index answers are used up, so both batches count in full: 3 + 25 + 10 = 38.
    EXPECT_EQ(f.text(), "Shared 38 avatars");

    // Everything is stored: nothing more is asked or sent, and the line stays.
    f.posts.clear();
    const auto asked = f.fake.requests.size();
    f.pass();
    EXPECT_TRUE(f.posts.empty());
    EXPECT_EQ(f.fake.requests.size(), asked);
    EXPECT_EQ(f.text(), "Shared 38 avatars");
}

TEST(AvatarShare, SeenPlayersNotPublicAndRenames) {
    Fixture f;
    f.sign_in();
    {
        auto c = f.catalog->lock();
        c->players = {{"Kiwi", "usr_k"}, {"Pip", "usr_p"}};
        // Kiwi appears twice, newest entry first, so "Older Name" has to lose against the earlier
        // entry.
        c->seen = {{"Kiwi", "Newest Name"}, {"Pip", "Pip Avatar"}, {"Kiwi", "Older Name"}};
        c->own_avatars = {{avatar_id(1), "Own Name"}, {avatar_id(2), "Private"}};
    }
    // The lookups started in this pass answer: Kiwi wears avatar 1, Pip wears nothing.
    f.fake.answers.push_back(ApiOutcome::success(json{{"currentAvatar", avatar_id(1)}}));
    f.fake.answers.push_back(ApiOutcome::success(json{{"currentAvatar", nullptr}}));
    f.fake.answers.push_back(ApiOutcome::success(json{{"releaseStatus", "public"}}));
    f.fake.answers.push_back(ApiOutcome::success(json{{"releaseStatus", "private"}}));
    f.pass();
    ASSERT_EQ(f.posts.size(), 1u);
    // The seen player's newest name wins over the own avatar's name for the same id.
    EXPECT_EQ(f.posts[0].second, json::parse(R"({"avatars":[{"id":")" + avatar_id(1) + R"(","name":"Newest Name"}]})"));
    EXPECT_EQ(f.sharer.not_public, std::set<std::string>{avatar_id(2)});

    // A renamed avatar is offered again; the private one is not asked about again.
    f.catalog->lock()->seen[0].avatar = "Renamed";
    // One answer is enough: both players' look-ups are already cached and avatar 2 is remembered
    // as not public, which leaves only the renamed avatar to check.
    f.fake.answers.push_back(ApiOutcome::success(json{{"releaseStatus", "public"}}));
    const auto before = f.fake.requests.size();
    f.pass();
    EXPECT_EQ(f.fake.requests.size(), before + 1);
    ASSERT_EQ(f.posts.size(), 2u);
    EXPECT_EQ(f.posts[1].second["avatars"][0]["name"], "Renamed");

    // A new address forgets both memories: both avatars are asked about and offered again.
    f.shared->lock()->config.index_url = "https://other.example/api/avatars";
    f.fake.answers.push_back(ApiOutcome::success(json{{"releaseStatus", "public"}}));
    f.fake.answers.push_back(ApiOutcome::success(json{{"releaseStatus", "public"}}));
    f.pass();
    ASSERT_EQ(f.posts.size(), 3u);
    EXPECT_EQ(f.posts[2].first, "https://other.example/api/avatars");
    EXPECT_EQ(f.posts[2].second["avatars"].size(), 2u);
    EXPECT_TRUE(f.sharer.not_public.empty());
}

TEST(AvatarShare, PassAgainstALocalIndex) {
    orvane::test::HttpServer index;
    std::vector<std::size_t> batch_sizes;
    index.routes().Post("/api/avatars", [&](const httplib::Request& req, httplib::Response& res) {
        batch_sizes.push_back(json::parse(req.body)["avatars"].size());
        // The size is recorded before this test, so it is the second request that gets the 503.
        if (batch_sizes.size() == 2) res.status = 503;
        else res.set_content("{}", "application/json");  // no "saved": the whole batch counts
    });
    ASSERT_TRUE(index.start());
    Fixture f;
    f.sharer.poster = make_index_http_poster();
    f.shared->lock()->config.index_url = index.base_url() + "/api/avatars";
    f.sign_in();
    for (int i = 0; i < 60; ++i) f.own(i, "Avatar " + std::to_string(i));
    f.all_public(60);
    f.pass();
    EXPECT_EQ(batch_sizes, (std::vector<std::size_t>{25, 25}));
    EXPECT_EQ(f.text(), "Index said 503");
    EXPECT_EQ(f.total(), 25u);
    f.all_public(35);
    f.pass();
    EXPECT_EQ(batch_sizes, (std::vector<std::size_t>{25, 25, 25, 10}));
    // With no saved counts, the total is the sum of the accepted batches: 25 + 25 + 10.
    EXPECT_EQ(f.text(), "Shared 60 avatars");
}
