// The login cookie's key comes from the keyring on a worker: the window never waits for it, and a
// login saved sealed is neither opened nor lost before it comes.
#include <chrono>
#include <thread>

#include "engine/settings_file.h"
#include "support/fake_key_store.h"
#include "support/gui/app_fixture.h"
#include "vrchat/vrc_fake.h"

namespace orvane {
namespace {

using Kind = AuthStatus::Kind;
using test::FakeKeyStore;
using test::HeldKeyStore;

const std::string cookie = "auth=authcookie_0b5e2c71-saved-login";

std::string cookie_line(const std::filesystem::path& path) {
    const std::string file = test::read_file(path);
    const auto at = file.find("\"vrc_cookie\": ");
    return file.substr(at, file.find('\n', at) - at);
}

// ---- take_cookie_key, with a session whose requests a script answers ------------------------------

struct KeyArrival {
    ManualClock clock;
    test::FakeApi fake;
    std::shared_ptr<VrcSession> session =
        VrcSession::create(std::nullopt, std::make_shared<VrcApi>(fake.transport(), clock), fake.inline_spawner());
    CookieKeyRecord record;
    CookieProtection protection;  // the window's, without a key until the answer is taken
    Config live = config_defaults();
    Config saved = config_defaults();

    // A login sealed with `key`, as start-up leaves it: in both copies, the session waiting for it.
    explicit KeyArrival(const CookieKey& key) {
        live.vrc_cookie = CookieProtection(key).protect(cookie);
        saved = live;
        session->await_saved_login();
    }
    void answer(KeyringState state, std::optional<CookieKey> key) {
        auto a = record.lock();
        a->state = state;
        a->protection = key ? CookieProtection(*key) : CookieProtection();
    }
    KeyringState take() { return take_cookie_key(record, protection, session.get(), live, saved); }
};

TEST(TakeCookieKey, NothingBeforeTheKeyringAnswers) {
    const CookieKey key = *random_cookie_key();
    KeyArrival k(key);
    const std::string sealed = k.live.vrc_cookie;
    EXPECT_EQ(k.take(), KeyringState::Waiting);
    EXPECT_FALSE(k.protection.has_key());
    EXPECT_EQ(k.live.vrc_cookie, sealed);
    EXPECT_TRUE(k.session->awaits_saved_login());
}

TEST(TakeCookieKey, TheKeyOpensTheSavedLoginAndTheCheckStartsThen) {
    const CookieKey key = *random_cookie_key();
    KeyArrival k(key);
    k.fake.answers.push_back(ApiOutcome::success(nlohmann::json{{"displayName", "Kiwi"}}));
    k.answer(KeyringState::Ready, key);
    EXPECT_EQ(k.take(), KeyringState::Ready);
    EXPECT_TRUE(k.protection.has_key());
    EXPECT_EQ(k.live.vrc_cookie, cookie);
    EXPECT_EQ(k.saved.vrc_cookie, cookie);  // the file holds it: nothing to write
    EXPECT_EQ(k.fake.spawned, std::vector<std::string>{"vrc-check"});
    EXPECT_EQ(k.fake.header(0, "Cookie"), cookie);
    EXPECT_EQ(k.session->auth_status(), AuthStatus::signed_in("Kiwi"));
}

TEST(TakeCookieKey, ALoginThatDoesNotOpenStaysSealedAndTheSessionKeepsWaiting) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a damaged value" : "sealed with another key");
        const CookieKey key = *random_cookie_key();
        KeyArrival k(key);
        if (damaged) {
            k.live.vrc_cookie.back() = k.live.vrc_cookie.back() == 'A' ? 'B' : 'A';
            k.saved = k.live;
        }
        const std::string sealed = k.live.vrc_cookie;
        k.answer(KeyringState::Ready, damaged ? key : *random_cookie_key());
        EXPECT_EQ(k.take(), KeyringState::Ready);
        EXPECT_TRUE(k.protection.has_key());
        EXPECT_EQ(k.live.vrc_cookie, sealed);   // never "" from a failed opening
        EXPECT_EQ(k.saved.vrc_cookie, sealed);  // as the file holds it
        EXPECT_TRUE(k.session->awaits_saved_login());  // so the frame does not mirror "signed out" over it
        EXPECT_EQ(k.session->auth_status().kind, Kind::SignedOut);
        EXPECT_TRUE(k.fake.spawned.empty());
    }
}

