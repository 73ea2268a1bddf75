// The Avatars page: the search, the tile grid, initials, adding by id, the seen rows and their links,
// and what clicks on the cards ask for.
#include "pages/avatars_page.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/osc.h"
#include "engine/settings_file.h"
#include "shell/icons.h"
#include "shell/painters.h"
#include "support/gui/app_fixture.h"
#include "support/gui/gui_harness.h"
#include "support/gui/page_scene.h"
#include "support/osc_peer.h"
#include "shell/page_actions.h"
#include "vrchat/vrc_fake.h"
#include "vrchat/avatar_catalog.h"

namespace orvane {
namespace {

using test::GuiHarness;
using test::PageScene;

const std::string site = "https://vrchat.com";

// --- decisions ---------------------------------------------------------------------------------------

TEST(AvatarsDecisions, SearchTrimsLowerCasesAndTriesTheNameThenTheId) {
    // Each entry can be found in one way only: the first by name, the second by "cat" in its id,
    // the third only with lower-casing beyond ASCII, the last only by id since it has no name.
    const std::vector<SavedAvatar> saved = {{"avtr_0001-aaaa-bbbb-cccc-dddd", "Black Cat"},
                                            {"avtr_cat0-1111-2222-3333-4444", "Fox"},
                                            {"avtr_0002-aaaa-bbbb-cccc-dddd", "\u00c9TOILE"},
                                            {"avtr_0003-aaaa-bbbb-cccc-dddd", ""}};
    struct Case {
        std::string search;
        std::vector<std::string> names;
    };
    // The search is trimmed, with the ideographic space counted as blank, so a search of blanks
    // shows the whole list. Blanks inside it are kept, which is why two spaces don't match one.
    // Results stay in the saved order.
    const Case cases[] = {
        {"  CAT ", {"Black Cat", "Fox"}},  // in the name, or else in the id
        {"\u3000 ", {"Black Cat", "Fox", "\u00c9TOILE", ""}},
        {"", {"Black Cat", "Fox", "\u00c9TOILE", ""}},
        {"\u00e9toi", {"\u00c9TOILE"}},  // full Unicode lower case on both sides
        {"0003", {""}},
        {"dog", {}},
        {"black  cat", {}},  // plain substring search
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const SavedAvatar* a : shown_avatars(saved, c.search)) names.push_back(a->name);
        EXPECT_EQ(names, c.names) << c.search;
    }
    // An empty query matches even an entry with neither name nor id.
    EXPECT_TRUE(avatar_matches_query("", SavedAvatar{}));
}

TEST(AvatarsDecisions, GridColumnsFollowTheWidth) {
    struct Case {
        float width;
        TileGrid grid;
    };
    // Columns are 10 apart and another one is added as soon as every tile can be 180 wide: three
    // need 3 * 180 + 20 = 560, four need 4 * 180 + 30 = 750. There are at least two, even if that
    // makes them narrower, as (300 - 10) / 2 = 145, and at most four, so at 2000 each grows to
    // (2000 - 30) / 4 = 492.5.
    const Case cases[] = {{300, {2, 145}}, {370, {2, 180}}, {559, {2, 274.5f}},
                          {560, {3, 180}}, {750, {4, 180}}, {2000, {4, 492.5f}}};
    for (const Case& c : cases) EXPECT_EQ(tile_grid(c.width), c.grid) << c.width;
}

TEST(AvatarsDecisions, InitialsAndTitles) {
    struct Case {
        std::string name, initials;
    };
    const Case cases[] = {
        {"john ronald doe", "JR"},
        {"\u00dfeta", "SS"},
        {"  \u3000cat\u00a0\u00e9clair  ", "C\u00c9"},
        {"\U0001F98A fox", "\U0001F98AF"},
        {"solo", "S"},
        {" \u3000 ", glyph_text(icon::user)},
        {"", glyph_text(icon::user)},
    };
    for (const Case& c : cases) EXPECT_EQ(initials(c.name), c.initials) << c.name;
    // A blank name falls back to the id. A name with any text is shown as it stands, outer spaces
    // included, unlike the initials, which skip them.
    EXPECT_EQ(tile_title({"avtr_x", " \u3000"}), "avtr_x");
    EXPECT_EQ(tile_title({"avtr_x", " Fox "}), " Fox ");
}

TEST(AvatarsDecisions, AddingByIdFollowsTheFormRules) {
    // The shortest id the form accepts; the first case below is one byte shorter and refused. It
    // is also in the starting list, so the last two cases meet a saved id.
    const std::string id20 = "avtr_123456789012345";  // 20 bytes
    const std::vector<SavedAvatar> start = {{"avtr_aaaaaaaa-0000-0000", "A"}, {id20, "Old"}};
    struct Case {
        const char* what;
        std::string id, name;
        bool accepted;
        std::vector<SavedAvatar> after;
    };
    // The id is trimmed before it is checked, and its prefix is case-sensitive. A new avatar goes
    // to the front, while a saved one keeps its place and takes the new name. A blank name never
    // wipes a saved one, yet that still counts as accepted.
    const Case cases[] = {
        {"19 bytes", "avtr_12345678901234", "X", false, start},
        {"upper-case prefix", "AVTR_123456789012345", "X", false, start},
        {"no prefix", "usr_1234567890123456789", "X", false, start},
        {"blank", "   ", "", false, start},
        {"new, trimmed, in front", "  avtr_ffffffff-1111-2 \u3000", "  Fox ", true,
         {{"avtr_ffffffff-1111-2", "Fox"}, start[0], start[1]}},
        {"new without a name", "avtr_ffffffff-2222-3", "", true, {{"avtr_ffffffff-2222-3", ""}, start[0], start[1]}},
        {"saved: renamed in place", " " + id20, "New", true, {start[0], {id20, "New"}}},
        {"saved, blank name: unchanged", id20, " ", true, start},
    };
    for (const Case& c : cases) {
        // add_saved_avatar edits the list in place, so each case works on its own copy. A refused
        // id must leave that copy equal to the start.
        std::vector<SavedAvatar> list = start;
        EXPECT_EQ(add_saved_avatar(list, c.id, c.name), c.accepted) << c.what;
        EXPECT_EQ(list, c.after) << c.what;
    }
}

TEST(AvatarsDecisions, SeenRowsLeaveOutTheLocalPlayerAndKeepThirty) {
    std::vector<SeenAvatar> seen;
    // Every third entry belongs to "Me": 15 of 45, which leaves exactly 30.
    for (int i = 0; i < 45; ++i) seen.push_back({i % 3 == 0 ? "Me" : "P" + std::to_string(i), "A" + std::to_string(i)});
    const auto rows = take_except(seen, "Me", 30);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows.front()->avatar, "A1");
    // Shows that the limit applies after the filter. Taking the first 30 entries and then dropping
    // "Me" would leave 20 rows and end before A44.
    EXPECT_EQ(rows.back()->avatar, "A44");
    for (const SeenAvatar* r : rows) EXPECT_NE(r->player, "Me");
    // The rows are pointers, so with a temporary list only their number is looked at.
    EXPECT_TRUE(take_except({{"Me", "A"}, {"Me", "B"}}, "Me", 30).empty());
    EXPECT_EQ(take_except({{"", "A"}, {"X", "B"}}, "", 30).size(), 1u);  // no local player known
}

