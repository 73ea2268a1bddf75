/*
 * Turns the catalog's own avatars into entries of the saved list and shortens ids for display.
 * OwnAvatarMerge::apply asks unsaved_own_avatars for candidates, drops ids it has handled before,
 * and inserts the remainder at the front. The functions change the vector the caller passes in;
 * the only state kept between calls is the set of handled ids.
 */
#include "vrchat/saved_avatars.h"

#include <algorithm>

#include "base/text.h"

namespace orvane {

namespace {

bool is_saved(const std::vector<SavedAvatar>& saved, const std::string& id) {
    return std::any_of(saved.begin(), saved.end(), [&](const SavedAvatar& a) { return a.id == id; });
}

bool mergeable(const SavedAvatar& own) { return !is_blank(own.name); }

}  // namespace

std::vector<SavedAvatar> unsaved_own_avatars(const AvatarCatalog& catalog, const std::vector<SavedAvatar>& saved) {
    std::vector<SavedAvatar> out;
    for (auto it = catalog.own_avatars.rbegin(); it != catalog.own_avatars.rend(); ++it) {
        if (mergeable(*it) && !is_saved(saved, it->id)) out.push_back(*it);
    }
    return out;
}

void remove_saved_avatar(std::vector<SavedAvatar>& saved, std::string_view id) {
    std::erase_if(saved, [&](const SavedAvatar& a) { return a.id == id; });
}

std::string short_avatar_id(std::string_view id) {
    constexpr std::string_view prefix = "avtr_";
    std::string_view rest = id.substr(0, prefix.size()) == prefix ? id.substr(prefix.size()) : id;
    std::size_t end = 0;
    // Counts characters, not bytes: next_char moves end past one character, so none is cut in
    // half. "avtr_12345678-90ab" gives "avtr_12345678", and "abc" gives "avtr_abc".
    for (int i = 0; i < 8 && end < rest.size(); ++i) next_char(rest, end);
    return std::string(prefix) + std::string(rest.substr(0, end));
}

void OwnAvatarMerge::apply(const AvatarCatalog& catalog, std::vector<SavedAvatar>& saved) {
    std::vector<SavedAvatar> fresh = unsaved_own_avatars(catalog, saved);
    std::erase_if(fresh, [&](const SavedAvatar& a) { return handled_.count(a.id) != 0; });
    // Fresh runs oldest first, so inserting each at the front leaves the newest on top.
    for (const SavedAvatar& a : fresh) saved.insert(saved.begin(), a);
    for (const SavedAvatar& own : catalog.own_avatars) {
        if (mergeable(own)) handled_.insert(own.id);
    }
    if (saved.size() > saved_avatars_cap) saved.resize(saved_avatars_cap);
}

}  // namespace orvane
