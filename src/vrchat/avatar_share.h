#pragma once
// Opt-in sharing of public avatars with the avatar index: passes that collect candidates from the
// catalog and the lookups, ask VRChat which are public, and post those in batches.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/shared.h"
#include "vrchat/avatar_catalog.h"
#include "vrchat/vrc_session.h"

namespace orvane {

struct ShareStatus {
    std::string text = "Sharing off";
    std::uint64_t shared_total = 0;
};
using ShareStatusRecord = Guarded<ShareStatus>;

struct ShareCandidate {
    std::string id;
    std::string name;
    bool operator==(const ShareCandidate&) const = default;
};

// What one batch posted to the index came to.
struct IndexOutcome {
    enum class Kind : std::uint8_t { Stored, StatusError, TransportError };
    Kind kind = Kind::TransportError;
    std::uint16_t status = 0;
    std::optional<std::uint64_t> saved;  // the answer's "saved" when it is a usable count
};
using IndexPoster = std::function<IndexOutcome(const std::string& url, const std::string& json_body)>;

inline constexpr std::string_view index_user_agent = "OrvaneChatbox/0.6 (avatar index)";
inline constexpr std::size_t index_batch_size = 25;

// The real index client: 12 s deadline, its own user agent, no cookie; redirects followed (a few,
// keeping the POST); only a 2xx answer counts as stored.
IndexPoster make_index_http_poster();

// Reads "saved" from an answer body: a non-negative integer, else nothing.
std::optional<std::uint64_t> saved_count(std::string_view body);

// Cleans the name, checks the id, and appends unless the id was offered already in this pass.
void add_share_candidate(std::vector<ShareCandidate>& list, std::set<std::string>& ids, const std::string& id,
                         const std::string& raw_name);
std::string clean_avatar_name(std::string_view raw);
bool is_avatar_id(std::string_view id);
void drop_already_shared(std::vector<ShareCandidate>& list, const std::map<std::string, std::string>& already_shared);
// The index site's address: the upload address without "/api/avatars" and trailing slashes.
std::string index_site_base(std::string_view address);
std::string batch_body(const std::vector<ShareCandidate>& batch);

std::pair<std::string, std::uint64_t> share_status_snapshot(ShareStatusRecord& record);

// The sharing thread's memory and what it talks to.
struct Sharer {
    std::shared_ptr<SharedRecord> shared;
    std::shared_ptr<AvatarCatalogRecord> catalog;
    std::shared_ptr<VrcSession> session;
    IndexPoster poster;
    std::map<std::string, std::string> already_shared;
    std::set<std::string> not_public;
    std::string last_url;
};

// One pass; returns the pause before the next one (6 s or 8 s).
Duration share_pass(Sharer& sharer, ShareStatusRecord& status);

Result<std::shared_ptr<ShareStatusRecord>> spawn_avatar_share(std::shared_ptr<SharedRecord> shared,
                                                              std::shared_ptr<AvatarCatalogRecord> catalog,
                                                              std::shared_ptr<VrcSession> session,
                                                              IndexPoster poster = make_index_http_poster(),
                                                              const Clock& clock = real_clock());

}  // namespace orvane