TEST(TakeCookieKey, WithoutAKeyTheSavedLoginStaysAsRead) {
    KeyArrival k(*random_cookie_key());
    const std::string sealed = k.live.vrc_cookie;
    k.answer(KeyringState::Unavailable, std::nullopt);
    EXPECT_EQ(k.take(), KeyringState::Unavailable);
    EXPECT_EQ(k.live.vrc_cookie, sealed);
    EXPECT_TRUE(k.session->awaits_saved_login());
    EXPECT_TRUE(k.fake.spawned.empty());
}

TEST(TakeCookieKey, AUserWhoSignedOutMeanwhileStaysSignedOut) {
    const CookieKey key = *random_cookie_key();
    KeyArrival k(key);
    k.session->sign_out();
    k.answer(KeyringState::Ready, key);
    EXPECT_EQ(k.take(), KeyringState::Ready);
    EXPECT_FALSE(k.session->session_cookie().has_value());
    EXPECT_TRUE(k.fake.spawned.empty());
}

TEST(TakeCookieKey, ANewCookieWaitsInTheSettingsForTheKey) {
    Config c = config_defaults();
    c.vrc_cookie = "auth=new";
    EXPECT_EQ(as_written(c, KeyringState::Waiting).vrc_cookie, "");  // left out: saved again later
    EXPECT_EQ(as_written(c, KeyringState::Ready).vrc_cookie, "auth=new");
    EXPECT_EQ(as_written(c, KeyringState::Unavailable).vrc_cookie, "auth=new");  // dropped for good
    c.vrc_cookie = CookieProtection(*random_cookie_key()).protect("auth=x");
    EXPECT_EQ(as_written(c, KeyringState::Waiting).vrc_cookie, c.vrc_cookie);  // written as read
}

// ---- the window ------------------------------------------------------------------------------------

