#include "shell/page.h"

#include <cstdlib>

#include "base/text.h"

namespace orvane {

namespace {

// The host of the VRChat website, named in the Avatars page's subtitle.
constexpr std::array<PageInfo, 7> pages = {{
    {"Home", "What you're playing and what your chatbox says.", 0xE2C2, ""},
    {"Lyrics", "Live, time-synced lyrics for the song you're listening to.", 0xE75C, "lyrics"},
    {"Modules", "Switch modules on, and drag them into the order you want.", 0xE464, "modules"},
    {"Messages", "The status lines your chatbox rotates through.", 0xE16E, "messages"},
    {"Avatars", "Click an avatar to open it on vrchat.com, then wear it from there.", 0xE4D6, "avatars"},
    {"Avatar size", "Make your avatar tiny or huge, from 1 cm to 100 m.", 0xECFE, "avatar"},
    {"Settings", "Connection and appearance.", 0xE272, "settings"},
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
