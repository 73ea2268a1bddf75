// The Settings page: its decisions as tables, its cards through the GPU-less harness, the sign-in
// against a loopback stand-in of the VRChat API, and the test message to a real OSC peer.
#include "pages/settings_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "base/text.h"
#include "platform/base64.h"
#include "shell/icons.h"
#include "shell/page_actions.h"
#include "support/gui/gui_harness.h"
#include "support/gui/page_scene.h"
#include "support/http_server.h"
#include "support/osc_peer.h"

namespace orvane {
namespace {

using K = AuthStatus::Kind;
// The expected colours in the tables and in the drawn cards are all read from this one theme, so a
// palette change moves both sides of a comparison together.
const Theme theme = make_theme(accent_color(Accent::Blue));

// --- decisions -----------------------------------------------------------------------------------------

TEST(SettingsDecisions, StateLineForEveryState) {
    // Signed-in and error states are built by their own factories because they carry text: the
    // name follows "Signed in as", while the error message becomes the whole line.
    const struct {
        AuthStatus status;
        ColouredText line;
    } cases[] = {
        {AuthStatus::of(K::SignedOut), {"Not signed in", theme.text_faint}},
        {AuthStatus::of(K::Checking), {"Checking the saved login\u2026", theme.text_dim}},
        {AuthStatus::of(K::Working), {"Talking to VRChat\u2026", theme.text_dim}},
        {AuthStatus::of(K::NeedsCode), {"VRChat wants your 2FA code", theme.amber}},
        {AuthStatus::signed_in("Ann"), {"Signed in as Ann", theme.green}},
        {AuthStatus::error("Wrong username or password"), {"Wrong username or password", theme.red}},
    };
    for (const auto& c : cases) EXPECT_EQ(account_state_line(theme, c.status), c.line) << c.line.text;
}

TEST(SettingsDecisions, KeyringLineOnlyWhileTheKeyIsNotThere) {
    // An absent value, not an empty line, is what says that a ready key needs no mention.
    EXPECT_EQ(keyring_line(theme, KeyringState::Ready), std::nullopt);
    EXPECT_EQ(keyring_line(theme, KeyringState::Waiting),
              (ColouredText{"Waiting for your desktop's keyring\u2026", theme.text_dim}));
    // The wording is taken from keyring_state_text, so this case pins the amber colour and the use
    // of that shared text, not the words themselves.
    EXPECT_EQ(keyring_line(theme, KeyringState::Unavailable),
              (ColouredText{std::string(keyring_state_text(KeyringState::Unavailable)), theme.amber}));
    // An item that is no key is named, with what the user can do about it.
    EXPECT_EQ(keyring_line(theme, KeyringState::Unreadable, "Orvane Chatbox login cookie key"),
              (ColouredText{"Your desktop's keyring has an item, \u201cOrvane Chatbox login cookie key\u201d, that "
                            "isn't a key this program can read, so a new sign-in lasts until you quit. The program "
                            "never replaces it: remove it in your desktop's password manager (Passwords and Keys, "
                            "KWalletManager) to let a new key be made.",
                            theme.amber}));
    // Without a name, the quoted part and its two commas must go. The 48 characters compared end
    // with the space after "isn't a", just past the place where the name would have stood.
    EXPECT_EQ(keyring_line(theme, KeyringState::Unreadable, "")->text.substr(0, 48),
              "Your desktop's keyring has an item that isn't a ");
}

// Read by column, the first flag is set only for a signed-in account, the second only while a code
// is wanted, and the third is clear only while a request is running. Checking leaves the third
// set, so a user can sign in without waiting for the saved login.
TEST(SettingsDecisions, AccountFormByState) {
    const struct {
        K kind;
        AccountForm form;
    } cases[] = {
        {K::SignedOut, {false, false, true}}, {K::Checking, {false, false, true}},
        {K::Working, {false, false, false}},  // one sign-in at a time
        {K::NeedsCode, {false, true, true}},  {K::SignedIn, {true, false, true}},
        {K::Error, {false, false, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(account_form(AuthStatus::of(c.kind)), c.form) << int(c.kind);
}

// Only the start of the text decides. "Sign in to VRChat…" is dim because it asks the user for
// something, but "VRChat sign-in failed" has its "sign-in" further along and falls through to
// amber, as does any wording the rule does not know. Rewording a status elsewhere can therefore
// change its colour.
TEST(SettingsDecisions, ShareStatusColourByItsBeginning) {
    const struct {
        const char* text;
        Rgba colour;
    } cases[] = {
        {"Shared 3 avatars", theme.green},
        {"Sign in to VRChat to collect avatars", theme.text_dim},
        {"Waiting for avatars", theme.text_dim},
        {"Waiting for people to join", theme.text_dim},
        {"Sharing off", theme.text_dim},
        {"Set a valid index address", theme.amber},
        {"VRChat sign-in failed", theme.amber},
        {"No public avatars to share yet", theme.amber},
        {"Could not reach the index", theme.amber},
        {"Index said 503", theme.amber},
        {"shared 3 avatars", theme.amber},  // the rule is case-sensitive
        {"", theme.amber},
    };
    for (const auto& c : cases) EXPECT_EQ(share_status_colour(theme, c.text), c.colour) << c.text;
}

// The address is trimmed, must begin with a lower-case http or https scheme, and loses a trailing
// slash and then the API path. The loopback row goes through each step: spaces off, slash off,
// path off, leaving host and port. The row ending in "/v2" has no such path and comes back
// unchanged. An empty result means there is nothing to open.
TEST(SettingsDecisions, OpenSearchOnlyForWebAddresses) {
    const struct {
        const char* index_url;
        const char* site;
    } cases[] = {
        {"https://avatars.orvanechatbox.io/api/avatars", "https://avatars.orvanechatbox.io"},
        {" http://127.0.0.1:8080/api/avatars/ ", "http://127.0.0.1:8080"},
        {"https://index.example/v2", "https://index.example/v2"},
        {"   ", ""},
        {"", ""},
        {"avatars.example/api/avatars", ""},
        {"ftp://avatars.example/api/avatars", ""},
        {"javascript:alert(1)", ""},
        {"HTTPS://avatars.example", ""},  // the sharing thread takes only the lower-case schemes too
    };
    for (const auto& c : cases) EXPECT_EQ(open_search_address(c.index_url), c.site) << c.index_url;
}

// A port of 0 becomes 1, and the 16-bit type already rules out anything above 65535. The interval
// is held between 1.5 and 10 and rounded to the nearest half: 2.2 is 4.4 halves, so 4 halves or
// 2.0, while 2.3 is 4.6 halves, so 5 halves or 2.5. NaN compares false with both limits, so it
// needs its own answer, 2.0.
TEST(SettingsDecisions, PortAndIntervalClampedAndSnapped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        std::uint16_t port;
        float interval;
        std::uint16_t want_port;
        float want_interval;
    } cases[] = {
        {0, 2.0f, 1, 2.0f},     {65535, 2.0f, 65535, 2.0f}, {9000, 0.2f, 9000, 1.5f},
        {9000, 12.f, 9000, 10.f}, {9000, 2.2f, 9000, 2.0f},  {9000, 2.3f, 9000, 2.5f},
        {9000, 9.8f, 9000, 10.f}, {9000, nan, 9000, 2.0f},
    };
    for (const auto& c : cases) {
        Config config;
        config.port = c.port;
        config.interval_secs = c.interval;
        clamp_connection_settings(config);
        EXPECT_EQ(config.port, c.want_port);
        // Exact comparison works here because each expected value is a multiple of 0.5, which a
        // float holds without rounding.
        EXPECT_EQ(config.interval_secs, c.want_interval) << c.interval;
    }
}

TEST(SettingsDecisions, AboutTexts) {
    // Only the start is pinned; what follows the dot is left free.
    EXPECT_TRUE(about_version_line().starts_with("Version 0.6 \u00B7 "));
    EXPECT_EQ(lyrics_credit(), "Lyrics provided by lrclib.net");
}

// --- the cards ----------------------------------------------------------------------------------------

// The page in a tall harness window, with every record of its view owned by the test.
class SettingsCards : public ::testing::Test, public test::PageScene {
protected:
    // The callback keeps a pointer to the fixture and hands the page the live config, login
    // buffers and actions. What the page changes while drawing is therefore visible to the test as
    // soon as the frame ends.
    SettingsCards() : PageScene(ImVec2(900, 1600)) {
        page = Page::Settings;
        cards = [this](const PageView& view, CardColumn& column) {
            settings_page(view, shared.config, login, actions, column);
        };
    }
    // Requests are cleared before drawing, so afterwards the actions hold only what this one frame
    // asked for.
    void frame(double dt = 1.0 / 60) {
        actions = PageActions{};
        PageScene::frame(dt);
    }
    // A click spans several frames, and a button reports its press in just one of them. Each frame
    // starts from empty actions and is merged into a separate record; reading the actions after
    // the last frame alone could miss the request.
    void click(ImVec2 pos) {
        PageActions seen;
        gui.click(pos, [&] {
            actions = PageActions{};
            draw();
            merge(seen, actions);
        });
        // The merged record stays readable until the next frame() clears it, so a test has to look
        // at it, or carry it out, before drawing again.
        actions = std::move(seen);
    }
    // Keeps what any of the click's frames asked for.
    static void merge(PageActions& into, PageActions& from) {
        // Flags are only ever raised and values only replaced by a newer value, so a later frame
        // that asks for nothing cannot erase an earlier request.
        if (from.send_test_message) into.send_test_message = true;
        if (from.sign_in) into.sign_in = std::move(from.sign_in);
        if (from.submit_code) into.submit_code = std::move(from.submit_code);
        if (from.sign_out) into.sign_out = true;
        if (from.open_url) into.open_url = std::move(from.open_url);
    }
    // The point is 10 right of and 8 below the text's origin, which is inside the words and so
    // inside their button. If the words are missing, the failure is recorded and a point outside
    // the window is returned, so a following click lands on nothing.
    ImVec2 centre_of(const std::string& words) const {
        const DrawnText* t = ending(words);
        EXPECT_NE(t, nullptr) << words;
        return t ? t->pos + ImVec2(10, 8) : ImVec2(-100, -100);
    }
    // The account card's sign-in row: name, password, each 210 wide from the card's left edge.
    ImVec2 account_edit(int n) const {
        // The title starts 48 right of the card's content edge. An edit's middle is 105 in, half
        // of 210, and the next one is 218 further on, the width plus a gap of 8: the name is at
        // left + 105 and the password at left + 323.
        const DrawnText* title = gui.find_text("VRChat account");
        EXPECT_NE(title, nullptr);
        const float left = title->pos.x - 48;
        return ImVec2(left + 105 + n * 218, title->pos.y + 36 + 12 + 15);
    }
    // The click gives the edit the keyboard focus, without which the typed text would go nowhere.
    // The closing frame draws the page with the new text and also clears the click's actions.
    void type_into(ImVec2 at, const std::string& text) {
        click(at);
        gui.type(text);
        frame();
    }
    Rgba colour_of(const std::string& words) const {
        const DrawnText* t = gui.find_text(words);
        EXPECT_NE(t, nullptr) << words;
        // ImGui's default packing keeps red in the lowest byte and alpha in the highest, so the
        // shifts run 0, 8, 16, 24. For example, 0xFF0000FF unpacks to red 255, green 0, blue 0,
        // alpha 255.
        return t ? Rgba{static_cast<std::uint8_t>(t->colour), static_cast<std::uint8_t>(t->colour >> 8),
                        static_cast<std::uint8_t>(t->colour >> 16), static_cast<std::uint8_t>(t->colour >> 24)}
                 : Rgba{};
    }

    // The name, password and code being typed live here and not in the page, so they last from
    // frame to frame and a test can see when the page or its actions clear them.
    LoginBuffers login;
};

TEST_F(SettingsCards, FiveCardsInTheirOrder) {
    frame();
    const char* titles[] = {"Connection", "VRChat account", "Public avatar search", "Accent colour", "Orvane Chatbox"};
    // Starting above the window lets the first title pass; from then on each title must lie
    // strictly below the one before.
    float y = -1;
    for (const char* t : titles) {
        const DrawnText* drawn = gui.find_text(t);
        ASSERT_NE(drawn, nullptr) << t;
        EXPECT_GT(drawn->pos.y, y) << t;
        y = drawn->pos.y;
    }
    EXPECT_NE(gui.find_text("Lyrics provided by lrclib.net"), nullptr);
    EXPECT_NE(gui.find_text("Typing indicator"), nullptr);
    EXPECT_NE(gui.find_text("Notification sound"), nullptr);
}

TEST_F(SettingsCards, ConnectionBadgeAndTestMessage) {
    const struct {
        ListenState listening;
        const char* title;
        Rgba colour;
    } cases[] = {
        {ListenState::Listening, "VRChat connected", theme.green},
        {ListenState::NotListening, "VRChat not listening", theme.amber},
        {ListenState::CannotCheck, "Can't check connection", theme.text_faint},
    };
    // The same page is redrawn as the state changes, so this also shows that the badge follows the
    // shared state on the next frame.
    for (const auto& c : cases) {
        shared.listening = c.listening;
        frame();
        EXPECT_EQ(colour_of(c.title), c.colour) << c.title;
    }
    frame();
    click(centre_of("Send test message"));
    EXPECT_TRUE(actions.send_test_message);
}

// Drawing the page is enough to correct the stored config, with no edit by the user: port 0
// becomes 1 and 0.7 s is raised to the 1.5 s minimum.
TEST_F(SettingsCards, StoredValuesOutOfRangeAreCorrectedWhenDrawn) {
    shared.config.port = 0;
    shared.config.interval_secs = 0.7f;
    frame();
    EXPECT_EQ(shared.config.port, 1);
    EXPECT_EQ(shared.config.interval_secs, 1.5f);
}

TEST_F(SettingsCards, SharingShowsItsRowsOnlyWhileOn) {
    frame();
    // Sharing is off in a fresh config, so this first frame covers the hidden state without
    // setting anything.
    EXPECT_EQ(gui.find_text("Index"), nullptr);
    EXPECT_EQ(ending("Open search"), nullptr);

    shared.config.share_avatars = true;
    share = ShareStatus{"Shared 3 avatars", 3};
    frame();
    EXPECT_NE(gui.find_text("Index"), nullptr);
    EXPECT_EQ(colour_of("Shared 3 avatars"), theme.green);
    click(centre_of("Open search"));
    // The index address has not been touched, so this also pins the site that the default config
    // leads to.
    EXPECT_EQ(actions.open_url, std::optional<std::string>("https://avatars.orvanechatbox.io"));

    // Neither a blank address nor one without a scheme gives a site to open. The button goes, but
    // the status line has to stay, since it tells the user what went wrong.
    for (const char* address : {"   ", "avatars.example/api/avatars"}) {
        shared.config.index_url = address;
        share = ShareStatus{"Could not reach the index", 0};
        frame();
        EXPECT_EQ(colour_of("Could not reach the index"), theme.amber);
        EXPECT_EQ(ending("Open search"), nullptr) << address;
    }
}

TEST_F(SettingsCards, SwatchesPickTheAccentUnlessAlbumArtDecides) {
    frame();
    // The six discs in a row, 40 wide and 12 apart, under the "Accent colour" header.
    const DrawnText* title = gui.find_text("Accent colour");
    ASSERT_NE(title, nullptr);
    // This is the middle of the first disc: 20, half its width, in from the card's content edge,
    // and 20 down from the top of the row. Each further disc is 52 along, 40 for the disc and 12
    // for the gap, so swatch(3) is 156 to the right.
    const ImVec2 first(title->pos.x - 48 + 20, title->pos.y + 36 + 12 + 20);
    auto swatch = [&](int i) { return first + ImVec2(i * 52.0f, 0); };
    EXPECT_NE(gui.find_text(glyph_text(icon::check)), nullptr);  // on the current accent

    click(swatch(3));
    EXPECT_EQ(shared.config.accent, Accent::Pink);
    gui.move_mouse(swatch(4));
    // Forty frames of 1/60 s hold the pointer still for about 0.67 s.
    for (int i = 0; i < 40; ++i) frame();  // tooltips wait a moment
    bool tooltip = false;
    // ImGui keeps windows in its list after they stop being drawn, so the Active flag is needed to
    // count only a tooltip shown in the current frame.
    for (ImGuiWindow* w : GImGui->Windows) tooltip |= w->Active && (w->Flags & ImGuiWindowFlags_Tooltip);
    EXPECT_TRUE(tooltip);

    // While the album art decides, the discs are dimmed (none is painted in its full colour) and inert.
    const ImU32 green = to_imgui(accent_color(Accent::Green));
    // Counting the full green first proves that the colour is normally painted; without that, the
    // zero below could just mean that the wrong colour was searched for.
    EXPECT_GT(gui.count_vertices(green), 0);
    shared.config.accent_from_art = true;
    frame();
    EXPECT_EQ(gui.count_vertices(green), 0);
    click(swatch(1));
    // The accent is still the Pink picked earlier. The same click on the same disc selects Cyan
    // once the album art no longer decides, which shows that the position was right and the disc
    // was inert.
    EXPECT_EQ(shared.config.accent, Accent::Pink);
    shared.config.accent_from_art = false;
    frame();
    EXPECT_GT(gui.count_vertices(green), 0);
    click(swatch(1));
    EXPECT_EQ(shared.config.accent, Accent::Cyan);
}

// --- signing in against the VRChat API stand-in ---------------------------------------------------------

// Runs each worker when the test says, so the frames in between see the request under way.
struct HeldWorkers {
    std::deque<std::function<void()>> bodies;
    // The spawner reports success although nothing has run yet, so the session carries on as if
    // its worker had started. It keeps a pointer to this object, which must therefore outlive
    // every session using it.
    WorkerSpawner spawner() {
        return [this](const std::string&, std::function<void()> body) {
            bodies.push_back(std::move(body));
            return ok_status();
        };
    }
    // Bodies run one after another on the test's own thread. Each is taken out of the queue before
    // it is called, so a body that spawns another worker simply adds to the queue, and the loop
    // runs that one too before returning.
    void run_all() {
        while (!bodies.empty()) {
            auto body = std::move(bodies.front());
            bodies.pop_front();
            body();
        }
    }
};

// Signs in through the real session and HTTP transport against a local server. A request waits in
// the queue until run_all(), and its outcome reaches the page when the next step() copies the
// session's status.
class SignIn : public SettingsCards {
protected:
    void SetUp() override {
        // An Authorization header is judged before any cookie: the right pair gets a cookie and a
        // demand for a code, anything else a 401. Without that header, the cookie alone brings the
        // display name. The server remembers nothing between requests, so a saved cookie works
        // without a code having been verified first.
        server.routes().Get("/api/1/auth/user", [](const httplib::Request& req, httplib::Response& res) {
            const std::string auth = req.get_header_value("Authorization");
            if (auth == "Basic " + base64_encode("Kiwi:right")) {
                res.set_header("Set-Cookie", "auth=tok123; HttpOnly; Path=/");
                res.set_content(R"({"requiresTwoFactorAuth":["totp"]})", "application/json");
            } else if (!auth.empty()) {
                res.status = 401;
            } else if (req.get_header_value("Cookie") == "auth=tok123") {
                res.set_content(R"({"displayName":"Kiwi"})", "application/json");
            } else {
                res.status = 401;
            }
        });
        server.routes().Post("/api/1/auth/twofactorauth/totp/verify",
                             [](const httplib::Request& req, httplib::Response& res) {
                                 // The code is searched for with its quotes, so it must arrive as
                                 // a JSON string and not as a number. A wrong code still gets a
                                 // 200 answer, with the refusal in the body.
                                 const bool right = req.body.find("\"123456\"") != std::string::npos;
                                 res.set_content(right ? R"({"verified":true})" : R"({"verified":false})",
                                                 "application/json");
                             });
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.start());
        api = std::make_shared<VrcApi>(make_vrc_http_transport(server.base_url()));
        session = VrcSession::create(std::nullopt, api, workers.spawner());
    }
    // A frame of the page and its actions carried out, as the window does.
    void step() {
        auth = session->auth_status();
        frame();
        carry_out();
    }
    // The status is fetched again and the page redrawn after the actions, so the texts already
    // show their effect on return. That last frame also clears the actions: what a click caused
    // has to be read from the session, the buffers or the page.
    void click_and_carry_out(ImVec2 at) {
        auth = session->auth_status();
        click(at);
        carry_out();
        auth = session->auth_status();
        frame();
    }
    void carry_out() {
        // This local page hides the scene's own, so a page change made by an action would not
        // reach the scene.
        Page page = Page::Settings;
        carry_out_page_actions(actions, PageEffects{.shared = shared, .osc = osc, .toasts = toasts, .theme = theme,
                                                    .page = page, .session = session.get()});
    }

    test::HttpServer server;
    std::shared_ptr<VrcApi> api;
    // Members are destroyed in reverse order, so the session goes before the held workers its
    // spawner points to, and before the server.
    HeldWorkers workers;
    std::shared_ptr<VrcSession> session;
    WindowOsc osc;
    std::vector<Toast> toasts;
};

TEST_F(SignIn, WrongPasswordThenCodeThenSignedInThenOut) {
    step();
    EXPECT_EQ(colour_of("Not signed in"), theme.text_faint);

    // A blank password is refused before anything is sent; the name stays.
    type_into(account_edit(0), "Kiwi");
    click_and_carry_out(centre_of("Sign in"));
    // The message appears without run_all(), so the refusal comes from the program itself and not
    // from a server answer.
    EXPECT_EQ(colour_of("Enter your VRChat name and password"), theme.red);
    EXPECT_EQ(login.name, "Kiwi");

    type_into(account_edit(1), "wrong");
    EXPECT_EQ(login.password, "wrong");
    click_and_carry_out(centre_of("Sign in"));
    // The password is wiped as soon as the sign-in is handed over, before any answer arrives,
    // while the name is kept for another try.
    EXPECT_EQ(login.password, "");
    EXPECT_EQ(login.name, "Kiwi");
    EXPECT_EQ(colour_of("Talking to VRChat\u2026"), theme.text_dim);
    // While that sign-in runs, "Sign in" does not start another.
    click_and_carry_out(centre_of("Sign in"));
    EXPECT_FALSE(actions.sign_in.has_value());
    // The one body in the queue belongs to the first sign-in; a second request would have made it
    // two.
    EXPECT_EQ(workers.bodies.size(), 1u);
    workers.run_all();
    step();
    EXPECT_EQ(colour_of("Wrong username or password"), theme.red);

    type_into(account_edit(1), "right");
    click_and_carry_out(centre_of("Sign in"));
    workers.run_all();
    step();
    EXPECT_EQ(colour_of("VRChat wants your 2FA code"), theme.amber);
    EXPECT_NE(ending("Verify code"), nullptr);
    EXPECT_NE(ending("Sign in"), nullptr);  // both forms
    EXPECT_EQ(login.password, "");

    const DrawnText* verify = ending("Verify code");
    ASSERT_NE(verify, nullptr);
    // The code edit is found from its surroundings: 55 in from the card's content edge, which is
    // the name edit's middle less 50, and level with the words of its button.
    type_into(ImVec2(account_edit(0).x - 50, verify->pos.y + 8), "123456");
    EXPECT_EQ(login.code, "123456");
    click_and_carry_out(centre_of("Verify code"));
    EXPECT_EQ(login.code, "");
    workers.run_all();
    step();
    EXPECT_EQ(colour_of("Signed in as Kiwi"), theme.green);
    EXPECT_NE(gui.find_text("Signed in"), nullptr);
    EXPECT_NE(gui.find_text("Kiwi"), nullptr);
    EXPECT_EQ(ending("Sign in"), nullptr);  // no form
    // Only the name and value of the cookie are kept; the attributes sent along with it, HttpOnly
    // and Path, are gone.
    EXPECT_EQ(session->session_cookie(), std::optional<std::string>("auth=tok123"));

    // The password reached VRChat only in the two sign-in requests, never anywhere else.
    for (const auto& r : server.requests()) {
        // Sign-in sends the password base64-encoded in the Authorization header, so its plain text
        // has no place in any request body, the one carrying the code included.
        EXPECT_EQ(r.body.find("right"), std::string::npos);
        EXPECT_EQ(r.body.find("wrong"), std::string::npos);
    }

    click_and_carry_out(centre_of("Sign out"));
    // Signing out shows at once, with no worker run in between, and the cookie is dropped in the
    // same step.
    EXPECT_EQ(colour_of("Not signed in"), theme.text_faint);
    EXPECT_NE(ending("Sign in"), nullptr);
    EXPECT_EQ(session->session_cookie(), std::nullopt);
}

TEST_F(SignIn, TheSavedLoginIsCheckedOnTheNextStart) {
    // A session given a cookie queues its check straight away, so the first frame already shows it
    // under way.
    session = VrcSession::create(std::string("auth=tok123"), api, workers.spawner());
    step();
    EXPECT_EQ(colour_of("Checking the saved login\u2026"), theme.text_dim);
    EXPECT_NE(ending("Sign in"), nullptr);  // the form stays while the check runs
    workers.run_all();
    step();
    EXPECT_EQ(colour_of("Signed in as Kiwi"), theme.green);

    // A login VRChat no longer knows is dropped.
    session = VrcSession::create(std::string("auth=old"), api, workers.spawner());
    workers.run_all();
    step();
    // The 401 for the old cookie ends in the plain signed-out state and not in a red error, as the
    // user has done nothing wrong.
    EXPECT_EQ(colour_of("Not signed in"), theme.text_faint);
}

// --- the test message ------------------------------------------------------------------------------------

TEST(TestMessageEndToEnd, OscDumpGetsTheTextAndABadAddressFails) {
    const int port = test::free_udp_port();
    test::OscDump dump(port);
    ASSERT_TRUE(dump.ready());
    Shared shared;
    shared.config.ip = "127.0.0.1";
    shared.config.port = static_cast<std::uint16_t>(port);
    shared.listening = ListenState::Listening;
    WindowOsc osc;
    std::vector<Toast> toasts;
    Page page = Page::Settings;
    // Each call starts from fresh actions, as a new frame would, while the toasts pile up across
    // calls. No session is passed, since a test message does not need one.
    auto send = [&] {
        PageActions actions;
        actions.send_test_message = true;
        carry_out_page_actions(actions,
                               PageEffects{.shared = shared, .osc = osc, .toasts = toasts, .theme = theme, .page = page});
    };
    send();
    // UDP delivery is not tied to the send call's return, so the test waits for the message
    // instead of looking once.
    const auto got = dump.wait_for_messages(1);
    ASSERT_EQ(got.size(), 1u);
    // The tags stand for a string, a true and a false; OSC booleans live in the tags and take up
    // no argument bytes. For VRChat's chatbox the true means send at once without opening the
    // keyboard, and the false means no notification sound.
    EXPECT_EQ(got[0], "/chatbox/input sTF \"Orvane Chatbox test \u2713\" #T #F");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, "Test message sent");

    // A dotted number that is no IPv4 address is refused without asking DNS.
    shared.config.ip = "999.1.2.3";
    send();
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_TRUE(toasts[1].text.starts_with("Failed: ")) << toasts[1].text;
    // The refused address must be quoted in the toast, so the user can see which setting to
    // correct.
    EXPECT_NE(toasts[1].text.find("999.1.2.3"), std::string::npos) << toasts[1].text;
    EXPECT_EQ(toasts[1].colour, theme.red);
}

}  // namespace
}  // namespace orvane
