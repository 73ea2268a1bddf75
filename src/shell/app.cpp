#include "shell/app.h"

#include <algorithm>
#include <cmath>

#include <GLFW/glfw3.h>

#include "engine/composer.h"
#include "engine/osc.h"
#include "engine/sender.h"
#include "engine/settings_file.h"
#include "platform/atomic_file.h"
#include "shell/fonts.h"
#include "shell/layout.h"
#include "shell/motion.h"
#include "shell/page_router.h"
#include "shell/widgets.h"

namespace orvane {

namespace {

constexpr char32_t broadcast_icon = 0xE0F2;
constexpr char32_t stop_icon = 0xE46E;
constexpr char32_t warning_icon = 0xE4E0;


double seconds_between(Instant from, Instant to) { return std::chrono::duration<double>(to - from).count(); }

// The lyrics status of the frame, and the current line while lyrics are shown.
struct LyricsView {
    LyricsStatus status;
    std::optional<CurrentLyricLine> line;
};

LyricsView read_lyrics(Guarded<LyricsState>* record, const std::optional<MediaSnapshot>& media, const Config& config,
                       const Clock& clock) {
    LyricsView view;
    if (!record) return view;
    auto lyrics = record->lock();
    if (!media) {
        view.status = LyricsStatus::waiting();
    } else if (lyrics->track_key != media->track_key) {
        view.status = LyricsStatus::of(LyricsStatus::Kind::Searching);
    } else {
        view.status = lyrics->status;  // a synced list is shared, not copied
    }
    if (config.show_lyrics) view.line = current_lyric_line(*lyrics, media, config.lyrics_offset_ms, clock);
    return view;
}


}  // namespace

std::array<float, 4> App::clear_color() {
    const float c = std::round(12.0f * 180.0f / 255.0f) / 255.0f;
    return {c, c, c, 180.0f / 255.0f};
}

void App::update() {
    // 1-2. The GUI time; the shared record stays locked for the whole frame.
    const double now = gui_now();
    auto shared = shared_->lock();
    Config& config = shared->config;

    // 3. What plays.
    std::optional<MediaSnapshot> media;
    if (workers_.media) media = workers_.media->lock()->snapshot;

    // 4-5. Album art, accent, palette and style.
    update_album_art(media, now);
    update_style(config);

    // 6. The page variable; the shortcut, the sidebar and the pages may change it in this frame.
    Page page = page_;
    page_shortcut(page);

    // 7. Lyrics.
    const LyricsView lyrics = read_lyrics(workers_.lyrics.get(), media, config, *clock_);
    const std::optional<std::size_t> line_index =
        lyrics.line ? std::optional<std::size_t>(lyrics.line->index) : std::nullopt;
    if (line_index != lyric_line_) {
        lyric_line_ = line_index;
        lyric_line_since_ = now;
    }

    // 8. System figures.
    const SysStats stats = workers_.stats ? workers_.stats->snapshot() : SysStats{};

    // 9. The avatar VRChat reports goes to the catalog when it changes.
    if (osc_out_.avatar_osc && workers_.catalog) {
        std::optional<std::string> avatar_id = osc_out_.avatar_osc->lock()->avatar_id;
        if (avatar_id && worn_avatar_id_ != avatar_id) {
            set_current_avatar_id(*workers_.catalog, *avatar_id);
            worn_avatar_id_ = std::move(avatar_id);
        }
    }

    // 10. The user's own avatars join the saved list (each once per run); the list keeps 120.
    const AvatarCatalog catalog = workers_.catalog ? catalog_snapshot(*workers_.catalog) : AvatarCatalog{};
    own_avatars_.apply(catalog, config.avatars);

    // 11. The keyring's key once it has come; then the login cookie follows the session (signed out is
    // the empty text), but a saved login still waiting for the key keeps its sealed text as read.
    if (shared->keyring == KeyringState::Waiting && cookie_key_) {
        shared->keyring = take_cookie_key(*cookie_key_, protection_, workers_.session.get(), config, saved_config_);
    }
    if (workers_.session && !workers_.session->awaits_saved_login()) {
        std::string cookie = workers_.session->session_cookie().value_or(std::string());
        if (cookie != config.vrc_cookie) config.vrc_cookie = std::move(cookie);
    }

    // 12. The preview, composed as the sender would.
    ComposeInputs inputs;
    if (shared->quick_message &&
        seconds_between(shared->quick_message_at, clock_->now()) < static_cast<double>(config.quick_hold_secs)) {
        inputs.quick = shared->quick_message;
    }
    inputs.media = media;
    inputs.lyric = lyrics.line;
    inputs.stats = stats;
    const std::string composed = compose_chatbox(config, shared->compose_state, inputs, *clock_);
    if (composed != preview_text_) {
        if (!preview_text_.empty()) preview_changed_at_ = now;
        preview_text_ = composed;
    }

    // 13. Sending switched on or off.
    if (shared->sending != sending_seen_) {
        sending_seen_ = shared->sending;
        if (sending_seen_) {
            push_toast(toasts_, now, broadcast_icon, "Sending to VRChat", theme_.green);
        } else {
            push_toast(toasts_, now, stop_icon, "Stopped sending", theme_.text_dim);
        }
    }

    // 14. Repaint pace.
    const bool playing = media && media->playing;
    request_repaint(focused_() || playing ? 0.016 : 0.25);

    // 15-16. The frame's context and the background.
    const UiCtx ctx{*glow_texture_, now, page_since_, theme_};
    paint_background_layer(now);

    // 17. The three columns.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##orvane", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    const bool live = lyrics.status.kind == LyricsStatus::Kind::Synced && playing && config.show_lyrics;
    left_column(ctx, *shared, page, live);
    right_column(ctx, *shared,
                 PreviewInputs{composed, quick_text_, toasts_, preview_changed_at_,
                               shared->typing && config.typing_indicator});
    const Instant mono_now = clock_->now();
    const PlaybackView view{lyrics.status, media, album_art_ ? &*album_art_ : nullptr, lyrics.line, lyric_line_since_};
    central_area(ctx, page_, *shared, mono_now, [&](float e) {
        RouterInputs in{e,
                        page_,
                        ctx,
                        *shared,
                        view,
                        inputs,
                        stats,
                        catalog,
                        workers_.media_commands,
                        workers_.lyrics,
                        osc_out_,
                        dragging_module_,
                        page,
                        avatar_inputs_,
                        login_inputs_,
                        workers_.session,
                        workers_.share,
                        toasts_,
                        mono_now,
                        *clock_};
        page_router(in);
    });
    ImGui::End();

    // 18. Notices above everything.
    paint_toasts_layer(now);

    // 19. A pending eye height.
    send_eye_height(config);

    // 20. The page changes at the end of the frame.
    if (page != page_) {
        page_ = page;
        page_since_ = now;
        dragging_module_ = no_module;
    }

    // 21-22. Save what changed; the lock ends with the frame.
    save_if_changed(config, shared->keyring, now);
    repaint_after_ = requested_repaint_after();
}

void App::update_style(const Config& config) {
    // The accent eases toward its target; the style follows only when it changed.
    const Rgba accent = animate_accent(accent_target(config));
    theme_ = make_theme(accent);
    style_cache_.apply(ImGui::GetStyle(), accent, theme_);
}

void App::send_eye_height(const Config& config) {
    if (!osc_out_.eye_height_pending) return;
    const Instant now = clock_->now();
    if (osc_out_.eye_height_sent_at && now - *osc_out_.eye_height_sent_at < eye_height_pace) return;
    if (osc_out_.socket) {
        const float h = std::clamp(config.avatar_height, eye_height_min, eye_height_max);
        const auto datagram = encode_osc("/avatar/eyeheight", {OscArg::float32(h)});
        (void)osc_out_.socket->send_to(send_target(config.ip, config.port), datagram);
    }
    osc_out_.eye_height_pending = false;
    osc_out_.eye_height_sent_at = now;
}

void App::save_if_changed(const Config& config, KeyringState keyring, double now) {
    if (config == saved_config_) {
        save_failed_at_.reset();  // nothing left to save
        return;
    }
    // A failed save is tried again, at most every 2 s, until one succeeds.
    const Instant at = clock_->now();
    if (save_failed_at_ && at - *save_failed_at_ < save_retry_pace) return;
    Status saved = ok_status();
    if (keep_unreadable_settings_) {
        // What start-up could not read is kept, never overwritten; until it is, nothing is saved.
        const auto kept = keep_unreadable_settings(settings_path_);
        if (kept) {
            keep_unreadable_settings_ = false;
            if (*kept) {
                push_toast(toasts_, now, warning_icon,
                           "Your settings file could not be read: it is kept as " + kept->value().string(),
                           theme_.amber);
            }
        } else {
            saved = make_error(kept.error());
        }
    }
    if (saved) saved = save_config(config, protection_, settings_path_);
    if (!saved) {
        // One notice for a streak of failures; the success that ends it says nothing.
        if (!save_failed_at_) {
            push_toast(toasts_, now, warning_icon,
                       "Could not save settings: " + std::string(failure_reason(saved.error())), theme_.red);
        }
        save_failed_at_ = at;
        return;
    }
    save_failed_at_.reset();
    saved_config_ = as_written(config, keyring);
}

// --- album art and notices -----------------------------------------------------------------------

void App::update_album_art(const std::optional<MediaSnapshot>& media, double now) {
    refresh_album_art(album_art_, media, now);
}

Rgba App::accent_target(const Config& config) const { return orvane::accent_target(config, album_art_); }

void App::paint_background_layer(double now) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    paint_background(ImGui::GetBackgroundDrawList(), ImRect(viewport->Pos, viewport->Pos + viewport->Size), now, theme_,
                     *glow_texture_, album_art_);
}

void App::paint_toasts_layer(double now) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    show_toasts(toasts_, now, ImRect(viewport->Pos, viewport->Pos + viewport->Size));
}

}  // namespace orvane
