/*
 * Runs the login as a small state machine: the public calls set an interim status, hand a body to
 * the spawner, and the worker later writes the result. Status, cookie and avatar cache share one
 * guarded record. Requests are sent with no lock held, so readers of the status don't wait for the
 * network. A password login may end in NeedsCode; the cookie it stored is then what verify_code
 * sends, and check_session finally fetches the account name.
 */
#include "vrchat/vrc_session.h"

#include <sodium.h>

#include "base/text.h"
#include "platform/thread.h"

namespace orvane {

namespace {

// Overwrites a secret's bytes before its memory is given back.
void wipe(std::string& secret) {
    // sodium_memzero is not optimised away, as a plain memset before a release may be. It must
    // come before clear, which only sets the length to zero and leaves the bytes.
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

std::string status_message(std::uint16_t status) { return "VRChat said " + std::to_string(status); }

constexpr const char* could_not_reach = "Could not reach VRChat";
// When the worker of a request cannot be started, the state must leave "Working", whose form waits.
constexpr const char* could_not_start_sign_in = "Could not start signing in; please try again";
constexpr const char* could_not_start_code_check = "Could not check the code; please sign in again";

ApiRequest with_cookie(std::string method, std::string path, const std::string& cookie) {
    ApiRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.headers.emplace_back("Cookie", cookie);
    return r;
}

// A missing field, or one that is not an array, means no code is wanted. ["totp", "otp"] gives
// true, while a list without "totp" gives false and login goes on to look for a display name.
bool asks_for_totp(const nlohmann::json& body) {
    if (!body.is_object()) return false;
    const auto it = body.find("requiresTwoFactorAuth");
    if (it == body.end() || !it->is_array()) return false;
    for (const auto& e : *it)
        if (e.is_string() && e.get_ref<const std::string&>() == "totp") return true;
    return false;
}

}  // namespace

WorkerSpawner detached_spawner() {
    return [](const std::string& name, std::function<void()> body) { return spawn_named_thread(name, std::move(body)); };
}

std::optional<std::string> extract_auth_cookie(const std::vector<std::string>& set_cookies) {
    for (const auto& value : set_cookies) {
        // Without a ";" find returns npos and substr takes the whole value. "auth=abc; Path=/"
        // gives "auth=abc", and a bare "auth=" is passed over by the length test.
        const std::string_view first = std::string_view(value).substr(0, value.find(';'));
        const std::string_view part = trim_view(first);
        if (part.size() > 5 && part.substr(0, 5) == "auth=") return std::string(part);
    }
    return std::nullopt;
}

// Both parts are encoded before joining, so a colon inside the name can't be taken for the
// separator: the name "a:b" is sent as "a%3Ab". The joined plain text is wiped once the header has
// been built.
std::string basic_credentials(const std::string& name, const std::string& password) {
    std::string joined = percent_encode(name) + ":" + percent_encode(password);
    std::string header = "Basic " + base64_encode(joined);
    wipe(joined);
    return header;
}

VrcSession::VrcSession(std::shared_ptr<VrcApi> api, WorkerSpawner spawner)
    : api_(std::move(api)), spawner_(std::move(spawner)) {}

std::shared_ptr<VrcSession> VrcSession::create(std::optional<std::string> saved_cookie, std::shared_ptr<VrcApi> api,
                                               WorkerSpawner spawner) {
    // The constructor is private, which rules out make_shared. The shared_ptr must exist before
    // start_check, since that calls shared_from_this.
    std::shared_ptr<VrcSession> session(new VrcSession(std::move(api), std::move(spawner)));
    if (saved_cookie && !is_blank(*saved_cookie)) {
        {
            // The inner block ends the lock before the worker starts: a spawner may run the body
            // on this very thread, and check_session takes the lock itself.
            auto d = session->data_.lock();
            d->cookie = *saved_cookie;
            d->status = AuthStatus::of(AuthStatus::Kind::Checking);
        }
        session->start_check(*saved_cookie);
    }
    return session;
}

// The lambda holds a shared_ptr to the session, which keeps it alive until the detached worker has
// finished.
void VrcSession::start_check(const std::string& cookie) {
    // A check that cannot start leaves the session checking until the user acts.
    (void)spawner_("vrc-check", [self = shared_from_this(), cookie] { self->check_session(cookie); });
}

void VrcSession::await_saved_login() { data_.lock()->awaiting_saved_login = true; }

bool VrcSession::awaits_saved_login() { return data_.lock()->awaiting_saved_login; }

void VrcSession::resume_saved_login(std::string cookie) {
    {
        auto d = data_.lock();
        if (!d->awaiting_saved_login) return;
        // Cleared even when the cookie turns out blank, so the wait ends with the first call and a
        // second one returns at the check above.
        d->awaiting_saved_login = false;
        if (is_blank(cookie) || d->cookie) return;
        d->cookie = cookie;
        d->status = AuthStatus::of(AuthStatus::Kind::Checking);
    }
    start_check(cookie);
}

// Takes the lock itself, so it is called with no lock held; code that already holds the record
// writes the status directly.
void VrcSession::set_auth_error(std::string message) { data_.lock()->status = AuthStatus::error(std::move(message)); }

void VrcSession::sign_in(const std::string& name, std::string password) {
    std::string trimmed = trim(name);
    if (trimmed.empty() || password.empty()) {
        wipe(password);
        set_auth_error("Enter your VRChat name and password");
        return;
    }
    // Set before the worker starts; set afterwards, it could overwrite a result the worker had
    // already written. The lock lasts for this statement only.
    data_.lock()->status = AuthStatus::of(AuthStatus::Kind::Working);
    // The worker owns the only copy of the password and overwrites it when it ends.
    auto secret = std::make_shared<std::string>(std::move(password));
    auto self = shared_from_this();
    const Status started = spawner_("vrc-login", [self, trimmed, secret] { self->login(trimmed, *secret); });
    if (!started) {
        wipe(*secret);
        set_auth_error(could_not_start_sign_in);
    }
}

// The password comes by reference so that the wipe reaches the caller's string. It is cleared as
// soon as the header is built, before the request goes out.
void VrcSession::login(const std::string& name, std::string& password) {
    ApiRequest request;
    request.method = "GET";
    request.path = "/auth/user";
    request.headers.emplace_back("Authorization", basic_credentials(name, password));
    wipe(password);
    const ApiOutcome outcome = api_->send(request);
    // Base64 can be reversed, so the header is as secret as the password and is wiped before any
    // of the returns below.
    wipe(request.headers.back().second);

    if (outcome.kind == ApiOutcome::Kind::TransportError) return set_auth_error(could_not_reach);
    if (outcome.kind == ApiOutcome::Kind::StatusError) {
        return set_auth_error(outcome.status == 401 ? "Wrong username or password" : status_message(outcome.status));
    }
    const auto cookie = extract_auth_cookie(outcome.set_cookies);
    AuthStatus result;
    // Tested before the name, so an answer that asks for a code leads to NeedsCode whatever else
    // it holds.
    if (asks_for_totp(outcome.body)) {
        result = AuthStatus::of(AuthStatus::Kind::NeedsCode);
    } else if (auto display_name = json_string(outcome.body, "displayName")) {
        result = AuthStatus::signed_in(std::move(*display_name));
    } else {
        result = AuthStatus::error("VRChat did not name the account");
    }
    // Cookie and status change under one lock, so no reader sees NeedsCode before the cookie that
    // the code check needs.
    auto d = data_.lock();
    if (!d->cookie && cookie) {  // a cookie already held is kept
        d->cookie = cookie;
        d->awaiting_saved_login = false;  // signed in anew: the saved login gives way
    }
    d->status = std::move(result);
}

// A blank code puts the form back to NeedsCode without a request. Otherwise the order is as in
// sign_in: Working first, then the worker.
void VrcSession::submit_code(const std::string& code) {
    std::string trimmed = trim(code);
    if (trimmed.empty()) {
        data_.lock()->status = AuthStatus::of(AuthStatus::Kind::NeedsCode);
        return;
    }
    data_.lock()->status = AuthStatus::of(AuthStatus::Kind::Working);
    auto self = shared_from_this();
    if (!spawner_("vrc-totp", [self, trimmed] { self->verify_code(trimmed); })) set_auth_error(could_not_start_code_check);
}

void VrcSession::verify_code(const std::string& code) {
    std::string cookie;
    {
        auto d = data_.lock();
        if (!d->cookie) {
            d->status = AuthStatus::error("Sign in again");
            return;
        }
        // Copied out so that the lock is released before the request is sent.
        cookie = *d->cookie;
    }
    ApiRequest request = with_cookie("POST", "/auth/twofactorauth/totp/verify", cookie);
    request.json_body = nlohmann::json{{"code", code}}.dump();
    const ApiOutcome outcome = api_->send(request);

    if (outcome.kind == ApiOutcome::Kind::TransportError) return set_auth_error(could_not_reach);
    if (outcome.kind == ApiOutcome::Kind::StatusError) {
        if (outcome.status == 401) {
            auto d = data_.lock();
            d->status = AuthStatus::of(AuthStatus::Kind::NeedsCode);
            d->cookie.reset();
            return;
        }
        return set_auth_error(status_message(outcome.status));
    }
    // The body is const, and operator[] on a const json must not be used with a missing key, so
    // contains comes first. The type test then keeps get from throwing.
    const bool verified = outcome.body.is_object() && outcome.body.contains("verified") &&
                          outcome.body["verified"].is_boolean() && outcome.body["verified"].get<bool>();
    if (!verified) {
        data_.lock()->status = AuthStatus::of(AuthStatus::Kind::NeedsCode);
        return;
    }
    // Runs on this same worker thread, not a new one. It sends a request and takes the lock
    // itself, so none may be held here.
    check_session(cookie);
    auto d = data_.lock();
    if (d->status.kind == AuthStatus::Kind::SignedOut) d->status = AuthStatus::signed_in("your account");
}

// Only a 401 or a body without a display name drops the cookie. A network failure or a status such
// as 500 shows an error but keeps it, since neither proves that the login has ended.
void VrcSession::check_session(const std::string& cookie) {
    const ApiOutcome outcome = api_->send(with_cookie("GET", "/auth/user", cookie));
    if (outcome.kind == ApiOutcome::Kind::TransportError) return set_auth_error(could_not_reach);
    auto d = data_.lock();
    if (outcome.kind == ApiOutcome::Kind::StatusError) {
        if (outcome.status == 401) {
            d->cookie.reset();
            d->status = AuthStatus::of(AuthStatus::Kind::SignedOut);
        } else {
            d->status = AuthStatus::error(status_message(outcome.status));
        }
        return;
    }
    if (auto display_name = json_string(outcome.body, "displayName")) {
        d->status = AuthStatus::signed_in(std::move(*display_name));
    } else {
        d->cookie.reset();
        d->status = AuthStatus::of(AuthStatus::Kind::SignedOut);
    }
}

// Everything goes under one lock, so a snapshot can't show a signed-out status beside the old
// cookie or cached avatars.
void VrcSession::sign_out() {
    auto d = data_.lock();
    d->cookie.reset();
    d->awaiting_saved_login = false;
    d->status = AuthStatus::of(AuthStatus::Kind::SignedOut);
    d->avatar_cache.clear();
    d->pending.clear();
}

AuthStatus VrcSession::auth_status() { return data_.lock()->status; }

std::optional<std::string> VrcSession::session_cookie() { return data_.lock()->cookie; }

}  // namespace orvane