TEST(AvatarsDecisions, SeenLinksGoToTheAvatarThePlayerOrASearch) {
    AvatarCatalog catalog;
    // "Odd" has an id full of characters that would change the meaning of an address: slash,
    // question mark and hash.
    catalog.players = {{"Red Fox", "usr_1"}, {"Owl", "usr_2"}, {"Odd", "usr_../x?y#z"}};
    // Keyed by user id, not by player name. Only "Red Fox" has an avatar here, so "Owl" shows the
    // next best link.
    const std::map<std::string, std::string> found = {{"usr_1", "avtr_abc-123"}};
    struct Case {
        std::string player;
        SeenLink link;
    };
    // The best link available wins: the avatar if it is known, else the player's page if the log
    // gave an id, else a search for the name. Player names must match exactly, so "red fox" ends
    // up as a search. The last value is the user id the link was made from, and is empty for a
    // search.
    const Case cases[] = {
        {"Red Fox", {site + "/home/avatar/avtr_abc-123", "Open this avatar on vrchat.com", "usr_1"}},
        {"Owl", {site + "/home/user/usr_2", "Open this player on vrchat.com", "usr_2"}},
        {"Odd", {site + "/home/user/usr_..%2Fx%3Fy%23z", "Open this player on vrchat.com", "usr_../x?y#z"}},
        {"red fox", {site + "/home/search/users/red%20fox", "Search this player on vrchat.com", std::nullopt}},
        {"caf\u00e9", {site + "/home/search/users/caf%C3%A9", "Search this player on vrchat.com", std::nullopt}},
        {"a-b.c_d~e", {site + "/home/search/users/a-b.c_d~e", "Search this player on vrchat.com", std::nullopt}},
        {"..", {site + "/home/search/users/%2E%2E", "Search this player on vrchat.com", std::nullopt}},
    };
    for (const Case& c : cases) EXPECT_EQ(seen_link(catalog, found, c.player), c.link) << c.player;
}

