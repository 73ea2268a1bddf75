// A stand-in for the VRChat web API and the avatar index on 127.0.0.1, for the real window's walk.
// One account: name "walker", password "correct horse", display name "Walker", with an authenticator
// code "123456" asked for after the password. Signed in, a player "usr_X" wears "avtr_X" and every
// avatar is public. The index at "/api/avatars" stores what it is sent.
// The password and the code are answered after 1.5 s (or the milliseconds of a "--think=MS"
// argument), as by a distant server, so that the window's state while it waits can be seen.
// Every other argument is the value of a login cookie saved earlier ("auth=" left off): a session
// that is already verified, as a saved login that a later start checks.
// Prints "http://127.0.0.1:PORT" once it listens (the API's base and the index's site) and serves
// until it is killed. Every request is logged to stderr as method, path and status, without headers
// (no password or cookie ever reaches the log); what the index is sent is logged as one line per
// avatar, "index: ID NAME".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/base64.h"

namespace {

constexpr const char* account_name = "walker";
constexpr const char* account_password = "correct horse";
constexpr const char* account_display_name = "Walker";
constexpr const char* account_id = "usr_3f1e5a70-9c2b-4d8e-a6f1-0b7c2d9e4a51";
constexpr const char* account_code = "123456";
std::chrono::milliseconds think_time{1500};

// Login cookies handed out, and whether the code was given for each.
class Sessions {
public:
    void restore(const std::string& value) {
        std::lock_guard lock(mutex_);
        verified_[value] = true;
    }
    std::string start() {
        std::lock_guard lock(mutex_);
        char value[40];
        std::snprintf(value, sizeof value, "authcookie_%016llx", static_cast<unsigned long long>(random_()));
        verified_[value] = false;
        return value;
    }
    // The session named by a "Cookie" header ("auth=VALUE", maybe among others): verified or not.
    std::optional<bool> find(const httplib::Request& req) {
        const std::string header = req.get_header_value("Cookie");
        std::lock_guard lock(mutex_);
        for (const auto& [value, verified] : verified_) {
            if (header.find("auth=" + value) != std::string::npos) return verified;
        }
        return std::nullopt;
    }
    void verify(const httplib::Request& req) {
        const std::string header = req.get_header_value("Cookie");
        std::lock_guard lock(mutex_);
        for (auto& [value, verified] : verified_) {
            if (header.find("auth=" + value) != std::string::npos) verified = true;
        }
    }

private:
    std::mutex mutex_;
    std::mt19937_64 random_{std::random_device{}()};
    std::map<std::string, bool> verified_;
};

void answer(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void refuse(httplib::Response& res, int status, const char* message) {
    answer(res, status, {{"error", {{"message", message}, {"status_code", status}}}});
}

// The name and password of a "Basic" header; each part is URL-encoded before Base64, as VRChat wants.
std::optional<std::pair<std::string, std::string>> basic_credentials(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    if (header.rfind("Basic ", 0) != 0) return std::nullopt;
    const auto bytes = orvane::base64_decode(header.substr(6));
    if (!bytes) return std::nullopt;
    const std::string joined(bytes->begin(), bytes->end());
    const auto colon = joined.find(':');
    if (colon == std::string::npos) return std::nullopt;
    return std::pair{httplib::detail::decode_url(joined.substr(0, colon), false),
                     httplib::detail::decode_url(joined.substr(colon + 1), false)};
}

const nlohmann::json asks_for_code = {{"requiresTwoFactorAuth", {"totp", "otp"}}};

nlohmann::json current_user() {
    return {{"id", account_id}, {"username", account_name}, {"displayName", account_display_name}};
}

}  // namespace

int main(int argc, char** argv) {
    Sessions sessions;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--think=")) {
            think_time = std::chrono::milliseconds(std::strtol(argv[i] + 8, nullptr, 10));
        } else {
            sessions.restore(argv[i]);
        }
    }
    httplib::Server server;
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });

    // The sign-in (Basic credentials) and the session check (the login cookie).
    server.Get("/api/1/auth/user", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.has_header("Authorization")) {
            std::this_thread::sleep_for(think_time);
            const auto credentials = basic_credentials(req);
            if (!credentials || credentials->first != account_name || credentials->second != account_password) {
                return refuse(res, 401, "Invalid Username/Email or Password");
            }
            res.set_header("Set-Cookie", "auth=" + sessions.start() + "; Path=/; HttpOnly");
            return answer(res, 200, asks_for_code);
        }
        const auto session = sessions.find(req);
        if (!session) return refuse(res, 401, "Missing Credentials");
        answer(res, 200, *session ? current_user() : asks_for_code);
    });

    server.Post("/api/1/auth/twofactorauth/totp/verify", [&](const httplib::Request& req, httplib::Response& res) {
        if (!sessions.find(req)) return refuse(res, 401, "Missing Credentials");
        std::this_thread::sleep_for(think_time);
        const auto body = nlohmann::json::parse(req.body, nullptr, false);
        const bool right = body.is_object() && body.value("code", "") == account_code;
        if (right) sessions.verify(req);
        answer(res, 200, {{"verified", right}});
    });

    // The avatar lookups, for a verified session only.
    server.Get(R"(/api/1/users/usr_([0-9a-f-]+))", [&](const httplib::Request& req, httplib::Response& res) {
        if (sessions.find(req) != true) return refuse(res, 401, "Missing Credentials");
        const std::string id = req.matches[1];
        answer(res, 200, {{"id", "usr_" + id}, {"currentAvatar", "avtr_" + id}});
    });
    server.Get(R"(/api/1/avatars/(avtr_[0-9a-f-]+))", [&](const httplib::Request& req, httplib::Response& res) {
        if (sessions.find(req) != true) return refuse(res, 401, "Missing Credentials");
        answer(res, 200, {{"id", req.matches[1]}, {"releaseStatus", "public"}});
    });

    // The avatar index.
    server.Post("/api/avatars", [](const httplib::Request& req, httplib::Response& res) {
        const auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("avatars") || !body["avatars"].is_array()) {
            return refuse(res, 400, "Expected {\"avatars\": [...]}");
        }
        for (const auto& avatar : body["avatars"]) {
            std::fprintf(stderr, "index: %s %s\n", avatar.value("id", "").c_str(), avatar.value("name", "").c_str());
        }
        answer(res, 200, {{"saved", body["avatars"].size()}});
    });

    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 1;
    std::printf("http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