class SavedLogin : public test::AppFixture {
protected:
    // A settings file with a login sealed with `key`; gives its cookie line.
    std::string save_signed_in(const CookieKey& key) {
        Config c = config_defaults();
        c.title = "Saved title";
        c.vrc_cookie = cookie;
        EXPECT_TRUE(save_config(c, CookieProtection(key), settings_file()).ok());
        return cookie_line(settings_file());
    }
    // Frames until the keyring has answered (the worker runs on its own; the GUI clock is the
    // harness's, so this waits in real time, briefly).
    void frames_until_answered() {
        for (int i = 0; i < 5000 && app->shared()->lock()->keyring == KeyringState::Waiting; ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(app->shared()->lock()->keyring, KeyringState::Waiting);
    }
    VrcSession& session() { return *app->workers().session; }
    // Saves `times` changes of the port, one a frame, each of which must write the cookie line `line`.
    void saves_keep(const std::string& line, int times) {
        for (int i = 1; i <= times; ++i) {
            app->shared()->lock()->config.port = static_cast<std::uint16_t>(9100 + i);
            frame();
            EXPECT_EQ(cookie_line(settings_file()), line);
        }
        EXPECT_EQ(load_config(CookieProtection(), settings_file()).port, 9100 + times);
    }
};

TEST_F(SavedLogin, TheWindowDrawsWhileTheKeyringHoldsItsAnswer) {
    const std::string sealed_line = save_signed_in(*random_cookie_key());
    auto held = std::make_shared<HeldKeyStore>();
    key_store = held;
    start("settings");  // returns though the keyring never answers
    run(1.0);
    EXPECT_TRUE(held->asked());
    EXPECT_EQ(app->shared()->lock()->keyring, KeyringState::Waiting);
    EXPECT_TRUE(drew("Waiting for your desktop's keyring\u2026"));  // in the account card
    EXPECT_EQ(app->shared()->lock()->config.title, "Saved title");
    EXPECT_EQ(session().auth_status().kind, Kind::SignedOut);  // signed out meanwhile
    EXPECT_TRUE(session().awaits_saved_login());

    // Any number of changes before the key comes write the saved login back byte for byte.
    saves_keep(sealed_line, 5);
    held->release();  // lets the worker end with the test
}

// What the keyring holds when a login saved sealed meets it. In no case is a new key stored or the
// sealed value lost: the user starts signed out, the file keeps the value through saves, and only the
// user's own sign-out (or a sign-in) replaces it.
struct KeyringHolds {
    const char* name;
    std::vector<KeyItem> items;  // under the program's item
    KeyringState state;
    const char* page_says = "";  // the Settings page's line about it, when there is one
};

void PrintTo(const KeyringHolds& holds, std::ostream* out) { *out << holds.name; }

class SavedLoginMeetsTheKeyring : public SavedLogin, public ::testing::WithParamInterface<KeyringHolds> {};

TEST_P(SavedLoginMeetsTheKeyring, KeepsItUntilTheUserActs) {
    const std::string sealed_line = save_signed_in(*random_cookie_key());
    auto store = std::make_shared<FakeKeyStore>(GetParam().items);
    key_store = store;
    start("settings");
    frames_until_answered();
    EXPECT_EQ(app->shared()->lock()->keyring, GetParam().state);
    EXPECT_EQ(store->stores, 0);
    EXPECT_EQ(store->stored(), GetParam().items.empty() ? std::nullopt : GetParam().items.front().text);
    EXPECT_EQ(session().auth_status().kind, Kind::SignedOut);
    EXPECT_TRUE(session().awaits_saved_login());
    if (*GetParam().page_says) {
        run(0.5);
        EXPECT_TRUE(drew(GetParam().page_says));
    }

    saves_keep(sealed_line, 3);

    session().sign_out();
    frame();
    EXPECT_EQ(cookie_line(settings_file()), "\"vrc_cookie\": \"\",");
}

INSTANTIATE_TEST_SUITE_P(
    Holds, SavedLoginMeetsTheKeyring,
    ::testing::Values(
        KeyringHolds{"LockedItem", {KeyItem{true, "org.freedesktop.Secret.Generic", std::nullopt, "Locked"}},
                     KeyringState::Unavailable,
                     "Your desktop's keyring can't be used, so a new sign-in lasts until you quit"},
        KeyringHolds{"ItemReadAsAnotherSchema",
                     {KeyItem{false, "org.freedesktop.Secret.Generic", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
                              "Someone else's"}},
                     KeyringState::Unreadable,
                     "Your desktop's keyring has an item, \u201cSomeone else's\u201d, that isn't a key this program can "
                     "read, so a new sign-in lasts until you quit. The program never replaces it: remove it in your "
                     "desktop's password manager (Passwords and Keys, KWalletManager) to let a new key be made."},
        KeyringHolds{"DamagedKey", {test::readable_key("not a key")}, KeyringState::Unreadable,
                     "Your desktop's keyring has an item, \u201cOrvane Chatbox login cookie key\u201d, that isn't a key "
                     "this program can read, so a new sign-in lasts until you quit. The program never replaces it: "
                     "remove it in your desktop's password manager (Passwords and Keys, KWalletManager) to let a new "
                     "key be made."},
        KeyringHolds{"Nothing", {}, KeyringState::Unavailable},
        KeyringHolds{"AnotherKey", {test::readable_key("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")},
                     KeyringState::Ready}),
    [](const ::testing::TestParamInfo<KeyringHolds>& info) { return std::string(info.param.name); });

TEST_F(SavedLogin, AKeyringThatCannotBeUsedKeepsTheLoginUntilTheUserSignsOut) {
    const std::string sealed_line = save_signed_in(*random_cookie_key());
    auto store = std::make_shared<FakeKeyStore>();
    store->lookup_fails = true;  // no Secret Service, or it stayed locked
    key_store = store;
    start("settings");
    frames_until_answered();
    EXPECT_EQ(app->shared()->lock()->keyring, KeyringState::Unavailable);
    run(0.5);
    EXPECT_TRUE(drew(std::string(keyring_state_text(KeyringState::Unavailable))));

    app->shared()->lock()->config.show_date = true;
    frame();
    EXPECT_EQ(cookie_line(settings_file()), sealed_line);
    EXPECT_TRUE(session().awaits_saved_login());

    session().sign_out();
    frame();
    EXPECT_EQ(cookie_line(settings_file()), "\"vrc_cookie\": \"\",");
}

}  // namespace
}  // namespace orvane
