/*
 * Collects pairs of avatar id and name, keeps those VRChat reports as public and posts them in
 * batches to the address the user configured. A pass takes copies of the config and the catalog,
 * builds candidates, drops what was already posted, asks about visibility and then posts, leaving
 * early with a status text when a step has nothing to hand on. What was posted or found not public
 * is remembered in the Sharer between passes. That memory has no lock because only the sharing
 * thread uses it once started; other threads read the locked status record.
 */
#include "vrchat/avatar_share.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "platform/http_client.h"
#include "platform/thread.h"

namespace orvane {

// Runs of white space become one space and the result stops at 100 code points, not bytes. A name
// of nothing but blanks or control characters comes out empty, which add_share_candidate refuses.
std::string clean_avatar_name(std::string_view raw) {
    // Control characters go first, so a tab or line feed between two words joins them.
    std::u32string chars;
    for (std::size_t pos = 0; pos < raw.size();) {
        const char32_t c = next_char(raw, pos);
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) continue;
        chars.push_back(c);
    }
    std::string out;
    std::size_t count = 0;
    bool blank_pending = false;
    for (char32_t c : chars) {
        if (is_unicode_white_space(c)) {
            // A blank is only noted here and written once another character follows, so leading
            // and trailing white space of the input is never copied.
            blank_pending = count > 0;
            continue;
        }
        if (blank_pending) {
            if (count == 100) break;
            out += ' ';
            ++count;
            blank_pending = false;
        }
        if (count == 100) break;
        append_utf8(out, c);
        ++count;
    }
    return out;
}

// Accepts "avtr_" and then hex digits of either case in groups of 8-4-4-4-12, 41 characters in
// all.
bool is_avatar_id(std::string_view id) {
    if (id.substr(0, 5) != "avtr_") return false;
    id.remove_prefix(5);
    static constexpr std::size_t groups[] = {8, 4, 4, 4, 12};
    std::size_t pos = 0;
    for (std::size_t g = 0; g < 5; ++g) {
        if (g > 0) {
            if (pos >= id.size() || id[pos] != '-') return false;
            ++pos;
        }
        for (std::size_t i = 0; i < groups[g]; ++i, ++pos)
            if (pos >= id.size() || !std::isxdigit(static_cast<unsigned char>(id[pos]))) return false;
    }
    // Anything left after the last group makes the id invalid.
    return pos == id.size();
}

void add_share_candidate(std::vector<ShareCandidate>& list, std::set<std::string>& ids, const std::string& id,
                         const std::string& raw_name) {
    std::string name = clean_avatar_name(raw_name);
    // Checked before the id is claimed in ids, so an offer with an unusable name does not block a
    // later one with a good name.
    if (!is_avatar_id(id) || name.empty()) return;
    if (!ids.insert(id).second) return;  // the first offer of an id wins
    list.push_back({id, std::move(name)});
}

// The name is compared too: an avatar already posted under another name stays in the list and is
// posted again.
void drop_already_shared(std::vector<ShareCandidate>& list, const std::map<std::string, std::string>& already_shared) {
    std::erase_if(list, [&](const ShareCandidate& c) {
        const auto it = already_shared.find(c.id);
        return it != already_shared.end() && it->second == c.name;
    });
}

std::string index_site_base(std::string_view address) {
    // Slashes go before the suffix test, or "site/api/avatars/" would not match; the second loop
    // removes those left in front of the suffix, as in "site//api/avatars".
    std::string_view s = trim_view(address);
    while (!s.empty() && s.back() == '/') s.remove_suffix(1);
    constexpr std::string_view suffix = "/api/avatars";
    if (s.ends_with(suffix)) s.remove_suffix(suffix.size());
    while (!s.empty() && s.back() == '/') s.remove_suffix(1);
    return std::string(s);
}

