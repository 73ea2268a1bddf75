#pragma once
// Album art, the accent colour and the window's background.
//
// The frame update calls, in this order, on the GUI thread:
//
//   // after copying the media snapshot:
//   refresh_album_art(album_art, snapshot, now, covers);         // keeps the textures in step with the track
//   // the accent, then the palette:
//   const Rgba a = animate_accent(accent_target(config, album_art));
//   theme = make_theme(a);
//   style_cache.apply(ImGui::GetStyle(), a, theme);               // shell/palette.h
//   ...
//   // before the columns, on the background layer over the window's area:
//   paint_background(ImGui::GetBackgroundDrawList(), area, now, theme, glow_texture, album_art);
//
// `album_art` is the application's std::optional<AlbumArt>; pages read its textures and colour.
#include <memory>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/config.h"
#include "shell/painters.h"
#include "shell/palette.h"
#include "sources/album_cover.h"
#include "sources/cover_worker.h"
#include "platform/media_snapshot.h"

namespace orvane {

inline constexpr const char* album_art_texture_name = "album-art";
inline constexpr const char* album_blur_texture_name = "album-blur";
// The album colour when there is no usable cover.
inline constexpr Rgba no_art_accent = rgb(90, 90, 110);
// How long the accent takes to reach a new target, and the blurred cover to fade in.
inline constexpr float accent_crossfade = 0.7f;
inline constexpr float backdrop_fade = 1.4f;

// The cover of the track that plays, as textures, and its colour.
struct AlbumArt {
    std::unique_ptr<UserTexture> art;   // "album-art": the cover fitted to 320 x 320; none without a usable cover
    std::unique_ptr<UserTexture> blur;  // "album-blur": the cover at 40 x 40, blurred
    std::string track_key;              // the snapshot's track_key it was made for
    double changed_at = 0.0;            // GUI time of the last rebuild
    Rgba accent = no_art_accent;        // the album colour
    // Cover bytes of this track that did not decode: the same bytes are not tried again, only new ones.
    ArtBytes undecodable;
    // Cover bytes of this track that the worker is making a cover of.
    ArtBytes requested;
};

// Keeps `album_art` in step with this frame's media snapshot. No snapshot drops it (and its textures).
// A new track key starts a record without a cover at once (the old textures go), and the snapshot's
// cover bytes go to `covers`; a record without a cover asks for bytes it has not tried yet (a cover
// that comes after the track). The decoding, scaling and blur happen on the worker: a later frame
// takes the pixels, makes the two textures and restarts `changed_at`, so the backdrop fades in from
// then. `now` is the GUI time. Returns true when the record was started anew or took a cover.
bool refresh_album_art(std::optional<AlbumArt>& album_art, const std::optional<MediaSnapshot>& snapshot, double now,
                       const CoverJobs& covers);

// The accent taken from an album colour C: C scaled so its brightest channel is 235 (the fraction
// dropped, at most 255), then each channel moved 12 % toward white and rounded.
Rgba art_accent(Rgba album_colour);

// The accent the window moves toward: from the cover when `accent_from_art` is on and there is a cover
// texture, else the preset of `accent`.
Rgba accent_target(const Config& config, const std::optional<AlbumArt>& album_art);

// The animated accent A: each channel eases toward `target` over 0.7 s (ease-out cubic) under the
// widget-state keys ("accent", "r" / "g" / "b"), starting from the first target it sees; alpha 255.
Rgba animate_accent(Rgba target);

// The window's background over `area` at GUI time `now`: the `bg` fill, two drifting glow blobs tinted
// with the accent, the blurred cover fading in over 1.4 s after a rebuild, and a gradient darkening
// toward the bottom. Draw it on the background layer.
void paint_background(ImDrawList* dl, const ImRect& area, double now, const Theme& theme, UserTexture& glow,
                      const std::optional<AlbumArt>& album_art);

}  // namespace orvane
