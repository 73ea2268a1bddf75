#pragma once
// The Avatars page: the saved avatars as a searchable grid of tiles, adding one by its id, and the
// avatars that other players switched to in VRChat's log, each with a link to the website.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/card_column.h"
#include "shell/page_frame.h"

namespace orvane {

void avatars_page(const PageView& view, Config& config, AvatarsBuffers& buffers, PageActions& actions,
                  CardColumn& cards);

// --- decisions of the page ------------------------------------------------------------------------

// The website's host, named in the page's texts ("Open on vrchat.com").
std::string_view website_host();
// The website's pages of an avatar, a user, and a search for a player's name; each value is one
// percent-encoded path segment.
std::string avatar_page_url(std::string_view avatar_id);
std::string user_page_url(std::string_view user_id);
std::string user_search_url(std::string_view player_name);

// The search text as it is matched: trimmed and lower-cased.
std::string avatar_search_key(std::string_view search);
// True for an empty key, else when the lower-cased name, or else the lower-cased id, contains it.
bool avatar_matches_query(std::string_view key, const SavedAvatar& avatar);
// The saved avatars the search shows, in list order.
std::vector<const SavedAvatar*> shown_avatars(const std::vector<SavedAvatar>& avatars, std::string_view search);

// Columns of the tile grid for an available width: 2 to 4, 10 apart.
struct TileGrid {
    int columns = 2;
    float tile_width = 0.0f;
    bool operator==(const TileGrid&) const = default;
};
TileGrid tile_grid(float width);

// The upper-cased first character of each of the first two words; the user icon when there is no word.
std::string initials(std::string_view text);
// The tile's title: the name unless it is blank, then the id.
std::string tile_title(const SavedAvatar& avatar);

// Adds from the form: false (nothing changed) when the trimmed id is shorter than 20 bytes or lacks
// the "avtr_" prefix. A saved id takes a non-blank name in place; a new one goes to the front.
bool add_saved_avatar(std::vector<SavedAvatar>& avatars, std::string_view id, std::string_view name);

// The first n switches whose player is not `player`.
std::vector<const SeenAvatar*> take_except(const std::vector<SeenAvatar>& seen, std::string_view player,
                                           std::size_t n);

// Where a seen row's "Open" goes and what its tooltip says.
struct SeenLink {
    std::string url;
    std::string tooltip;
    // The player's user id to look up, when the log gave one.
    std::optional<std::string> look_up;
    bool operator==(const SeenLink&) const = default;
};
// `player_avatars`: the current avatars the lookups found, by user id.
SeenLink seen_link(const AvatarCatalog& catalog, const std::map<std::string, std::string>& player_avatars,
                   std::string_view player);

// The public index's site for "Search the public index", only when it is a web address.
std::optional<std::string> public_index_link(std::string_view index_url);

}  // namespace orvane
