#pragma once
// The VRChat login: its state, the cookie, and the one-shot workers that sign in, check the
// authenticator code and verify a saved session. Also holds the avatar lookups' cache.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/guarded.h"
#include "base/result.h"
#include "vrchat/vrc_api.h"

namespace orvane {

struct AuthStatus {
    enum class Kind : std::uint8_t { SignedOut, Checking, Working, NeedsCode, SignedIn, Error };
    Kind kind = Kind::SignedOut;
    std::string text;  // SignedIn: the display name; Error: the message

    static AuthStatus of(Kind k) { return {k, {}}; }
    static AuthStatus signed_in(std::string name) { return {Kind::SignedIn, std::move(name)}; }
    static AuthStatus error(std::string message) { return {Kind::Error, std::move(message)}; }
    bool operator==(const AuthStatus&) const = default;
};

struct CachedAvatar {
    std::optional<std::string> avatar_id;
    Instant fetched_at{};
};

struct VrcSessionData {
    AuthStatus status;
    std::optional<std::string> cookie;  // "auth=..."
    std::map<std::string, CachedAvatar> avatar_cache;
    std::set<std::string> pending;
    // A login saved sealed waits for the keyring's key: the settings keep it as read until then, or
    // until the user signs out or a sign-in brings a cookie of its own.
    bool awaiting_saved_login = false;
};

enum class AvatarVisibility : std::uint8_t { NotPublic = 0, Public = 1, Unknown = 2 };

// Starts a named one-shot worker; tests may run the body on the calling thread.
using WorkerSpawner = std::function<Status(const std::string& name, std::function<void()> body)>;
WorkerSpawner detached_spawner();

class VrcSession : public std::enable_shared_from_this<VrcSession> {
public:
    // With a saved cookie that is not blank: Checking, and "vrc-check" verifies it.
    static std::shared_ptr<VrcSession> create(std::optional<std::string> saved_cookie, std::shared_ptr<VrcApi> api,
                                              WorkerSpawner spawner = detached_spawner());

    // Start-up with a login saved sealed: signed out (the sign-in form works meanwhile) until
    // resume_saved_login hands over the opened cookie.
    void await_saved_login();
    bool awaits_saved_login();
    // The key has come: a cookie that is not blank is held and checked on "vrc-check", as a saved
    // cookie at start. Does nothing once the user signed out or a sign-in brought its own cookie.
    void resume_saved_login(std::string cookie);

    void sign_in(const std::string& name, std::string password);
    void submit_code(const std::string& code);
    void sign_out();
    AuthStatus auth_status();
    std::optional<std::string> session_cookie();

    // Avatar lookups.
    void request_current_avatar(const std::string& user_id);
    std::optional<std::string> cached_avatar(const std::string& user_id);
    std::vector<std::pair<std::string, std::string>> resolved_avatars();
    AvatarVisibility check_avatar_public(const std::string& avatar_id);

    VrcSessionData snapshot() { return data_.snapshot(); }
    VrcApi& api() { return *api_; }

    // Worker bodies (run on their own threads).
    void login(const std::string& name, std::string& password);
    void verify_code(const std::string& code);
    void check_session(const std::string& cookie);
    void fetch_current_avatar(const std::string& user_id);

private:
    VrcSession(std::shared_ptr<VrcApi> api, WorkerSpawner spawner);
    void set_auth_error(std::string message);
    void start_check(const std::string& cookie);
    void end_session_after_401();

    Guarded<VrcSessionData> data_;
    std::shared_ptr<VrcApi> api_;
    WorkerSpawner spawner_;
};

// The first Set-Cookie value whose part before ";" (trimmed) is "auth=" and something more.
std::optional<std::string> extract_auth_cookie(const std::vector<std::string>& set_cookies);
// "Basic " + Base64 of the URL-encoded name, ":" and the URL-encoded password.
std::string basic_credentials(const std::string& name, const std::string& password);

inline constexpr auto avatar_cache_fresh = std::chrono::seconds(300);

}  // namespace orvane
