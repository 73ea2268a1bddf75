/*
 * Supplies the parts from which playback cards are built: text for times, artist and lyrics
 * status, colours taken from the cover, and painters for wrapped text, backdrop, cover tile,
 * progress bar and buttons. The painters draw into the current ImGui window at positions the
 * caller gives, so the caller decides the layering. Cover art may be missing, or present without
 * its textures, and the colour and art functions fall back to theme colours then. The buttons do
 * not act themselves but leave a command in the page's actions.
 */
#include "pages/playback_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/display_text.h"
#include "shell/gui_memory.h"
#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/shown_text.h"
#include "shell/strokes.h"
#include "shell/widgets.h"

namespace orvane {

namespace {

// Clamped first, because converting a float outside the byte's range is undefined; the fraction is
// then cut off.
std::uint8_t clamp_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

double seconds_of(Duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

std::string clock_text(Duration d) {
    // Part seconds are dropped and negative times show as 0:00. Minutes are not split into hours:
    // 3725 seconds gives 62:05.
    const long long total = std::max<long long>(std::chrono::duration_cast<std::chrono::seconds>(d).count(), 0);
    char out[32];
    std::snprintf(out, sizeof out, "%lld:%02lld", total / 60, total % 60);
    return out;
}

std::string artist_line(const MediaSnapshot& media) {
    // An album named like the title, as with many singles, would only repeat the line above, so
    // the artist stands alone.
    if (media.album.empty() || media.album == media.title) return media.artist;
    return media.artist + "  \u00b7  " + media.album;
}

Rgba card_tint(const AlbumArt* art, const Theme& theme) { return art ? art->accent : theme.accent_color; }

Rgba toward_white(Rgba c, float t) {
    // Rebuilt from the three colour channels, so the alpha of `c` is not carried over.
    const Rgba m = mix(c, white, t);
    return rgb(m.r, m.g, m.b);
}

// The first text is the short form, the second an optional long one. Callers must expect the long
// one to be absent, as it is for synced lyrics and for waiting with lyrics on.
StatusWords lyrics_status_label(const LyricsStatus& status, bool lyrics_on) {
    using Kind = LyricsStatus::Kind;
    switch (status.kind) {
        case Kind::Waiting:
            if (lyrics_on) return {"Waiting", std::nullopt};
            return {"Off", "Lyrics are turned off"};
        case Kind::Searching: return {"Searching", "Finding lyrics\u2026"};
        case Kind::Synced: return {"Synced", std::nullopt};
        case Kind::NoTiming: return {"No timing", "Only unsynced lyrics exist for this song"};
        case Kind::Instrumental: return {"Instrumental", "Instrumental"};
        case Kind::NotFound: return {"Not found", "No lyrics found for this song"};
        case Kind::Error: return {"Error", status.error};
    }
    return {"Waiting", std::nullopt};
}

float track_fraction(const MediaSnapshot& media, const Clock& clock) {
    // Guards the division below. Otherwise 60 seconds into a 240 second track gives 0.25.
    if (media.duration == Duration::zero()) return 0.0f;
    return static_cast<float>(seconds_of(playback_position(media, clock)) / seconds_of(media.duration));
}

void paint_plain_text(ImDrawList* dl, ImVec2 pos, Family family, float size, Rgba colour, std::string_view text,
                      float wrap_width) {
    if (colour.a == 0 || text.empty()) return;
    ImFont* font = font_of(family);
    // Text that needs no reordering, or no wrapping, goes to ImGui in one call, which does any
    // wrapping itself.
    if (wrap_width <= 0 || !needs_display_form(text)) {
        const std::string_view shown = shown_text(font, text);
        probe_text(text, pos, size, to_imgui(colour), font, shown);
        dl->AddText(font, size, pos, to_imgui(colour), shown.data(), shown.data() + shown.size(), wrap_width);
        return;
    }
    // Broken into rows in the stored order first, then each row put in its visual order: a
    // right-to-left line wrapped after reordering would show its end on the first row.
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    ImVec2 at = pos;
    // Each round takes at least one byte or one line feed, so the loop ends. An empty line yields
    // an empty row that still moves `at` down by one text height.
    while (p < end) {
        const char* line_end = std::find(p, end, '\n');
        const char* cut = line_end > p ? font->CalcWordWrapPosition(size, p, line_end, wrap_width) : line_end;
        if (cut <= p && p < line_end) cut = p + 1;  // not even one byte fits: take it all the same
        while (cut < line_end && (static_cast<unsigned char>(*cut) & 0xC0) == 0x80) ++cut;  // whole characters
        const std::string_view row(p, static_cast<std::size_t>(cut - p));
        const std::string_view shown = shown_text(font, row);
        probe_text(row, at, size, to_imgui(colour), font, shown);
        dl->AddText(font, size, at, to_imgui(colour), shown.data(), shown.data() + shown.size());
        at.y += size;
        p = cut;
        while (p < line_end && *p == ' ') ++p;
        if (p == line_end && line_end < end) ++p;  // past the line feed
    }
}

void art_backdrop(const UiCtx& ctx, const ImRect& rect, const AlbumArt* art, float radius, float brightness) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Theme& theme = ctx.theme;
    // The surface colour lies underneath so that the cover has something to fade in over while its
    // alpha is still low.
    fill_rect(dl, rect, radius, theme.surface);
    if (art && art->blur) {
        const float t = clamp01(fade_progress(art->changed_at, 0.9f));
        const float e = ease_out_cubic(t);
        // The image is multiplied by this grey, so brightness 0.62 ends at 158 of 255 once the
        // fade is done.
        const std::uint8_t grey = clamp_byte(brightness * 255 * e);
        const std::uint8_t alpha = clamp_byte(255 * e);
        // Crop the square texture to the card's shape and let it drift up and down slowly.
        const float a = std::min(rect.GetHeight() / std::max(rect.GetWidth(), 1.0f), 1.0f);
        // The crop's centred start is 0.5 × (1 - a) and the drift at most 0.35 × (1 - a), so it
        // stays inside the texture. A card of 800 by 246 has a ≈ 0.31 and y0 between about 0.10
        // and 0.59.
        const float y0 = (0.5f - a / 2) + (1 - a) * 0.35f * static_cast<float>(std::sin(0.12 * ctx.now));
        if (alpha > 0) {
            dl->AddImageRounded(art->blur->ref(), rect.Min, rect.Max, ImVec2(0, y0), ImVec2(1, y0 + a),
                                to_imgui(Rgba{grey, grey, grey, alpha}), radius);
        }
    } else {
        const Rgba c = mix(theme.surface, card_tint(art, theme), 0.28f);
        paint_gradient_rect(dl, rect, radius, rgb(c.r, c.g, c.b), theme.surface, true);
    }
    // These dark gradients cover both kinds of backdrop and must follow them, or the image would
    // hide the shading.
    paint_gradient_rect(dl, rect, radius, Rgba{0, 0, 0, 140}, Rgba{0, 0, 0, 30}, true);
    paint_gradient_rect(dl, rect, radius, transparent, Rgba{0, 0, 0, 110}, false);
    stroke_rect_inside(dl, rect, radius, 1, Rgba{20, 20, 20, 20});
}

void album_art_tile(const Theme& theme, const ImRect& rect, const AlbumArt* art, float radius) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The record can exist while its texture does not, so both are tested before the placeholder
    // is chosen.
    if (art && art->art) {
        dl->AddImageRounded(art->art->ref(), rect.Min, rect.Max, ImVec2(0, 0), ImVec2(1, 1), to_imgui(white), radius);
        return;
    }
    const Rgba top = mix(theme.surface, theme.accent_color, 0.25f);
    paint_gradient_rect(dl, rect, radius, rgb(top.r, top.g, top.b), theme.surface_hi, false);
    paint_glyph_centered(dl, font_of(Family::Proportional), 0.32f * rect.GetWidth(), icon::music_notes,
                         rect.GetCenter(), at_alpha(theme.accent_light, 160));
}

void progress_bar(const MediaSnapshot& media, const Clock& clock, const ImRect& band, Rgba colour, const char* id) {
    const ImGuiID key = ImGui::GetID(id);
    // The hover zone reaches 8 points above and below the band, so the thin bar is easier to hit.
    // ItemAdd registers it without moving the layout cursor.
    const ImRect zone(band.Min.x, band.Min.y - 8, band.Max.x, band.Max.y + 8);
    bool hovered = false;
    if (ImGui::ItemAdd(zone, key)) hovered = ImGui::ItemHoverable(zone, key, ImGuiItemFlags_None);
    const float h = animate_bool(derived_id(key, "h"), hovered, 0.15f);
    // The bar grows from 5 to 7 points on hover around the band's middle; the band's own height
    // affects just the hover zone.
    const float height = 5 + 2 * h;
    const float cy = band.GetCenter().y;
    const ImRect bar(band.Min.x, cy - height / 2, band.Max.x, cy + height / 2);
    paint_progress_bar(ImGui::GetWindowDrawList(), bar, track_fraction(media, clock), toward_white(colour, 0.15f),
                       white, h > 0.3f);
}

void media_controls(float cx, float cy, bool playing, const char* salt, PageActions& actions) {
    struct Button {
        const char* name;
        float dx, radius;
        char32_t glyph;
        bool primary;
        MediaCommand command;
    };
    // Offsets are from `cx`: the side buttons begin 46 - 17 = 29 points out, 6 beyond the edge of
    // the middle one, and the row spans 63 points each way.
    const Button buttons[] = {
        {"prev", -46, 17, icon::skip_back, false, MediaCommand::Previous},
        {"play", 0, 23, playing ? icon::pause : icon::play, true, MediaCommand::PlayPause},
        {"next", 46, 17, icon::skip_forward, false, MediaCommand::Next},
    };
    // The salt keeps the ids of two button rows in one window apart; without it they would share
    // "prev", "play" and "next".
    ImGui::PushID(salt);
    for (const Button& b : buttons) {
        if (media_button(ImGui::GetID(b.name), cx + b.dx, cy, b.radius, b.glyph, b.primary).clicked) {
            // Written on a click alone, so a command already set by other code this frame survives
            // otherwise.
            actions.media_command = b.command;
        }
    }
    ImGui::PopID();
}

}  // namespace orvane
