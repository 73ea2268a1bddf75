#include "shell/album_art.h"

#include <algorithm>
#include <cmath>

#include "base/maths.h"
#include "shell/motion.h"

namespace orvane {

namespace {

// Takes the worker's result for this record's job: the two textures and the colour, or, for bytes
// that do not decode, none and the grey-blue colour.
void apply(AlbumArt& art, const MadeCover& made, double now) {
    art.requested.reset();
    art.changed_at = now;
    if (!made.cover) {
        art.undecodable = made.bytes;
        return;
    }
    const AlbumCover& cover = *made.cover;
    art.art = std::make_unique<UserTexture>(album_art_texture_name, cover.art.width, cover.art.height, cover.art.pixels);
    art.blur = std::make_unique<UserTexture>(album_blur_texture_name, cover.blur.width, cover.blur.height,
                                             cover.blur.pixels);
    art.accent = rgb(cover.colour.r, cover.colour.g, cover.colour.b);
}

}  // namespace

bool refresh_album_art(std::optional<AlbumArt>& album_art, const std::optional<MediaSnapshot>& snapshot, double now,
                       const CoverJobs& covers) {
    if (!snapshot) {
        album_art.reset();
        return false;
    }
    bool changed = false;
    if (!album_art || album_art->track_key != snapshot->track_key) {
        album_art.reset();  // the old textures go before the new ones are made
        album_art.emplace();
        album_art->track_key = snapshot->track_key;
        album_art->changed_at = now;
        changed = true;
    }
    AlbumArt& art = *album_art;
    // Bytes that come with the track, after it, or anew after a failure are sent once each; bytes that
    // go away or change while a cover shows keep it.
    const ArtBytes& bytes = snapshot->album_art;
    if (!art.art && bytes && bytes != art.undecodable && bytes != art.requested) {
        art.requested = bytes;
        covers.request(art.track_key, bytes);
    }
    // Only what was made for this record's job counts; a cover of a track gone since is dropped.
    const std::shared_ptr<const MadeCover> made = covers.take();
    if (!made || !art.requested || made->bytes != art.requested || made->track_key != art.track_key) return changed;
    apply(art, *made, now);
    return true;
}

Rgba art_accent(Rgba c) {
    const int m = std::max({static_cast<int>(c.r), static_cast<int>(c.g), static_cast<int>(c.b), 1});
    auto channel = [m](std::uint8_t v) {
        // c x 235 / m with the fraction dropped: the brightest channel lands on 235 exactly.
        const float scaled = std::min(std::floor(static_cast<float>(v) * 235.0f / static_cast<float>(m)), 255.0f);
        return round_byte(scaled + (255.0f - scaled) * 0.12f);
    };
    return rgb(channel(c.r), channel(c.g), channel(c.b));
}

Rgba accent_target(const Config& config, const std::optional<AlbumArt>& album_art) {
    if (config.accent_from_art && album_art && album_art->art) return art_accent(album_art->accent);
    return accent_color(config.accent);
}

Rgba animate_accent(Rgba target) {
    static const ImGuiID key = ImHashStr("accent");
    static const ImGuiID r = derived_id(key, "r"), g = derived_id(key, "g"), b = derived_id(key, "b");
    return rgb(round_byte(tween(r, target.r, accent_crossfade)), round_byte(tween(g, target.g, accent_crossfade)),
               round_byte(tween(b, target.b, accent_crossfade)));
}

void paint_background(ImDrawList* dl, const ImRect& area, double now, const Theme& theme, UserTexture& glow,
                      const std::optional<AlbumArt>& album_art) {
    const float w = area.GetWidth(), h = area.GetHeight();
    const float x0 = area.Min.x, y0 = area.Min.y;
    const auto t = static_cast<float>(now);
    fill_rect(dl, area, 0, theme.bg);

    struct Blob {
        float fx, fy, side;
        std::uint8_t alpha;
    };
    static constexpr Blob blobs[] = {{0.30f, 0.10f, 1000, 30}, {0.85f, 0.75f, 820, 20}};
    for (int i = 0; i < 2; ++i) {
        const Blob& blob = blobs[i];
        const float a = 2.4f * static_cast<float>(i) + 0.13f * t;
        const ImVec2 c(x0 + blob.fx * w + 70 * std::cos(a), y0 + blob.fy * h + 50 * std::sin(a));
        const float half = blob.side / 2;
        paint_texture(dl, glow, ImRect(c.x - half, c.y - half, c.x + half, c.y + half),
                      at_alpha(theme.accent_color, blob.alpha));
    }

    if (album_art && album_art->blur) {
        const float e = ease_out_cubic(fade_progress(album_art->changed_at, backdrop_fade));
        const float half = 1.35f * std::max(w, h) / 2;
        const ImVec2 c(x0 + w / 2 + 50 * std::sin(0.09f * t), y0 + 0.15f * h + 35 * std::cos(0.06f * t));
        const std::uint8_t grey = round_byte(70 * e);
        paint_texture(dl, *album_art->blur, ImRect(c.x - half, c.y - half, c.x + half, c.y + half),
                      Rgba{grey, grey, grey, round_byte(255 * e)});
    }

    paint_vertical_gradient(dl, ImRect(ImVec2(x0, y0 + 0.3f * h), area.Max), transparent, at_alpha(theme.bg, 235));
}

}  // namespace orvane
