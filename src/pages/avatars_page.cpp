/*
 * Draws the avatars page: the saved avatars as a grid of tiles, a form to add one, and the avatars
 * seen in the current world. Clicks that open a page, wear or remove an avatar are recorded in
 * PageActions and not carried out here; adding one changes the saved list directly. The decisions
 * behind the cards, such as filtering, grid size and link targets, are separate functions without
 * drawing. The cards call them afresh each frame, and what the user typed stays in AvatarsBuffers
 * between frames.
 */
#include "pages/avatars_page.h"

#include <algorithm>
#include <cmath>

#include <imgui_stdlib.h>

#include "base/text.h"
#include "base/text_case.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/strokes.h"
#include "shell/widgets.h"
#include "vrchat/avatar_share.h"
#include "vrchat/saved_avatars.h"
#include "vrchat/vrc_api.h"

namespace orvane {

namespace {

constexpr float tile_height = 212.0f;
constexpr float tile_gap = 10.0f;
constexpr std::size_t seen_rows_max = 30;
constexpr float row_height = 34.0f;
constexpr float hover_badge_margin = 6.0f;  // between the hover badge and the banner's bottom edge

// Clamps before the cast, since converting a float outside a byte's range is undefined. Fractions
// are cut: 66.5 gives 66.
std::uint8_t trunc_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

std::string open_on_host() { return "Open on " + std::string(website_host()); }

// A tooltip through the kit's label, once the pointer has rested on the item for the short delay.
// The delay is counted per item: the toolkit's own hover timer starts again whenever an item lies
// over another, as the tile's buttons and bar do.
void tooltip_if(ImGuiID id, bool hovered, const Theme& theme, std::string_view text) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID key = derived_id(id, "tooltip");
    if (!hovered) {
        storage->SetFloat(key, 0.0f);
        return;
    }
    // The rest time is kept in ImGui's storage under a key derived from the item, and grows by
    // each frame's duration.
    const float rested = storage->GetFloat(key, 0.0f) + ImGui::GetIO().DeltaTime;
    storage->SetFloat(key, rested);
    if (rested < ImGui::GetStyle().HoverDelayShort) {
        // A resting pointer produces no input, so a frame is requested for the moment the delay
        // ends. With 0.05 s rested of 0.15 s, that is 0.10 s from now.
        request_repaint(ImGui::GetStyle().HoverDelayShort - rested);
        return;
    }
    if (ImGui::BeginTooltip()) {
        label(text, 13, theme.text_main);
        ImGui::EndTooltip();
    }
}

// A clickable rectangle placed over what was already laid out; it takes no layout space.
Response sense_rect(const ImRect& rect, ImGuiID id) {
    Response r;
    r.rect = rect;
    r.id = id;
    // ItemAdd refuses a rectangle that is clipped away; the response then reports neither hover
    // nor click.
    if (!ImGui::ItemAdd(rect, id)) return r;
    r.clicked = ImGui::ButtonBehavior(rect, id, &r.hovered, &r.held);
    return r;
}

// A single-line edit with the page's margins; `width` shrinks to what is left in the row.
void text_edit(const char* key, const char* hint, std::string& value, float width) {
    // The 7 px above and below the text are why callers work out a field's height as the font size
    // plus 14.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10, 7));
    ImGui::SetNextItemWidth(width);
    ImGui::InputTextWithHint(key, hint, &value);
    ImGui::PopStyleVar();
}

// Works out a pill button's width before it is drawn, so a row can divide its space or set the
// button at its right end.
float pill_width(bool secondary, unsigned glyph, std::string_view text) {
    const std::string shown = glyph_text(glyph) + "  " + std::string(text);
    return text_size(font_of(secondary ? Family::Proportional : Family::Bold), 13.5f, shown).x + 28;
}

void paint_centred(ImDrawList* dl, ImVec2 centre, const Galley& g) {
    paint_galley(dl, ImVec2(centre.x - g.extent.x / 2, centre.y - g.extent.y / 2), g);
}

// --- Your avatars ------------------------------------------------------------------------------------

struct TileClicks {
    bool open = false, wear = false, remove = false;
};

// A 24 x 24 button of the tile, painted after both were created.
void paint_tile_button(ImDrawList* dl, const Theme& theme, const Response& r, unsigned glyph) {
    // The hover fade runs under an id derived from the button's own, so the two buttons of a tile
    // fade independently.
    const float t = animate_bool(derived_id(r.id, "hover"), r.hovered);
    if (t > 0) fill_rect(dl, r.rect, 7, white_alpha(trunc_byte(18 * t)));
    paint_glyph_centered(dl, font_of(Family::Proportional), 14, glyph, r.rect.GetCenter(),
                         opaque(mix(theme.text_faint, theme.text_main, std::clamp(t, 0.0f, 1.0f))));
}

// Lays out one tile in two passes: first the tile and the areas lying over it are registered for
// the pointer, then everything is painted. The painting needs the hover state of all four areas,
// because any of them keeps the overlay up.
TileClicks avatar_card(const UiCtx& ctx, float w, const SavedAvatar& entry, bool worn) {
    const Theme& theme = ctx.theme;
    // Keyed by the avatar's id and not by its position, so hover fades and clicks stay with the
    // avatar when the search or a new entry moves the tiles.
    ImGui::PushID(entry.id.data(), entry.id.data() + entry.id.size());
    const ImGuiID tile_id = ImGui::GetID("tile");
    // The buttons and the bar lie over the tile and take the pointer from it.
    ImGui::SetNextItemAllowOverlap();
    const Response tile = allocate_exact(ImVec2(w, tile_height), Sense::Click, tile_id);
    // The tile's space is already taken at this point, so the grid and the scroll height stay the
    // same for tiles that are skipped. The id has to be popped on this way out too.
    if (!ImGui::IsRectVisible(tile.rect.Min, tile.rect.Max)) {  // scrolled away: nothing to draw or click
        ImGui::PopID();
        return {};
    }
    const float x0 = tile.rect.Min.x, y0 = tile.rect.Min.y, x1 = tile.rect.Max.x, y1 = tile.rect.Max.y;

    // The two 24 px buttons are measured from the tile's bottom right corner with 4 px between
    // them: wear spans x1 - 34 to x1 - 10, remove x1 - 62 to x1 - 38.
    const Response wear = sense_rect(ImRect(x1 - 34, y1 - 78, x1 - 10, y1 - 54), ImGui::GetID("wear"));
    tooltip_if(wear.id, wear.hovered, theme, "Wear it now, without the website");
    const Response remove = sense_rect(ImRect(x1 - 62, y1 - 78, x1 - 38, y1 - 54), ImGui::GetID("remove"));
    tooltip_if(remove.id, remove.hovered, theme, "Remove from this list");
    const Response bar = sense_rect(ImRect(x0 + 11, y1 - 46, x1 - 11, y1 - 14), ImGui::GetID("bar"));
    const std::string open_text = open_on_host();
    // The tile's own body says the same words with its badge, which a tooltip beside the pointer
    // would cover; the bar keeps its tooltip.
    tooltip_if(bar.id, bar.hovered, theme, open_text);

    // The overlay stays while the pointer is anywhere on the tile, its buttons included.
    const bool on_tile = tile.hovered || wear.hovered || remove.hovered || bar.hovered;
    const float h = animate_bool(derived_id(tile_id, "hover"), on_tile, 0.15f);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    fill_rect(dl, tile.rect, 14, opaque(mix(theme.surface, theme.surface_hi, 0.35f)));
    if (worn) stroke_rect_inside(dl, tile.rect, 14, 1.5f, at_alpha(theme.accent_light, 180));

    const ImRect banner(x0 + 1, y0 + 1, x1 - 1, y0 + 106);
    const ImVec2 bc = banner.GetCenter();
    paint_gradient_rect(dl, banner, 14, opaque(mix(theme.accent_color, rgb(26, 26, 34), 0.72f)), rgb(16, 16, 22),
                        true);
    paint_texture(dl, ctx.glow, ImRect(banner.Min.x, bc.y - 60, banner.Max.x, bc.y + 60),
                  at_alpha(theme.accent_color, trunc_byte(30 + 50 * h)));
    // The width limit of 1e6 leaves the line uncut; the title and the id below pass a real limit.
    paint_centred(dl, bc, line_galley(initials(entry.name), Family::Display, 38, white_alpha(235), 1e6f));
    // The badge has no fade of its own, so it waits until the overlay's fade is a fifth done and
    // does not flash when the pointer merely crosses the tile.
    if (h > 0.2f) {
        // Below the initials, never across them: the banner's 105 px hold the 38 pt initials in its
        // middle and the 24 px badge under them, at every tile width the grid makes.
        fill_rect(dl, banner, 14, white_alpha(trunc_byte(14 * h)));
        paint_badge(dl, bc.x, banner.Max.y - hover_badge_margin, Align::Centre, VAlign::Bottom, open_text, white, false);
    }
    if (worn) paint_badge(dl, x0 + 11, y0 + 11, Align::Left, VAlign::Top, "Wearing", theme.green, true);

    paint_galley(dl, ImVec2(x0 + 11, y0 + 116),
                 line_galley(tile_title(entry), Family::Bold, 13.5f, theme.text_main, w - 22));
    // The id shares its height with the two buttons. Starting at x0 + 11 with at most w - 112, it
    // ends by x1 - 101, well left of the remove button at x1 - 62.
    paint_galley(dl, ImVec2(x0 + 11, y0 + 139),
                 line_galley(short_avatar_id(entry.id), Family::Monospace, 10.5f, theme.text_faint, w - 112));

    paint_tile_button(dl, theme, wear, icon::t_shirt);
    paint_tile_button(dl, theme, remove, icon::trash);

    const float t2 = animate_bool(derived_id(bar.id, "hover"), bar.hovered, 0.15f);
    // A dark shade of the accent, each channel scaled by 46/255: 200 becomes 36. The bar moves
    // from near black to this shade on hover.
    const Rgba deep = rgb(static_cast<std::uint8_t>(std::lround(theme.accent_color.r * 46 / 255.0)),
                          static_cast<std::uint8_t>(std::lround(theme.accent_color.g * 46 / 255.0)),
                          static_cast<std::uint8_t>(std::lround(theme.accent_color.b * 46 / 255.0)));
    fill_rect(dl, bar.rect, 9, opaque(mix(rgb(12, 12, 12), deep, t2)));
    stroke_rect_inside(dl, bar.rect, 9, 1, at_alpha(opaque(mix(theme.accent_light, white, t2)), 130));
    // The arrow comes from the proportional family, which carries the icons; the words are bold.
    const Rgba label_colour = opaque(mix(theme.text_main, white, t2));
    const std::string arrow = glyph_text(icon::arrow_square_out) + "  ";
    const Galley words = line_galley(open_text, Family::Bold, 12, label_colour, 1e6f);
    const float arrow_w = text_size(font_of(Family::Proportional), 12, arrow).x;
    const ImVec2 c = bar.rect.GetCenter();
    // Arrow and words come from two fonts and are painted separately, so their widths are added to
    // centre them as one line.
    const float left = c.x - (arrow_w + words.extent.x) / 2;
    paint_galley(dl, ImVec2(left, c.y - words.extent.y / 2),
                 line_galley(arrow, Family::Proportional, 12, label_colour, 1e6f));
    paint_galley(dl, ImVec2(left + arrow_w, c.y - words.extent.y / 2), words);

    if (bar.hovered || tile.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::PopID();
    // A click on the tile's body opens the avatar, just like the bar. The two exclusions keep a
    // click on wear or remove from opening the website as well.
    return TileClicks{.open = bar.clicked || (tile.clicked && !wear.clicked && !remove.clicked),
                      .wear = wear.clicked,
                      .remove = remove.clicked};
}

// Places icon, texts and search field in one row by absolute positions, then sets the cursor back
// to the left edge for what follows.
void your_avatars_header(const Theme& theme, const Config& config, AvatarsBuffers& buffers) {
    const float avail = ImGui::GetContentRegionAvail().x;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const Response tile = allocate_exact(ImVec2(40, 40), Sense::Hover, 0);
    paint_icon_tile(ImGui::GetWindowDrawList(), theme, tile.rect, icon::users, true);
    ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x + 4);

    constexpr float search_width = 170;
    // The texts get what the icon, the gaps and the field leave over. With 600 px and a spacing of
    // 8 that is 600 - 40 - 8 - 4 - 170 - 12 = 366. The longer line is cut to this width so it
    // cannot run under the search field.
    const float text_width = std::max(avail - 40 - ImGui::GetStyle().ItemSpacing.x - 4 - search_width - 12, 10.0f);
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 1));
    label(bold_text("Your avatars", 15), theme.text_main);
    const std::string line =
        config.avatars.empty()
            ? std::string("Wear an avatar in VRChat with OSC on and it shows up here.")
            : std::to_string(config.avatars.size()) + " saved \u00b7 click one, or its button, to open it on " +
                  std::string(website_host());
    const Galley sub = line_galley(line, Family::Proportional, 12.5f, theme.text_dim, text_width);
    const Response sub_area = allocate_exact(ImVec2(sub.extent.x, sub.extent.y), Sense::Hover, 0);
    paint_galley(ImGui::GetWindowDrawList(), sub_area.rect.Min, sub);
    ImGui::PopStyleVar();
    ImGui::EndGroup();

    // The search field at the right end of the row, centred on the 40 px of the icon tile.
    ImGui::SameLine();
    const float field_height = ImGui::GetFontSize() + 14;
    ImGui::SetCursorScreenPos(ImVec2(start.x + avail - search_width, start.y + (40 - field_height) / 2));
    text_edit("##search", "Search", buffers.search, search_width);
    // Continues below whichever is lower, the 40 px icon or the row's laid-out content.
    ImGui::SetCursorScreenPos(ImVec2(start.x, std::max(start.y + 40, ImGui::GetCursorScreenPos().y)));
    // ImGui expects an item after the cursor was moved by hand; the empty one makes the card's
    // size include the new position.
    ImGui::Dummy(ImVec2(0, 0));
}

