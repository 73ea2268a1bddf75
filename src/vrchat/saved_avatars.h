#pragma once
// The saved avatar list of the settings: the user's own avatars from the catalog merged in, removal,
// and the short form of an avatar id.
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/config.h"
#include "vrchat/avatar_catalog.h"

namespace orvane {

// The saved list keeps at most this many avatars, the newest first.
inline constexpr std::size_t saved_avatars_cap = 120;

// The catalog's own avatars, oldest first, whose id the saved list lacks and whose name is not
// blank, as new saved entries.
std::vector<SavedAvatar> unsaved_own_avatars(const AvatarCatalog& catalog, const std::vector<SavedAvatar>& saved);

// Removes every entry with this id (byte-wise), keeping the order of the rest.
void remove_saved_avatar(std::vector<SavedAvatar>& saved, std::string_view id);

// "avtr_" and the first 8 characters after the id's "avtr_" prefix (or of the whole id without one).
std::string short_avatar_id(std::string_view id);

// Puts the catalog's own avatars at the front of the saved list, each once per run: an avatar that
// was merged, or found saved already, is not brought back after the user removes it. Then cuts the
// list to saved_avatars_cap.
class OwnAvatarMerge {
public:
    void apply(const AvatarCatalog& catalog, std::vector<SavedAvatar>& saved);

private:
    std::set<std::string> handled_;
};

}  // namespace orvane