std::string batch_body(const std::vector<ShareCandidate>& batch) {
    // Built by hand so that "id" stays before "name" in every object.
    std::string out = "{\"avatars\":[";
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (i) out += ',';
        out += "{\"id\":" + nlohmann::json(batch[i].id).dump() + ",\"name\":" + nlohmann::json(batch[i].name).dump() + "}";
    }
    out += "]}";
    return out;
}

std::optional<std::uint64_t> saved_count(std::string_view body) {
    // With exceptions turned off, malformed text yields a discarded value, which is no object and
    // so gives nothing.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto it = json.find("saved");
    if (it == json.end() || !it->is_number_integer()) return std::nullopt;
    // Unsigned values are taken first, so a count too large for a signed 64-bit integer survives.
    // A negative number or a fraction such as 2.0 gives nothing.
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    const auto v = it->get<std::int64_t>();
    if (v < 0) return std::nullopt;
    return static_cast<std::uint64_t>(v);
}

IndexPoster make_index_http_poster() {
    // Held by shared pointer so that copies of the returned function use the same client.
    auto client = std::make_shared<HttpClient>(
        HttpClientOptions{std::string(index_user_agent), std::chrono::seconds(12), kDefaultMaxBodyBytes, {}});
    return [client](const std::string& url, const std::string& body) {
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = url;
        request.json_body = body;
        request.max_redirects = 5;  // an index that moved keeps receiving the POST
        const auto response = client->send(request);
        if (!response) return IndexOutcome{IndexOutcome::Kind::TransportError, 0, std::nullopt};
        const auto status = static_cast<std::uint16_t>(response->status);
        // Only a 2xx answer means the batch was stored; a redirect not followed stored nothing.
        if (status < 200 || status >= 300) return IndexOutcome{IndexOutcome::Kind::StatusError, status, std::nullopt};
        return IndexOutcome{IndexOutcome::Kind::Stored, status, saved_count(response->body)};
    };
}

std::pair<std::string, std::uint64_t> share_status_snapshot(ShareStatusRecord& record) {
    auto s = record.lock();
    return {s->text, s->shared_total};
}