void your_avatars_card(const PageView& view, const Config& config, AvatarsBuffers& buffers, PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    your_avatars_header(theme, config, buffers);
    vertical_space(12);

    // These pointers lead into config.avatars, so the list must not change while they are in use.
    // Removal is therefore only recorded in the loop below.
    const std::vector<const SavedAvatar*> shown = shown_avatars(config.avatars, buffers.search);
    if (shown.empty()) {
        // An empty list and a search without a match look the same in `shown`, so the full list
        // decides which text appears.
        label(config.avatars.empty() ? "No avatars yet. Wear one in VRChat, or add an avatar ID below."
                                     : "No avatar matches your search.",
              13, theme.text_faint);
        return;
    }
    const TileGrid grid = tile_grid(ImGui::GetContentRegionAvail().x);
    const std::string worn_id = view.catalog.current_avatar_id.value_or(std::string());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Tiles fill the grid row by row; those after the first column stay on the same line.
        const std::size_t column = i % static_cast<std::size_t>(grid.columns);
        if (column > 0) ImGui::SameLine(0, tile_gap);
        const SavedAvatar& entry = *shown[i];
        const TileClicks clicks = avatar_card(view.ctx, grid.tile_width, entry, entry.id == worn_id);
        if (clicks.open) actions.open_url = avatar_page_url(entry.id);
        if (clicks.wear) actions.wear = WearRequest{entry.id, entry.name};
        if (clicks.remove) actions.remove_avatar = entry.id;
        // A row ends at its last column or at the last tile. Five tiles in three columns end rows
        // at indexes 2 and 4.
        const bool row_ends = column + 1 == static_cast<std::size_t>(grid.columns) || i + 1 == shown.size();
        if (row_ends) vertical_space(tile_gap);
    }
}

