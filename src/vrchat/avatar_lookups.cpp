// The two avatar questions put to the VRChat API: which avatar a player wears (in the background,
// cached for 300 s) and whether an avatar is public (asked by the sharing thread).
#include "vrchat/vrc_session.h"

namespace orvane {

namespace {
bool fresh(const CachedAvatar& entry, Instant now) { return now - entry.fetched_at < avatar_cache_fresh; }

// The cookie of a sign-in still under way (waiting for its code) is not a login yet: VRChat answers it
// with 401, which would end the sign-in the user is finishing.
bool may_look_up(const VrcSessionData& d) {
    return d.cookie && d.status.kind != AuthStatus::Kind::NeedsCode && d.status.kind != AuthStatus::Kind::Working;
}
}  // namespace

void VrcSession::end_session_after_401() {
    auto d = data_.lock();
    d->cookie.reset();
    d->status = AuthStatus::error("VRChat ended the session; sign in again");
}

void VrcSession::request_current_avatar(const std::string& user_id) {
    {
        auto d = data_.lock();
        if (!may_look_up(*d) || d->pending.count(user_id)) return;
        const auto it = d->avatar_cache.find(user_id);
        if (it != d->avatar_cache.end() && fresh(it->second, api_->clock().now())) return;
        d->pending.insert(user_id);
    }
    // A lookup that cannot start stays pending, so that player is not asked again until sign-out.
    auto self = shared_from_this();
    (void)spawner_("vrc-avatar", [self, user_id] { self->fetch_current_avatar(user_id); });
}

void VrcSession::fetch_current_avatar(const std::string& user_id) {
    std::string cookie;
    {
        auto d = data_.lock();
        if (!may_look_up(*d)) {
            d->pending.erase(user_id);
            return;
        }
        cookie = *d->cookie;
    }
    api_->pace_request();
    ApiRequest request{"GET", "/users/" + path_segment(user_id), {{"Cookie", cookie}}, std::nullopt};
    const ApiOutcome outcome = api_->send(request);

    if (outcome.kind == ApiOutcome::Kind::StatusError && outcome.status == 401) {
        end_session_after_401();
        data_.lock()->pending.erase(user_id);
        return;
    }
    auto d = data_.lock();
    d->pending.erase(user_id);
    if (outcome.kind != ApiOutcome::Kind::Success) return;  // nothing cached: the next request asks again
    std::optional<std::string> avatar = json_string(outcome.body, "currentAvatar");
    if (avatar && avatar->rfind("avtr_", 0) != 0) avatar.reset();
    d->avatar_cache[user_id] = CachedAvatar{std::move(avatar), api_->clock().now()};
}

std::optional<std::string> VrcSession::cached_avatar(const std::string& user_id) {
    auto d = data_.lock();
    const auto it = d->avatar_cache.find(user_id);
    if (it == d->avatar_cache.end() || !fresh(it->second, api_->clock().now())) return std::nullopt;
    return it->second.avatar_id;
}

std::vector<std::pair<std::string, std::string>> VrcSession::resolved_avatars() {
    std::vector<std::pair<std::string, std::string>> out;
    auto d = data_.lock();
    const Instant now = api_->clock().now();
    for (const auto& [user, entry] : d->avatar_cache)
        if (entry.avatar_id && fresh(entry, now)) out.emplace_back(user, *entry.avatar_id);
    return out;
}

AvatarVisibility VrcSession::check_avatar_public(const std::string& avatar_id) {
    std::string cookie;
    {
        auto d = data_.lock();
        if (!may_look_up(*d)) return AvatarVisibility::Unknown;
        cookie = *d->cookie;
    }
    api_->pace_request();
    ApiRequest request{"GET", "/avatars/" + path_segment(avatar_id), {{"Cookie", cookie}}, std::nullopt};
    const ApiOutcome outcome = api_->send(request);
    switch (outcome.kind) {
        case ApiOutcome::Kind::Success: {
            const auto release = json_string(outcome.body, "releaseStatus");
            if (!release) return AvatarVisibility::Unknown;
            return *release == "public" ? AvatarVisibility::Public : AvatarVisibility::NotPublic;
        }
        case ApiOutcome::Kind::StatusError:
            if (outcome.status == 403 || outcome.status == 404) return AvatarVisibility::NotPublic;
            if (outcome.status == 429) api_->clock().sleep_for(std::chrono::seconds(5));
            if (outcome.status == 401) end_session_after_401();
            return AvatarVisibility::Unknown;
        case ApiOutcome::Kind::TransportError: break;
    }
    return AvatarVisibility::Unknown;
}

}  // namespace orvane
