#pragma once
// The window's pages, in the order of the navigation rows, and the start page from ORVANE_PAGE.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

enum class Page : std::uint8_t { Home, Lyrics, Modules, Messages, Avatars, AvatarSize, Settings };

inline constexpr std::array<Page, 7> all_pages = {Page::Home,    Page::Lyrics,     Page::Modules, Page::Messages,
                                                  Page::Avatars, Page::AvatarSize, Page::Settings};

struct PageInfo {
    std::string_view title;
    std::string_view subtitle;
    char32_t glyph;             // regular icon set
    std::string_view keyword;   // ORVANE_PAGE value; empty for Home, the default
};

const PageInfo& page_info(Page page);

// The page a whole ORVANE_PAGE value names (exact, case-sensitive); Home for anything else.
Page page_from_keyword(std::string_view value);
// The start page from the environment; Home when unset or not valid UTF-8.
Page start_page_from_env();

}  // namespace orvane