// --- Add an avatar -----------------------------------------------------------------------------------

void add_avatar_card(const Theme& theme, Config& config, AvatarsBuffers& buffers, PageActions& actions) {
    card_header(theme, icon::plus_circle, "Add an avatar", "Paste an avatar ID (avtr_\u2026) and a name");
    vertical_space(12);

    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float avail = ImGui::GetContentRegionAvail().x;
    // The button's width is worked out first because the id field takes what button and name leave
    // over. With 500 px, a spacing of 8 and a 70 px button, the name gets 150 and the id 500 - 150
    // - 70 - 16 = 264.
    const float add_width = pill_width(false, icon::plus, "Add");
    const float name_width = std::min(170.0f, std::max(avail * 0.3f, 80.0f));
    const float id_width = std::clamp(avail - name_width - add_width - 2 * spacing, 80.0f, 320.0f);
    const float field_height = ImGui::GetFontSize() + 14;
    const float row_y = ImGui::GetCursorPosY();
    // The row is 34 px high and the fields are lower than that, so they are centred in it. The
    // height is set again after each SameLine, as the button starts at the row's top and the
    // fields do not.
    ImGui::SetCursorPosY(row_y + (34 - field_height) / 2);
    text_edit("##add_id", "avtr_00000000-0000-0000-0000-000000000000", buffers.add_id, id_width);
    ImGui::SameLine();
    ImGui::SetCursorPosY(row_y + (34 - field_height) / 2);
    text_edit("##add_name", "Name", buffers.add_name, name_width);
    ImGui::SameLine();
    ImGui::SetCursorPosY(row_y);
    if (pill_button(theme, false, glyph_text(icon::plus), "Add", NAN).clicked) {
        // The fields are emptied only on success; a refused id stays in place to be corrected.
        if (add_saved_avatar(config.avatars, buffers.add_id, buffers.add_name)) {
            buffers.add_id.clear();
            buffers.add_name.clear();
            actions.toasts.push_back({icon::check_circle, "Avatar added", theme.green});
        } else {
            actions.toasts.push_back({icon::warning, "That is not an avatar ID", theme.amber});
        }
    }

    vertical_space(6);
    ImGui::PushTextWrapPos(0.0f);
    label("VRChat only wears avatars in your favorites, your recents or your own uploads. The avatar ID is on its " +
              std::string(website_host()) + " page.",
          12, theme.text_faint);
    ImGui::PopTextWrapPos();
}