Duration share_pass(Sharer& sh, ShareStatusRecord& status) {
    using namespace std::chrono_literals;
    bool on;
    std::string url;
    {
        // The settings are copied out in this short scope, so the lock is not held during the
        // requests below.
        auto s = sh.shared->lock();
        on = s->config.share_avatars;
        url = trim(s->config.index_url);
    }
    if (!on) {
        status.lock()->text = "Sharing off";
        // With the memory emptied, switching sharing on again checks and posts everything anew.
        sh.already_shared.clear();
        sh.not_public.clear();
        sh.last_url.clear();
        return 6s;
    }
    // A different address starts over, since what one index stored says nothing about another.
    if (url != sh.last_url) {
        sh.already_shared.clear();
        sh.not_public.clear();
        sh.last_url = url;
    }
    if (!url.starts_with("https://") && !url.starts_with("http://")) {
        status.lock()->text = "Set a valid index address";
        return 6s;
    }

    const AvatarCatalog catalog = catalog_snapshot(*sh.catalog);
    // These lookups run in the background, so an id asked for here may only turn up in
    // resolved_avatars on a later pass.
    for (const auto& [name, user_id] : catalog.players) sh.session->request_current_avatar(user_id);
    std::map<std::string, std::string> worn;
    for (auto& [user, avatar] : sh.session->resolved_avatars()) worn.emplace(std::move(user), std::move(avatar));

    std::vector<ShareCandidate> candidates;
    std::set<std::string> ids;
    std::set<std::string> players_seen;
    for (const auto& entry : catalog.seen) {
        // The worn id belongs with the newest switch, and seen is newest first. If a player went
        // from "Fox" to "Cat", pairing the id with "Fox" would post a wrong name. The player is
        // marked before the lookups, so a failed one does not fall back to an older switch.
        if (!players_seen.insert(entry.player).second) continue;  // only each player's newest switch
        const auto user = catalog.players.find(entry.player);
        if (user == catalog.players.end()) continue;
        const auto avatar = worn.find(user->second);
        if (avatar != worn.end()) add_share_candidate(candidates, ids, avatar->second, entry.avatar);
    }
    // Own avatars come last, so an id already offered through a seen switch keeps that name.
    for (const auto& own : catalog.own_avatars) add_share_candidate(candidates, ids, own.id, own.name);
    drop_already_shared(candidates, sh.already_shared);

    if (candidates.empty()) {
        auto s = status.lock();
        // A "Shared N avatars" text stays while there is nothing new to post; "Sharing off" does
        // not match this prefix and is replaced.
        if (!s->text.starts_with("Shared")) {
            const AuthStatus auth = sh.session->auth_status();
            if (auth.kind == AuthStatus::Kind::SignedOut) s->text = "Sign in to VRChat to collect avatars";
            else if (auth.kind == AuthStatus::Kind::Error) s->text = "VRChat sign-in failed";
            else s->text = catalog.players.empty() ? "Waiting for people to join" : "Waiting for avatars";
        }
        return 8s;
    }

    std::vector<ShareCandidate> kept;
    for (auto& c : candidates) {
        if (sh.not_public.count(c.id)) continue;
        // Each call waits for VRChat's answer. Not public is remembered and not asked again until
        // the memory is cleared, while unknown is kept nowhere, so the next pass asks again.
        switch (sh.session->check_avatar_public(c.id)) {
            case AvatarVisibility::Public: kept.push_back(std::move(c)); break;
            case AvatarVisibility::NotPublic: sh.not_public.insert(c.id); break;
            case AvatarVisibility::Unknown: break;
        }
    }
    if (kept.empty()) {
        status.lock()->text = "No public avatars to share yet";
        return 8s;
    }

    std::uint64_t count = 0;
    std::optional<std::string> error;
    // Sixty avatars go out as batches of 25, 25 and 10. A failure ends the loop, but batches
    // stored before it stay counted and remembered; the rest become candidates again in a later
    // pass.
    for (std::size_t start = 0; start < kept.size(); start += index_batch_size) {
        const std::vector<ShareCandidate> batch(kept.begin() + static_cast<std::ptrdiff_t>(start),
                                                kept.begin() + static_cast<std::ptrdiff_t>(
                                                                   std::min(kept.size(), start + index_batch_size)));
        const IndexOutcome outcome = sh.poster(url, batch_body(batch));
        if (outcome.kind == IndexOutcome::Kind::TransportError) {
            error = "Could not reach the index";
            break;
        }
        if (outcome.kind == IndexOutcome::Kind::StatusError) {
            error = "Index said " + std::to_string(outcome.status);
            break;
        }
        // The index's own count wins when it gives one, so the total can differ from the number
        // posted.
        count += outcome.saved.value_or(batch.size());
        for (const auto& c : batch) sh.already_shared[c.id] = c.name;
    }
    auto s = status.lock();
    s->shared_total += count;
    s->text = error ? *error : "Shared " + std::to_string(s->shared_total) + " avatars";
    return 8s;
}

Result<std::shared_ptr<ShareStatusRecord>> spawn_avatar_share(std::shared_ptr<SharedRecord> shared,
                                                              std::shared_ptr<AvatarCatalogRecord> catalog,
                                                              std::shared_ptr<VrcSession> session,
                                                              IndexPoster poster, const Clock& clock) {
    auto status = std::make_shared<ShareStatusRecord>();
    auto sharer = std::make_shared<Sharer>();
    sharer->shared = std::move(shared);
    sharer->catalog = std::move(catalog);
    sharer->session = std::move(session);
    sharer->poster = std::move(poster);
    // The thread shares ownership of the sharer and the status but holds the clock by reference,
    // so the clock must outlive it.
    const Status started = spawn_named_thread("avatar-share", [sharer, status, &clock] {
        for (;;) clock.sleep_for(share_pass(*sharer, *status));
    });
    if (!started) return make_error("spawn avatar share");
    return status;
}

}  // namespace orvane
