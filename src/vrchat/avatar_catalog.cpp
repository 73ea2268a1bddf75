#include "vrchat/avatar_catalog.h"

#include <algorithm>

#include "base/text.h"
#include "platform/file_read.h"
#include "platform/thread.h"
#include "platform/vrchat_logs.h"

namespace orvane {

namespace {

constexpr std::string_view switch_marker = "[Behaviour] Switching ";
constexpr std::string_view joined_marker = "[Behaviour] OnPlayerJoined ";
constexpr std::string_view login_marker = "Preforming post login checks for ";
constexpr std::string_view configuring_marker = "[Behaviour] Configuring local player";
constexpr std::string_view loading_marker = "[Behaviour] Loading avatar for ";

// The text between the marker's first occurrence and its next one (or the end of the line).
std::optional<std::string_view> after_marker(std::string_view line, std::string_view marker, std::size_t from = 0) {
    const std::size_t at = line.find(marker, from);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(at + marker.size());
    const std::size_t again = rest.find(marker);
    return again == std::string_view::npos ? rest : rest.substr(0, again);
}

// Lines are bytes as VRChat wrote them. Every marker and separator is ASCII, so cutting the bytes
// there and decoding the pieces gives the same text as decoding the whole line first.
std::string field(std::string_view bytes) { return trim(decode_lossy(bytes)); }

bool parse_switch(AvatarCatalog& c, std::string_view rest) {
    const std::size_t sep = rest.find(" to avatar ");
    if (sep == std::string_view::npos) return false;
    std::string player = field(rest.substr(0, sep));
    std::string avatar = field(rest.substr(sep + 11));
    if (player.empty() || avatar.empty()) return false;
    if (c.local_player && *c.local_player == player) c.current_avatar_name = avatar;
    SeenAvatar pair{std::move(player), std::move(avatar)};
    std::erase(c.seen, pair);
    c.seen.insert(c.seen.begin(), std::move(pair));
    if (c.seen.size() > seen_avatars_cap) c.seen.resize(seen_avatars_cap);
    return true;
}

bool parse_joined(AvatarCatalog& c, std::string_view rest) {
    const std::size_t open = rest.find(" (usr_");
    if (open == std::string_view::npos) return false;
    const std::string_view tail = rest.substr(open + 6);
    if (tail.empty() || rest.back() != ')') return false;
    std::string name = field(rest.substr(0, open));
    std::string id = field(tail.substr(0, tail.size() - 1));
    if (name.empty() || id.empty()) return false;
    c.players[name] = "usr_" + id;
    return true;
}

bool parse_login(AvatarCatalog& c, std::string_view rest) {
    const std::size_t open = rest.find(" (usr_");
    if (open == std::string_view::npos) return false;
    std::string name = field(rest.substr(0, open));
    if (name.empty()) return false;
    c.local_player = std::move(name);
    return true;
}

}  // namespace

void parse_log_line(AvatarCatalog& c, std::string_view line) {
    // Every marker but the login one starts with "[Behaviour] ": lines without it are most lines.
    const std::size_t behaviour = line.find("[Behaviour] ");
    if (behaviour != std::string_view::npos) {
        if (auto rest = after_marker(line, switch_marker, behaviour); rest && parse_switch(c, *rest)) return;
        if (auto rest = after_marker(line, joined_marker, behaviour); rest && parse_joined(c, *rest)) return;
    }
    if (line.find('P') != std::string_view::npos) {
        if (auto rest = after_marker(line, login_marker); rest && parse_login(c, *rest)) return;
    }
    if (behaviour == std::string_view::npos) return;
    if (line.find(configuring_marker, behaviour) != std::string_view::npos) {
        c.expect_local_avatar = true;
        return;
    }
    if (c.expect_local_avatar) {
        if (auto rest = after_marker(line, loading_marker, behaviour)) {
            std::string name = field(*rest);
            if (!name.empty()) {
                c.local_player = std::move(name);
                c.expect_local_avatar = false;
            }
        }
    }
}

void record_own_avatar(AvatarCatalog& c) {
    if (!c.current_avatar_id || !c.current_avatar_name || is_blank(*c.current_avatar_name)) return;
    const auto& id = *c.current_avatar_id;
    if (std::any_of(c.own_avatars.begin(), c.own_avatars.end(), [&](const SavedAvatar& a) { return a.id == id; }))
        return;
    c.own_avatars.insert(c.own_avatars.begin(), SavedAvatar{id, *c.current_avatar_name});
    if (c.own_avatars.size() > own_avatars_cap) c.own_avatars.resize(own_avatars_cap);
}

AvatarCatalog catalog_snapshot(AvatarCatalogRecord& record) { return record.snapshot(); }

void set_current_avatar_id(AvatarCatalogRecord& record, const std::string& id) {
    auto c = record.lock();
    if (c->current_avatar_id && *c->current_avatar_id == id) return;
    c->current_avatar_id = id;
    record_own_avatar(*c);
}

namespace {

std::uint64_t file_size_or_zero(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

// Parses the whole lines of `text` (the carry first), under the record's lock; the bytes after the
// last line feed wait in the carry.
void feed_log(LogFollower& f, AvatarCatalogRecord& record, std::string_view text) {
    if (f.skip_to_line_end) {
        const std::size_t lf = text.find('\n');
        if (lf == std::string_view::npos) return;
        text.remove_prefix(lf + 1);
        f.skip_to_line_end = false;
    }
    const std::size_t last_lf = text.rfind('\n');
    if (last_lf != std::string_view::npos) {
        auto c = record.lock();
        std::size_t start = 0;
        if (!f.carry.empty()) {
            const std::size_t lf = text.find('\n');
            if (f.carry.size() + lf <= catalog_max_line_bytes) {
                f.carry.append(text.substr(0, lf));
                parse_log_line(*c, f.carry);
            }
            start = lf + 1;
        }
        while (start <= last_lf) {
            const std::size_t lf = text.find('\n', start);
            if (lf - start <= catalog_max_line_bytes) parse_log_line(*c, text.substr(start, lf - start));
            start = lf + 1;
        }
        record_own_avatar(*c);
        // A long line's memory goes back once it is parsed; a short one's is kept for the next.
        if (f.carry.capacity() > 64 * 1024) {
            std::string().swap(f.carry);
        } else {
            f.carry.clear();
        }
        text.remove_prefix(last_lf + 1);
    }
    if (f.carry.size() + text.size() > catalog_max_line_bytes) {
        std::string().swap(f.carry);  // the line is skipped and its memory given back
        f.skip_to_line_end = true;
        return;
    }
    f.carry.append(text);
}

}  // namespace

NewestLogFn vrchat_newest_log() {
    return [] { return newest_output_log(); };
}

bool catalog_pass(LogFollower& f, AvatarCatalogRecord& record, const NewestLogFn& newest_log) {
    const auto newest = newest_log();
    if (!newest) return false;

    if (!f.path || *f.path != *newest) {
        const std::uint64_t size = file_size_or_zero(*newest);
        f.offset = size > catalog_backlog_bytes ? size - catalog_backlog_bytes : 0;
        f.path = *newest;
        std::string().swap(f.carry);
        f.skip_to_line_end = f.offset > 0;  // the first line read is partial
        auto c = record.lock();
        c->log_path = decode_lossy(newest->native());
        c->log_found = true;
    }

    // What was appended since the last pass, piece by piece. A file that cannot be opened (or is no
    // regular file) gives nothing and keeps the offset.
    for (;;) {
        auto read = read_from_offset(*f.path, f.offset, catalog_read_bytes);
        if (!read) break;
        f.offset = read->seek + read->bytes.size();
        feed_log(f, record, read->bytes);
        if (read->bytes.size() < catalog_read_bytes) break;
    }
    return true;
}

Result<std::shared_ptr<AvatarCatalogRecord>> spawn_avatar_catalog(NewestLogFn newest_log, const Clock& clock) {
    auto record = std::make_shared<AvatarCatalogRecord>();
    const Status started = spawn_named_thread("avatar-catalog", [record, newest_log, &clock] {
        LogFollower follower;
        for (;;) {
            const bool found = catalog_pass(follower, *record, newest_log);
            clock.sleep_for(found ? std::chrono::milliseconds(1200) : std::chrono::milliseconds(4000));
        }
    });
    if (!started) return make_error("spawn avatar catalog");
    return record;
}

}  // namespace orvane