// --- Seen in your world ------------------------------------------------------------------------------

void seen_avatar_row(const PageView& view, const SeenAvatar& seen, PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    const SeenLink link = seen_link(view.catalog, view.player_avatars, seen.player);
    // Comes before the visibility test, so rows scrolled out of view ask for their lookup too. The
    // request is repeated in each frame that runs this row.
    if (link.look_up) actions.look_up_avatars.push_back(*link.look_up);

    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float avail = ImGui::GetContentRegionAvail().x;
    if (!ImGui::IsRectVisible(p, p + ImVec2(avail, row_height))) {  // scrolled away: only its space
        ImGui::Dummy(ImVec2(avail, row_height));
        return;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + (row_height - 24) / 2));
    const Response mark = allocate_exact(ImVec2(24, 24), Sense::Hover, 0);
    const ImVec2 mc = mark.rect.GetCenter();
    fill_circle(dl, mc, 11, at_alpha(theme.accent_color, 26));
    paint_centred(dl, mc, line_galley(initials(seen.avatar), Family::Bold, 9.5f, theme.accent_light, 1e6f));

    const float button_w = pill_width(true, icon::arrow_square_out, "Open");
    // What mark, button and gaps leave over for the two texts, and at least 20 px.
    const float text_room = std::max(avail - 24 - 10 - button_w - 10, 20.0f);
    // The avatar's name may use up to 60 % of the room and the player gets the rest. With 300 px
    // of room and a name 100 px wide, the player's text has 300 - 100 - 6 = 194.
    const Galley name = line_galley(seen.avatar, Family::Bold, 13, theme.text_main, text_room * 0.6f);
    const Galley player = line_galley("\u00b7 " + seen.player, Family::Proportional, 12, theme.text_faint,
                                      text_room - name.extent.x - 6);
    const float x = p.x + 24 + 10;
    paint_galley(dl, ImVec2(x, p.y + (row_height - name.extent.y) / 2), name);
    paint_galley(dl, ImVec2(x + name.extent.x + 6, p.y + (row_height - player.extent.y) / 2), player);

    // Set at the right edge by its computed width, so the buttons line up whatever the length of
    // the names.
    ImGui::SetCursorScreenPos(ImVec2(p.x + avail - button_w, p.y));
    const Response open = pill_button(theme, true, glyph_text(icon::arrow_square_out), "Open", NAN);
    tooltip_if(open.id, open.hovered, theme, link.tooltip);
    if (open.clicked) actions.open_url = link.url;
}

