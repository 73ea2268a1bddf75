#pragma once
// What VRChat's own log shows about avatars: the user's own avatars (paired with the id VRChat reports
// over OSC), every avatar switch seen, the players' user ids and who the local player is. A thread
// follows the newest log and parses only what was appended.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/config.h"
#include "base/guarded.h"
#include "base/result.h"

namespace orvane {

struct SeenAvatar {
    std::string player;
    std::string avatar;
    bool operator==(const SeenAvatar&) const = default;
};

inline constexpr std::size_t own_avatars_cap = 80;
inline constexpr std::size_t seen_avatars_cap = 300;
inline constexpr std::uint64_t catalog_backlog_bytes = 1'500'000;
// A line longer than this is skipped (no marker line comes near it), and a carry that grows past it
// is dropped and its memory given back: a log that never ends its line cannot eat memory.
inline constexpr std::size_t catalog_max_line_bytes = 1 << 20;
// A pass reads the log in pieces of at most this, so a large append never sits in memory whole.
inline constexpr std::size_t catalog_read_bytes = 4 << 20;

struct AvatarCatalog {
    std::vector<SavedAvatar> own_avatars;  // newest first
    std::vector<SeenAvatar> seen;          // newest first
    std::optional<std::string> current_avatar_name;
    std::optional<std::string> current_avatar_id;
    std::optional<std::string> local_player;
    std::optional<std::string> log_path;
    std::map<std::string, std::string> players;  // display name -> "usr_..."
    bool log_found = false;
    bool expect_local_avatar = false;
};

using AvatarCatalogRecord = Guarded<AvatarCatalog>;

// Parses one log line (without its line feed) into the catalog. The lock is the caller's.
void parse_log_line(AvatarCatalog& catalog, std::string_view line);
// Pairs the reported avatar id with the name of the local player's last switch.
void record_own_avatar(AvatarCatalog& catalog);

AvatarCatalog catalog_snapshot(AvatarCatalogRecord& record);
void set_current_avatar_id(AvatarCatalogRecord& record, const std::string& id);

// The catalog thread's own state: which file it follows and how far it has read.
struct LogFollower {
    std::optional<std::filesystem::path> path;
    std::uint64_t offset = 0;
    std::string carry;  // bytes after the last line feed, kept undecoded until the line is whole
    // Bytes up to the next line feed are dropped: the first line of a log taken up in its middle, or
    // a line that grew past catalog_max_line_bytes.
    bool skip_to_line_end = false;
};

using NewestLogFn = std::function<std::optional<std::filesystem::path>()>;
// VRChat's newest output log where this machine keeps it (USERPROFILE, or the Proton prefix).
NewestLogFn vrchat_newest_log();

// One pass: choose the newest log, read what was appended, parse the whole lines. Returns whether a
// log exists (the thread then waits 1.2 s, else 4 s).
bool catalog_pass(LogFollower& follower, AvatarCatalogRecord& record, const NewestLogFn& newest_log);

// Starts "avatar-catalog". newest_log finds VRChat's newest output log.
Result<std::shared_ptr<AvatarCatalogRecord>> spawn_avatar_catalog(NewestLogFn newest_log,
                                                                  const Clock& clock = real_clock());

}  // namespace orvane
