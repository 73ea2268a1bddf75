#include "shell/page.h"

#include <cstdlib>

#include "base/text.h"
#include "shell/icons.h"
#include "vrchat/vrc_api.h"

namespace orvane {

namespace {

// The Avatars page's subtitle names the host of the VRChat website, the one the page's links open.
static_assert(vrc_website_base == "https://vrchat.com");

// The navigation rows in order: title, the header's subtitle, the row's glyph and the ORVANE_PAGE keyword.
constexpr std::array<PageInfo, 7> pages = {{
    {"Home", "What you're playing and what your chatbox says.", icon::house, ""},
    {"Lyrics", "Live, time-synced lyrics for the song you're listening to.", icon::microphone_stage, "lyrics"},
    {"Modules", "Switch modules on, and drag them into the order you want.", icon::squares_four, "modules"},
    {"Messages", "The status lines your chatbox rotates through.", icon::chat_circle_text, "messages"},
    {"Avatars", "Click an avatar to open it on vrchat.com, then wear it from there.", icon::users, "avatars"},
    {"Avatar size", "Make your avatar tiny or huge, from 1 cm to 100 m.", icon::person_arms_spread, "avatar"},
    {"Settings", "Connection and appearance.", icon::gear_six, "settings"},
}};

}  // namespace

const PageInfo& page_info(Page page) { return pages[static_cast<std::size_t>(page)]; }

Page page_from_keyword(std::string_view value) {
    for (Page page : all_pages) {
        const PageInfo& info = page_info(page);
        if (!info.keyword.empty() && info.keyword == value) return page;
    }
    return Page::Home;
}

Page start_page_from_env() {
    const char* value = std::getenv("ORVANE_PAGE");
    if (!value) return Page::Home;
    const std::string_view text(value);
    if (decode_lossy(text) != text) return Page::Home;  // not valid Unicode
    return page_from_keyword(text);
}

}  // namespace orvane