// Lists other players' avatars from the catalog, with a row of links at the end that depends on
// the settings. The local player is left out, since those avatars belong to the first card.
void seen_avatars_card(const PageView& view, const Config& config, PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    const AvatarCatalog& catalog = view.catalog;
    const std::string subtitle = catalog.log_path ? "Read from " + *catalog.log_path : "VRChat's log was not found";
    // A long path is cut with "…" where the card ends.
    const float subtitle_room = ImGui::GetContentRegionAvail().x - 36 - ImGui::GetStyle().ItemSpacing.x - 4;
    card_header(theme, icon::eye, "Seen in your world",
                line_galley(subtitle, Family::Proportional, 12.5f, theme.text_dim, subtitle_room).text);
    vertical_space(12);

    const std::vector<const SeenAvatar*> rows =
        take_except(catalog.seen, catalog.local_player.value_or(std::string()), seen_rows_max);
    if (rows.empty()) label("Nothing yet. Join a world with OSC on.", 13, theme.text_faint);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Keyed by player and avatar; a repeated pair takes the count of the earlier ones.
        const SeenAvatar& seen = *rows[i];
        // Counts equal rows before this one: the first of a pair gets 0, the second 1. Without the
        // count both rows would share their ids, and with them the button and tooltip state. The
        // repeated scan stays cheap because there are at most 30 rows.
        const auto repeats = std::count_if(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(i),
                                           [&](const SeenAvatar* r) { return *r == seen; });
        ImGui::PushID(seen.player.data(), seen.player.data() + seen.player.size());
        ImGui::PushID(seen.avatar.data(), seen.avatar.data() + seen.avatar.size());
        ImGui::PushID(static_cast<int>(repeats));
        seen_avatar_row(view, seen, actions);
        ImGui::PopID();
        ImGui::PopID();
        ImGui::PopID();
    }
    // Tests the whole record and not the rows, so the note also appears when the local player is
    // the only one seen.
    if (!catalog.seen.empty()) {
        vertical_space(6);
        ImGui::PushTextWrapPos(0.0f);
        const std::string host(website_host());
        label("These avatars cannot be worn from here. Open goes to the avatar on " + host +
                  " when the app knows it, then to the player's profile, or to a VRChat search for the player.",
              12, theme.text_faint);
        ImGui::PopTextWrapPos();
    }
    vertical_space(8);
    // Without a usable http or https address in the settings the button is not drawn.
    if (const std::optional<std::string> site = public_index_link(config.index_url)) {
        if (pill_button(theme, true, glyph_text(icon::magnifying_glass), "Search the public index", NAN).clicked) {
            actions.open_url = *site;
        }
    }
}

}  // namespace