TEST(AvatarsDecisions, IdsBecomeOnePathSegmentOfTheAddress) {
    struct Case {
        std::string id, url;
    };
    // The id may hold anything, so all but letters, digits and - . _ ~ is percent-encoded, which
    // keeps slashes from adding path segments. Dots inside a longer id stay as they are, but an id
    // that is just ".." is encoded too, as a path would read it as one level up.
    const Case cases[] = {
        {"avtr_0a1b2c3d-4e5f-6789-abcd-ef0123456789", site + "/home/avatar/avtr_0a1b2c3d-4e5f-6789-abcd-ef0123456789"},
        {"avtr_a b", site + "/home/avatar/avtr_a%20b"},
        {"avtr_x?y=1#top", site + "/home/avatar/avtr_x%3Fy%3D1%23top"},
        {"avtr_/../../home/user", site + "/home/avatar/avtr_%2F..%2F..%2Fhome%2Fuser"},
        {"..", site + "/home/avatar/%2E%2E"},
    };
    for (const Case& c : cases) EXPECT_EQ(avatar_page_url(c.id), c.url) << c.id;
    EXPECT_EQ(user_page_url("usr_12ab-34"), site + "/home/user/usr_12ab-34");
}

TEST(AvatarsDecisions, OnlyAWebAddressGetsTheIndexButton) {
    struct Case {
        std::string index_url;
        std::optional<std::string> link;
    };
    // The link keeps the scheme, host and port and drops the path. Only http and https with a host
    // qualify. Blanks around the setting are trimmed first, and everything else, an empty setting
    // included, gives no link and so no button.
    const Case cases[] = {
        {"https://avatars.example.org/api/avatars", "https://avatars.example.org"},
        {" http://127.0.0.1:8080/api/avatars/ ", "http://127.0.0.1:8080"},
        {"https://idx.example.org/", "https://idx.example.org"},
        {"", std::nullopt},
        {"https://", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"/home/me/index.html", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"ftp://idx.example.org/api/avatars", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(public_index_link(c.index_url), c.link) << c.index_url;
}

// --- the cards, without a GPU ------------------------------------------------------------------------

// The Avatars page's cards with every record of their view owned by the scene.
struct Scene : PageScene {
    // The display size is fixed when the scene is made, so a test for another width needs a new
    // Scene. The default is wide enough for four columns, which several tests below count on.
    explicit Scene(ImVec2 display = ImVec2(1340, 880)) : PageScene(display) {
        page = Page::Avatars;
        page_since = -100.0;
        cards = [this](const PageView& view, CardColumn& column) {
            // A click takes several frames, and what is left to check is what the final one asked
            // for. Requests made in every frame, such as the lookups, don't pile up either.
            actions = PageActions{};  // of the last frame
            avatars_page(view, config, buffers, actions, column);
        };
    }
    // Holds the search and the two fields of the add form between frames. Tests may write to it
    // directly instead of typing.
    AvatarsBuffers buffers;

    // A tile's top-left corner, from its title.
    ImVec2 tile(const std::string& title) const {
        // The title is drawn 11 right of and 116 below the corner. Its size is part of the search,
        // so that the same words drawn elsewhere in another size aren't taken for it.
        const DrawnText* t = text(title, 13.5f);
        EXPECT_NE(t, nullptr) << title;
        return t ? t->pos - ImVec2(11, 116) : ImVec2(-1, -1);
    }
};

class AvatarsCards : public ::testing::Test {
protected:
    Scene scene;
    // Bound to a member of scene, so it has to be declared after it.
    GuiHarness& gui = scene.gui;
};

TEST_F(AvatarsCards, ClicksOnATileAskForWhatWasClicked) {
    scene.config.avatars = {{"avtr_aaaaaaaa-1111", "Fox"}, {"avtr_bbbbbbbb-2222", ""}, {"avtr_cccccccc-3333", "Owl"}};
    scene.frame();
    const std::string blank_id = "avtr_bbbbbbbb-2222";
    // The distance between two neighbouring tiles, less the gap of 10. The tile without a name is
    // found by its id, which it shows as its title.
    const float width = scene.tile(blank_id).x - scene.tile("Fox").x - 10;
    struct Case {
        const char* what;
        std::string title;
        // The buttons are placed from the right edge, so measuring from there holds for any tile
        // width. Heights are written from the bottom of the 212 high tile: 30 up is the bar, 66 up
        // the row of buttons.
        ImVec2 offset;  // from the tile's top-left corner; negative x counts from its right edge
        std::optional<std::string> open, remove;
        std::optional<WearRequest> wear;
    };
    // Every click has exactly one result, and the empty fields check that the others didn't
    // happen: a button must not open the page of the tile beneath it. The gap between the buttons
    // at -36 belongs to the tile again.
    const Case cases[] = {
        {"banner", "Fox", {40, 50}, site + "/home/avatar/avtr_aaaaaaaa-1111", {}, {}},
        {"title", "Owl", {20, 125}, site + "/home/avatar/avtr_cccccccc-3333", {}, {}},
        {"open bar", "Fox", {30, 212 - 30}, site + "/home/avatar/avtr_aaaaaaaa-1111", {}, {}},
        {"wear", "Fox", {-22, 212 - 66}, {}, {}, WearRequest{"avtr_aaaaaaaa-1111", "Fox"}},
        {"wear, blank name", blank_id, {-22, 212 - 66}, {}, {}, WearRequest{blank_id, ""}},
        {"remove", "Owl", {-50, 212 - 66}, {}, "avtr_cccccccc-3333", {}},
        {"between the buttons", "Owl", {-36, 212 - 66}, site + "/home/avatar/avtr_cccccccc-3333", {}, {}},
    };
    for (const Case& c : cases) {
        const ImVec2 corner = scene.tile(c.title);
        const ImVec2 at(c.offset.x < 0 ? corner.x + width + c.offset.x : corner.x + c.offset.x, corner.y + c.offset.y);
        scene.click(at);
        EXPECT_EQ(scene.actions.open_url, c.open) << c.what;
        EXPECT_EQ(scene.actions.remove_avatar, c.remove) << c.what;
        // Presence is compared first; the fields are read only when both sides have a request, so
        // a failure here never dereferences an empty optional.
        EXPECT_EQ(scene.actions.wear.has_value(), c.wear.has_value()) << c.what;
        if (c.wear && scene.actions.wear) {
            EXPECT_EQ(scene.actions.wear->id, c.wear->id) << c.what;
            EXPECT_EQ(scene.actions.wear->name, c.wear->name) << c.what;
        }
        // Takes the pointer away and draws once, so that the hover of this case doesn't affect the
        // next.
        gui.move_mouse(ImVec2(-100, -100));
        scene.frame();
    }
    EXPECT_EQ(scene.config.avatars.size(), 3u);  // removal is the frame update's, after the cards
}

TEST_F(AvatarsCards, TileShowsItsPartsAndTheWornOne) {
    scene.config.avatars = {{"avtr_aaaaaaaa-1111-2222", "\u00dfeta fox"}, {"avtr_bbbbbbbb-2222", " "}};
    scene.catalog.current_avatar_id = "avtr_bbbbbbbb-2222";
    scene.frame();
    ASSERT_NE(scene.text("SSF", 38), nullptr);
    EXPECT_NE(scene.text(glyph_text(icon::user), 38), nullptr);  // blank name: the user icon
    // The small line under the title shows only the start of the id, up to its first dash here.
    EXPECT_NE(scene.text("avtr_aaaaaaaa", 10.5f), nullptr);
    EXPECT_NE(scene.text("avtr_bbbbbbbb-2222", 13.5f), nullptr);  // blank name: the id as title
    const DrawnText* wearing = scene.text("Wearing");
    ASSERT_NE(wearing, nullptr);
    // On the worn tile: the badge 11 in, its words after the live dot.
    EXPECT_EQ(wearing->pos.x - scene.tile("avtr_bbbbbbbb-2222").x, 11 + 11 + 14);
    EXPECT_NE(scene.text("2 saved \u00b7 click one, or its button, to open it on vrchat.com", 12.5f), nullptr);
    EXPECT_NE(scene.text("Open on vrchat.com"), nullptr);  // the bar's words

    // No worn id: no tile is marked.
    scene.catalog.current_avatar_id.reset();
    // The mark follows the catalog in the next frame, so nothing about the worn tile is remembered
    // between frames.
    scene.frame();
    EXPECT_EQ(scene.text("Wearing"), nullptr);
}

TEST_F(AvatarsCards, HoveringShowsTheOverlayTooltipsAndTheHand) {
    scene.config.avatars = {{"avtr_aaaaaaaa-1111", "Fox"}, {"avtr_bbbbbbbb-2222", "Owl"}};
    scene.frame();
    const ImVec2 corner = scene.tile("Fox");
    const float width = scene.tile("Owl").x - corner.x - 10;
    struct Case {
        const char* what;
        ImVec2 at;
        std::string tooltip;
        bool hand;
    };
    const Case cases[] = {
        {"banner", corner + ImVec2(40, 50), "", true},  // the badge says it; no tooltip to cover it
        {"bar", corner + ImVec2(30, 212 - 30), "Open on vrchat.com", true},
        {"wear", corner + ImVec2(width - 22, 212 - 66), "Wear it now, without the website", false},
        {"remove", corner + ImVec2(width - 50, 212 - 66), "Remove from this list", false},
    };
    for (const Case& c : cases) {
        gui.move_mouse(c.at);
        // The pointer rests for thirty frames, which gives the tooltip and the overlay time to
        // appear before they are looked for.
        for (int i = 0; i < 30; ++i) scene.frame();
        if (c.tooltip.empty()) {
            // The same words occur as tooltip, badge and bar label. The tooltip alone has size 13,
            // so the size tells them apart here and in the count below.
            EXPECT_EQ(scene.text("Open on vrchat.com", 13), nullptr) << c.what;
        } else {
            EXPECT_NE(scene.text(c.tooltip, 13), nullptr) << c.what;
        }
        // The hand marks what opens the website; the two small buttons act within the program and
        // keep the usual pointer.
        EXPECT_EQ(ImGui::GetMouseCursor() == ImGuiMouseCursor_Hand, c.hand) << c.what;
        // The overlay badge on the banner stays while the pointer is anywhere on the tile.
        int badges = 0;
        for (const DrawnText& t : gui.texts()) badges += t.text == "Open on vrchat.com" && t.size != 13;
        EXPECT_EQ(badges, 3) << c.what;  // the overlay's badge and the two bars' words
    }
    gui.move_mouse(ImVec2(-100, -100));
    // Leaving takes time as well, so the frames run again before the overlay is expected to be
    // gone.
    for (int i = 0; i < 30; ++i) scene.frame();
    int badges = 0;
    for (const DrawnText& t : gui.texts()) badges += t.text == "Open on vrchat.com";
    EXPECT_EQ(badges, 2);  // only the two bars
}

// The hover badge sits under the initials inside the banner, whole, on the narrowest tile the grid
// makes (two columns in a narrow page) and on the widest (four in a wide one).
TEST(AvatarsTileBadge, ReadableBesideTheInitialsAtEveryTileWidth) {
    struct Case {
        float display, tile_low, tile_high;
    };
    // 145 is the narrowest tile the grid's own table names; the window never makes one narrower.
    const Case cases[] = {{352, 145, 145}, {2200, 480, 560}};
    for (const auto& [display, tile_low, tile_high] : cases) {
        Scene scene(ImVec2(display, 900));
        scene.config.avatars = {{"avtr_aaaaaaaa-1111", "Wide Word"}, {"avtr_bbbbbbbb-2222", "Owl"}};
        scene.frame();
        const ImVec2 corner = scene.tile("Wide Word");
        const float width = scene.tile("Owl").x - corner.x - 10;
        // Checks the premise before the layout: the narrow display has to give tiles of exactly
        // 145, the wide one something between 480 and 560. If the page's margins change, this
        // fails first and the display widths above need adjusting.
        ASSERT_GE(width, tile_low) << display;
        ASSERT_LE(width, tile_high) << display;
        // A point in the banner, away from the buttons, since the badge shows only while the
        // pointer is on the tile.
        scene.gui.move_mouse(corner + ImVec2(width / 2, 50));
        for (int i = 0; i < 30; ++i) scene.frame();
        const DrawnText* initials = scene.text("WW", 38);
        const DrawnText* words = scene.text("Open on vrchat.com", 11.5f);
        ASSERT_NE(initials, nullptr) << display;
        ASSERT_NE(words, nullptr) << display;
        const ImRect letters = GuiHarness::box_of(*initials);
        // The badge: its words 11 in from either side, 24 high around their middle.
        const ImRect text = GuiHarness::box_of(*words);
        // Rebuilt from its words because only texts can be looked up. If the padding or the height
        // of the badge changes, these numbers must follow.
        const ImRect badge(text.Min.x - 11, text.GetCenter().y - 12, text.Max.x + 11, text.GetCenter().y + 12);
        EXPECT_FALSE(badge.Overlaps(letters)) << display << ": badge " << badge.Min.y << ".." << badge.Max.y
                                              << ", initials " << letters.Min.y << ".." << letters.Max.y;
        // The area above the title, 1 inside the tile's edges at the top and the sides, and down
        // to 106.
        const ImRect banner(corner.x + 1, corner.y + 1, corner.x + width - 1, corner.y + 106);
        // The whole badge must fit, which is hardest on the 145 wide tile, where the banner is
        // only 143 wide.
        EXPECT_TRUE(banner.Contains(badge)) << display << ": tile " << width << " wide, badge " << badge.GetWidth();
        EXPECT_NEAR(badge.GetCenter().x, banner.GetCenter().x, 0.5f) << display;
    }
}

TEST_F(AvatarsCards, GridRowsAndEmptyStates) {
    for (int i = 0; i < 5; ++i) {
        scene.config.avatars.push_back({"avtr_0000000" + std::to_string(i) + "-x", "T" + std::to_string(i)});
    }
    scene.frame();
    // Four columns in the wide harness window; the fifth tile starts the second row.
    const ImVec2 a = scene.tile("T0"), b = scene.tile("T1"), d = scene.tile("T3"), e = scene.tile("T4");
    EXPECT_EQ(d.y, a.y);
    // Three equal steps lead from the first tile to the fourth. The small tolerance allows for
    // rounding in the sums.
    EXPECT_NEAR(d.x - a.x, 3 * (b.x - a.x), 0.01);
    EXPECT_EQ(e.x, a.x);
    // One row down is the tile's height plus the same gap of 10 that separates columns.
    EXPECT_EQ(e.y - a.y, 212 + 10);

    scene.buffers.search = " t4 ";
    scene.frame();
    EXPECT_NE(scene.text("T4", 13.5f), nullptr);
    EXPECT_EQ(scene.text("T0", 13.5f), nullptr);

    // There are saved avatars but none matches, which has a different text from an empty list.
    scene.buffers.search = "zebra";
    scene.frame();
    EXPECT_NE(scene.text("No avatar matches your search.", 13), nullptr);

    scene.config.avatars.clear();
    // The search is emptied too, so that the empty list alone decides which text appears.
    scene.buffers.search.clear();
    scene.frame();
    EXPECT_NE(scene.text("No avatars yet. Wear one in VRChat, or add an avatar ID below.", 13), nullptr);
    EXPECT_NE(scene.text("Wear an avatar in VRChat with OSC on and it shows up here.", 12.5f), nullptr);
}

TEST_F(AvatarsCards, SearchFieldFiltersAsYouType) {
    scene.config.avatars = {{"avtr_aaaaaaaa-1111", "Black Cat"}, {"avtr_cat00000-2222", "Fox"}, {"avtr_b-3", "Owl"}};
    scene.frame();
    // The field sits at the right end of the header row.
    const DrawnText* heading = scene.text("Your avatars", 15);
    ASSERT_NE(heading, nullptr);
    // The field has no text to look up, so the point is worked out: from the display width of 1340
    // inwards past the margins, then 60 into the field, level with the heading. It depends on the
    // default size of Scene.
    scene.click(ImVec2(1340 - 8 - 18 - 60, heading->pos.y + 12));
    gui.type("  CAT ");
    // One frame takes in the typed characters and another draws the tiles with them.
    scene.frame();
    scene.frame();
    // The buffer keeps the text exactly as typed. Trimming and lower-casing happen only for the
    // comparison, so the field never changes under the user's hands.
    EXPECT_EQ(scene.buffers.search, "  CAT ");
    EXPECT_NE(scene.text("Black Cat", 13.5f), nullptr);
    EXPECT_NE(scene.text("Fox", 13.5f), nullptr);
    EXPECT_EQ(scene.text("Owl", 13.5f), nullptr);
}

TEST_F(AvatarsCards, AddButtonAddsOrRefuses) {
    scene.config.avatars = {{"avtr_aaaaaaaa-1111-2", "Fox"}};
    const std::string add_label = glyph_text(icon::plus) + "  Add";
    struct Case {
        std::string id, name;
        std::string toast;
        // True when the id is refused: the fields then keep their text so it can be corrected.
        // After an accepted id both are emptied.
        bool kept;
        std::vector<SavedAvatar> after;
    };
    // The rows build on each other, as the list isn't reset between them, so their order matters.
    // The first id has 18 bytes and is refused. The second is trimmed and goes to the front. The
    // third is already saved, so "Fox" becomes "Vixen" in its place, and the toast is the same as
    // for a new one.
    const Case cases[] = {
        {"avtr_1234567890123", "Short", "That is not an avatar ID", true, {{"avtr_aaaaaaaa-1111-2", "Fox"}}},
        {" avtr_123456789012345 ", "Cat", "Avatar added", false,
         {{"avtr_123456789012345", "Cat"}, {"avtr_aaaaaaaa-1111-2", "Fox"}}},
        {"avtr_aaaaaaaa-1111-2", "Vixen", "Avatar added", false,
         {{"avtr_123456789012345", "Cat"}, {"avtr_aaaaaaaa-1111-2", "Vixen"}}},
    };
    for (const Case& c : cases) {
        scene.buffers.add_id = c.id;
        scene.buffers.add_name = c.name;
        scene.frame();
        const DrawnText* add = scene.text(add_label);
        ASSERT_NE(add, nullptr);
        scene.click(add->pos + ImVec2(10, 8));
        ASSERT_EQ(scene.actions.toasts.size(), 1u) << c.id;
        EXPECT_EQ(scene.actions.toasts[0].text, c.toast);
        // Amber goes with a refusal, green with success, so the colour has to agree with the text.
        EXPECT_EQ(scene.actions.toasts[0].colour, c.kept ? scene.theme.amber : scene.theme.green);
        EXPECT_EQ(scene.buffers.add_id, c.kept ? c.id : "");
        EXPECT_EQ(scene.buffers.add_name, c.kept ? c.name : "");
        EXPECT_EQ(scene.config.avatars, c.after) << c.id;
        gui.move_mouse(ImVec2(-100, -100));
    }
}

TEST_F(AvatarsCards, SeenRowsOpenTheirLinksAndAskForLookups) {
    scene.catalog.log_path = "/tmp/VRChat/output_log_1.txt";
    scene.catalog.local_player = "Me";
    // Together with the lists below, the three visible rows cover the three kinds of link: Kit has
    // an id and a known avatar, Ann only an id, and Red Fox neither.
    scene.catalog.players = {{"Kit", "usr_kit"}, {"Ann", "usr_ann"}};
    scene.catalog.seen = {{"Kit", "Neon Fox"}, {"Me", "Mine"}, {"Ann", "Robot"}, {"Red Fox", "Cat"}};
    scene.player_avatars = {{"usr_kit", "avtr_kit-0001"}};
    scene.config.index_url = "https://idx.example.org/api/avatars";
    scene.frame();
    EXPECT_NE(scene.text("Read from /tmp/VRChat/output_log_1.txt"), nullptr);
    // The local player's own avatar gets no row.
    EXPECT_EQ(scene.text("Mine"), nullptr);
    EXPECT_NE(scene.text("\u00b7 Red Fox", 12), nullptr);
    EXPECT_NE(scene.text("NF", 9.5f), nullptr);
    // Players with an id are asked for in row order. Kit is among them although an avatar is known
    // already, as the page leaves it to others to decide whether a new request is needed. Red Fox
    // has no id to ask with, and the local player isn't shown.
    EXPECT_EQ(scene.actions.look_up_avatars, (std::vector<std::string>{"usr_kit", "usr_ann"}));

    const std::string open_label = glyph_text(icon::arrow_square_out) + "  Open";
    std::vector<const DrawnText*> buttons;
    for (const DrawnText& t : gui.texts()) {
        if (t.text == open_label && t.size == 13.5f) buttons.push_back(&t);
    }
    // One button per visible row. Their drawing order is the row order, which the cases below rely
    // on.
    ASSERT_EQ(buttons.size(), 3u);
    struct Case {
        std::string url, tooltip;
    };
    const Case cases[] = {
        {site + "/home/avatar/avtr_kit-0001", "Open this avatar on vrchat.com"},
        {site + "/home/user/usr_ann", "Open this player on vrchat.com"},
        {site + "/home/search/users/Red%20Fox", "Search this player on vrchat.com"},
    };
    // The positions are copied before another frame runs, because the pointers refer to the texts
    // of the frame just drawn.
    std::vector<ImVec2> at;
    for (const DrawnText* b : buttons) at.push_back(b->pos + ImVec2(10, 8));
    for (std::size_t i = 0; i < 3; ++i) {
        gui.move_mouse(at[i]);
        for (int k = 0; k < 30; ++k) scene.frame();
        // The tooltip says beforehand which kind of page the click opens, so it must change
        // together with the address.
        EXPECT_NE(scene.text(cases[i].tooltip, 13), nullptr) << cases[i].url;
        scene.click(at[i]);
        EXPECT_EQ(scene.actions.open_url, cases[i].url);
    }

    const DrawnText* index = scene.text(glyph_text(icon::magnifying_glass) + "  Search the public index");
    ASSERT_NE(index, nullptr);
    scene.click(index->pos + ImVec2(10, 8));
    EXPECT_EQ(scene.actions.open_url, "https://idx.example.org");
}

TEST_F(AvatarsCards, SeenCardEmptyStatesAndTheIndexButton) {
    struct Case {
        const char* what;
        std::vector<SeenAvatar> seen;
        std::string index_url;
        bool nothing_yet, help, index;
    };
    // The local player's entry doesn't count as a row, so the second case still says there is
    // nothing yet. The button needs a web address; a file address or a path gives none. In these
    // cases the help text appears exactly when the button doesn't.
    const Case cases[] = {
        {"no log", {}, "https://idx.example.org/api/avatars", true, false, true},
        {"only the local player", {{"Me", "Mine"}}, "", true, true, false},
        {"a file index", {{"Kit", "Fox"}}, "file:///home/me/index", false, true, false},
        {"a path index", {{"Kit", "Fox"}}, "/home/me/index", false, true, false},
    };
    for (const Case& c : cases) {
        scene.catalog.local_player = "Me";
        scene.catalog.seen = c.seen;
        scene.config.index_url = c.index_url;
        scene.frame();
        // Holds in every case, as no log path is ever set here. Rows can be shown regardless.
        EXPECT_NE(scene.text("VRChat's log was not found"), nullptr) << c.what;
        EXPECT_EQ(scene.text("Nothing yet. Join a world with OSC on.", 13) != nullptr, c.nothing_yet) << c.what;
        bool help = false;
        // Only the start of the help text is compared; what follows it is free to change.
        for (const DrawnText& t : gui.texts()) help |= t.text.starts_with("These avatars cannot be worn from here.");
        EXPECT_EQ(help, c.help) << c.what;
        EXPECT_EQ(scene.text(glyph_text(icon::magnifying_glass) + "  Search the public index") != nullptr, c.index)
            << c.what;
    }
}

TEST_F(AvatarsCards, FortySwitchesShowTheNewestThirty) {
    std::vector<std::string> newest;
    for (int i = 0; i < 40; ++i) {
        const std::string player = "P" + std::to_string(i);
        // The first entry is the newest, so P0 to P29 are expected and the last ten are cut off.
        // Every player gets an id, so each row shown has a lookup to ask for.
        scene.catalog.seen.push_back({player, "Avatar " + std::to_string(i)});
        scene.catalog.players[player] = "usr_" + std::to_string(i);
        if (i < 30) newest.push_back("usr_" + std::to_string(i));
    }
    scene.frame();
    EXPECT_NE(scene.text("Avatar 0", 13), nullptr);
    EXPECT_EQ(scene.actions.look_up_avatars, newest);  // one row each, rows scrolled away included
}

// The lookups the seen rows ask for are started after the cards; the next frame's links use them.
TEST(AvatarsLookups, AskedAfterTheCardsAndUsedByTheNextLinks) {
    // Checks the whole loop: the request a row leaves in its actions, the call to the service, and
    // the address the next link is built from.
    ManualClock clock;
    test::FakeApi fake;
    auto api = std::make_shared<VrcApi>(fake.transport(), clock);
    // Answers are used in the order they are queued. This one serves the sign-in made by create(),
    // so it has to be there before that call.
    fake.answers.push_back(ApiOutcome::success(nlohmann::json{{"displayName", "Me"}}));
    auto session = VrcSession::create(std::string("auth=tok"), api, fake.inline_spawner());
    // Queued for the lookup. The work runs inline, so the result is in the session once
    // carry_out_page_actions returns, and the test needs no waiting.
    fake.answers.push_back(ApiOutcome::success(nlohmann::json{{"currentAvatar", "avtr_kit-0001"}}));

    Shared shared;
    WindowOsc osc;
    std::vector<Toast> toasts;
    const Theme theme = make_theme(accent_color(Accent::Blue));
    Page page = Page::Avatars;
    PageActions actions;
    actions.look_up_avatars = {"usr_kit"};
    carry_out_page_actions(actions, PageEffects{.shared = shared, .osc = osc, .toasts = toasts, .theme = theme,
                                                .page = page, .session = session.get()});
    EXPECT_EQ(fake.requests.back().path, "/users/usr_kit");

    AvatarCatalog catalog;
    catalog.players = {{"Kit", "usr_kit"}};
    std::map<std::string, std::string> found;
    // Copies the session's results into the plain map that seen_link takes. Without an entry for
    // usr_kit, the link would go to the player's page instead.
    for (const auto& [user, avatar] : session->resolved_avatars()) found[user] = avatar;
    EXPECT_EQ(seen_link(catalog, found, "Kit").url, site + "/home/avatar/avtr_kit-0001");
}

// --- through the application ---------------------------------------------------------------------------

class AvatarsApp : public test::AppFixture {};

// Checks what the card tests leave out, because there the cards only ask: that the application
// sends the message, shows the toast, and both shortens and saves the list.
TEST_F(AvatarsApp, WearSendsTheAvatarAndRemoveSavesTheShorterList) {
    auto peer = UdpSocket::bind("127.0.0.1:0");
    ASSERT_TRUE(peer);
    start("avatars");
    {
        // The braces end the lock before run(), since the application needs the same state while
        // it draws its frames.
        auto shared = app->shared()->lock();
        shared->config.ip = "127.0.0.1";
        shared->config.port = peer->local_port();
        shared->config.avatars = {{"avtr_aaaaaaaa-1111", "Fox"}, {"avtr_bbbbbbbb-2222", "Owl"}};
        shared->listening = ListenState::Listening;
    }
    run(0.8);
    const DrawnText* fox = text("Fox", 13.5f);
    ASSERT_NE(fox, nullptr);
    // The same distance from title to corner as in Scene::tile; a change to the tile's layout has
    // to be made in both.
    const ImVec2 corner = fox->pos - ImVec2(11, 116);
    const DrawnText* owl = text("Owl", 13.5f);
    ASSERT_NE(owl, nullptr);
    const float right = owl->pos.x - 11 - 10;  // the first tile ends 10 before the second

    click(ImVec2(right - 22, corner.y + 212 - 66));
    const auto got = test::drain_messages(*peer);
    // Exactly one message: a click takes several frames, and the avatar must not be sent in each
    // of them.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (OscMessage{"/avatar/change", std::string("avtr_aaaaaaaa-1111")}));
    ASSERT_FALSE(app->toasts().empty());
    EXPECT_EQ(app->toasts().back().text, "Now wearing Fox");

    // Wearing an avatar doesn't move its tile, so the corner found earlier still holds.
    click(ImVec2(right - 50, corner.y + 212 - 66));
    EXPECT_EQ(app->shared()->lock()->config.avatars, (std::vector<SavedAvatar>{{"avtr_bbbbbbbb-2222", "Owl"}}));
    // Reads the settings file back, which shows that the removal was written to disk and not just
    // made in memory.
    EXPECT_EQ(load_config(CookieProtection{}, settings_file()).avatars,
              (std::vector<SavedAvatar>{{"avtr_bbbbbbbb-2222", "Owl"}}));
}

}  // namespace
}  // namespace orvane