// --- decisions ---------------------------------------------------------------------------------------

std::string_view website_host() {
    std::string_view base = vrc_website_base;
    const std::size_t scheme = base.find("://");
    if (scheme != std::string_view::npos) base.remove_prefix(scheme + 3);
    return base;
}

std::string avatar_page_url(std::string_view avatar_id) {
    return std::string(vrc_website_base) + "/home/avatar/" + path_segment(avatar_id);
}

std::string user_page_url(std::string_view user_id) {
    return std::string(vrc_website_base) + "/home/user/" + path_segment(user_id);
}

std::string user_search_url(std::string_view player_name) {
    return std::string(vrc_website_base) + "/home/search/users/" + path_segment(player_name);
}

std::string avatar_search_key(std::string_view search) { return lower_case(trim_view(search)); }

// `key` must come from avatar_search_key: only the avatar's side is lowered here, so a key with
// capitals would find nothing. It may match anywhere in the name or the id, and an empty key
// matches every avatar.
bool avatar_matches_query(std::string_view key, const SavedAvatar& avatar) {
    if (key.empty()) return true;
    if (lower_case(avatar.name).find(key) != std::string::npos) return true;
    return lower_case(avatar.id).find(key) != std::string::npos;
}

// Keeps the order of the list. The result points into `avatars` and is valid only until that
// vector changes.
std::vector<const SavedAvatar*> shown_avatars(const std::vector<SavedAvatar>& avatars, std::string_view search) {
    const std::string key = avatar_search_key(search);
    std::vector<const SavedAvatar*> shown;
    shown.reserve(avatars.size());
    for (const SavedAvatar& a : avatars) {
        if (avatar_matches_query(key, a)) shown.push_back(&a);
    }
    return shown;
}

// 190 is a 180 px tile plus its gap; the added gap makes up for the last column having none. At
// 560 px, 570 / 190 gives 3 columns of (560 - 20) / 3 = 180. At 300 px the lower limit forces 2
// columns, which are then only 145 wide.
TileGrid tile_grid(float width) {
    const int columns = std::clamp(static_cast<int>(std::floor((width + tile_gap) / 190.0f)), 2, 4);
    return TileGrid{columns, (width - tile_gap * static_cast<float>(columns - 1)) / static_cast<float>(columns)};
}

// Takes the first character of up to two words: "blue fox den" gives "BF". Text without a word
// gives the user icon, so the banner and the round mark are not left bare.
std::string initials(std::string_view text) {
    std::string out;
    int words = 0;
    bool in_word = false;
    std::size_t pos = 0;
    while (pos < text.size() && words < 2) {
        const std::size_t start = pos;
        // next_char moves `pos` past the character, so the slice from `start` holds all its bytes
        // even when it is not ASCII.
        const char32_t c = next_char(text, pos);
        if (is_unicode_white_space(c)) {
            in_word = false;
        } else if (!in_word) {
            in_word = true;
            ++words;
            out += upper_case(text.substr(start, pos - start));
        }
    }
    return words == 0 ? glyph_text(icon::user) : out;
}

// A name of nothing but blanks would leave the tile without a title, so the id stands in.
std::string tile_title(const SavedAvatar& avatar) { return is_blank(avatar.name) ? avatar.id : avatar.name; }

// Adds an avatar at the front, or renames it if its id is already saved; a saved one keeps its
// place. Returns false, with the list untouched, when the text does not look like an id.
bool add_saved_avatar(std::vector<SavedAvatar>& avatars, std::string_view id_text, std::string_view name_text) {
    const std::string id = trim(id_text);
    const std::string name = trim(name_text);
    // Checks the form only, by prefix and a length of at least 20 bytes; whether such an avatar
    // exists is not tested.
    if (id.size() < 20 || !id.starts_with("avtr_")) return false;
    const auto saved = std::find_if(avatars.begin(), avatars.end(), [&](const SavedAvatar& a) { return a.id == id; });
    if (saved == avatars.end()) {
        avatars.insert(avatars.begin(), SavedAvatar{id, name});
    } else if (!name.empty()) {
        saved->name = name;
    }
    return true;
}

// The limit counts the rows kept and not those passed over: with Me, A, B, C, `player` Me and n =
// 2 the result is A and B. The pointers lead into `seen`, which must outlive them.
std::vector<const SeenAvatar*> take_except(const std::vector<SeenAvatar>& seen, std::string_view player,
                                           std::size_t n) {
    std::vector<const SeenAvatar*> rows;
    for (const SeenAvatar& s : seen) {
        if (rows.size() == n) break;
        if (s.player != player) rows.push_back(&s);
    }
    return rows;
}

// Picks the most exact page available: the avatar if it is known for this player, else the
// player's profile, else a search by name.
SeenLink seen_link(const AvatarCatalog& catalog, const std::map<std::string, std::string>& player_avatars,
                   std::string_view player) {
    const std::string host(website_host());
    const auto user = catalog.players.find(std::string(player));
    if (user == catalog.players.end()) {
        // Without a user id there is nothing to look up, so this is the one result that requests
        // no lookup.
        return SeenLink{user_search_url(player), "Search this player on " + host, std::nullopt};
    }
    const std::string& user_id = user->second;
    const auto avatar = player_avatars.find(user_id);
    if (avatar != player_avatars.end()) {
        // The id is returned for lookup even though an avatar is already known, so the request
        // does not stop after the first answer.
        return SeenLink{avatar_page_url(avatar->second), "Open this avatar on " + host, user_id};
    }
    return SeenLink{user_page_url(user_id), "Open this player on " + host, user_id};
}

std::optional<std::string> public_index_link(std::string_view index_url) {
    std::string site = index_site_base(index_url);
    // Only web addresses become a link; an empty result or another scheme gives none. The
    // comparison is case-sensitive.
    if (!site.starts_with("https://") && !site.starts_with("http://")) return std::nullopt;
    return site;
}

// --- the page ----------------------------------------------------------------------------------------

void avatars_page(const PageView& view, Config& config, AvatarsBuffers& buffers, PageActions& actions,
                  CardColumn& cards) {
    const Theme& theme = view.ctx.theme;
    // The cards run in this order within a frame, so an avatar added in the second card shows up
    // in the first one in the next frame.
    cards.framed_card(0, [&] { your_avatars_card(view, config, buffers, actions); });
    cards.framed_card(1, [&] { add_avatar_card(theme, config, buffers, actions); });
    cards.framed_card(2, [&] { seen_avatars_card(view, config, actions); });
}

}  // namespace orvane
