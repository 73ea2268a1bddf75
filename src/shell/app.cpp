#include "shell/app.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <GLFW/glfw3.h>

#include "engine/composer.h"
#include "engine/compose_inputs.h"
#include "engine/settings_file.h"
#include "platform/atomic_file.h"
#include "shell/fonts.h"
#include "shell/layout.h"
#include "shell/motion.h"
#include "shell/icons.h"
#include "shell/page_actions.h"
#include "shell/widgets.h"

namespace orvane {

namespace {


// The lyrics status of the frame, the current line while lyrics go to the chatbox, and the index of
// the line being sung whether they do or not (the Lyrics page shows cached lyrics either way, and a
// new line's entrance follows it).
struct LyricsView {
    LyricsStatus status;
    std::optional<CurrentLyricLine> line;
    std::optional<std::size_t> sung_index;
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
    std::optional<CurrentLyricLine> line = current_lyric_line(*lyrics, media, config.lyrics_offset_ms, clock);
    if (line) view.sung_index = line->index;
    if (config.show_lyrics) view.line = std::move(line);
    return view;
}

// The players' current avatars the lookups found, asked for only while the Avatars page shows them.
std::map<std::string, std::string> players_current_avatars(VrcSession* session, Page page) {
    std::map<std::string, std::string> found;
    if (!session || page != Page::Avatars) return found;
    for (auto& [user_id, avatar_id] : session->resolved_avatars()) {
        found.emplace(std::move(user_id), std::move(avatar_id));
    }
    return found;
}

}  // namespace

std::array<float, 4> App::clear_color() {
    const float c = std::round(12.0f * 180.0f / 255.0f) / 255.0f;
    return {c, c, c, 180.0f / 255.0f};
}

void App::update() {
    // The GUI time; the shared record stays locked for the whole frame, so the pages edit the live
    // settings in place and the sender sees a frame's changes together.
    const double now = gui_now();
    auto shared = shared_->lock();
    Config& config = shared->config;

    std::optional<MediaSnapshot> media;
    if (workers_.media) media = workers_.media->lock()->snapshot;

    update_album_art(media, now);
    update_style(config);
    if (!startup_notice_.empty()) push_toast(toasts_, now, icon::warning, std::exchange(startup_notice_, {}), theme_.amber);

    // The shortcut, the sidebar and the pages may change the page in this frame; it changes at the
    // end of the frame.
    Page page = page_;
    page_shortcut(page);

    const LyricsView lyrics = read_lyrics(workers_.lyrics.get(), media, config, *clock_);
    if (lyrics.sung_index != lyric_line_) {
        lyric_line_ = lyrics.sung_index;
        lyric_line_since_ = now;
    }

    const SysStats stats = workers_.stats ? workers_.stats->snapshot() : SysStats{};

    // The avatar VRChat reports goes to the catalog when it changes.
    const AvatarOsc avatar = window_osc_.avatar_snapshot();
    if (workers_.catalog && avatar.avatar_id && worn_avatar_id_ != avatar.avatar_id) {
        set_current_avatar_id(*workers_.catalog, *avatar.avatar_id);
        worn_avatar_id_ = avatar.avatar_id;
    }

    // The user's own avatars join the saved list (each once per run); the list keeps 120.
    const AvatarCatalog catalog = workers_.catalog ? catalog_snapshot(*workers_.catalog) : AvatarCatalog{};
    own_avatars_.apply(catalog, config.avatars);

    // The keyring's key once it has come; then the login cookie follows the session (signed out is
    // the empty text), but a saved login still waiting for the key keeps its sealed text as read.
    if (shared->keyring == KeyringState::Waiting && cookie_key_) {
        shared->keyring = take_cookie_key(*cookie_key_, protection_, workers_.session.get(), config, saved_config_);
        if (shared->keyring == KeyringState::Unreadable) shared->keyring_item = cookie_key_->lock()->item_label;
    }
    AuthStatus auth;
    if (workers_.session) auth = workers_.session->auth_status();
    if (workers_.session && !workers_.session->awaits_saved_login()) {
        std::string cookie = workers_.session->session_cookie().value_or(std::string());
        if (cookie != config.vrc_cookie) config.vrc_cookie = std::move(cookie);
    }
    ShareStatus share;
    if (workers_.share) {
        auto [text, total] = share_status_snapshot(*workers_.share);
        share = ShareStatus{std::move(text), total};
    }

    // The preview, composed exactly as the sender would.
    const Instant mono_now = clock_->now();
    const ComposeInputs inputs = make_compose_inputs(*shared, media, lyrics.line, stats, mono_now);
    const std::string composed = compose_chatbox(config, shared->compose_state, inputs, *clock_);
    if (composed != preview_text_) {
        if (!preview_text_.empty()) preview_changed_at_ = now;
        preview_text_ = composed;
    }

    if (shared->sending != sending_seen_) {
        sending_seen_ = shared->sending;
        if (sending_seen_) {
            push_toast(toasts_, now, icon::broadcast, "Sending to VRChat", theme_.green);
        } else {
            push_toast(toasts_, now, icon::stop_circle, "Stopped sending", theme_.text_dim);
        }
    }

    const bool playing = media && media->playing;
    const bool focused = focused_();
    request_repaint(focused || playing ? 0.016 : 0.25);
    // ImGui spreads fast input over frames; what it left queued waits for a frame, not for the pace.
    if (!GImGui->InputEventsQueue.empty()) request_repaint();

    const UiCtx ctx{*glow_texture_, now, page_since_, theme_};
    paint_background_layer(now);

    // The three columns in one window over the whole viewport.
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

    const PlaybackView playback{lyrics.status, media, album_art_ ? &*album_art_ : nullptr, lyrics.line,
                                lyric_line_since_};
    const PageView view{.ctx = ctx,
                        .page = page_,
                        .shared = *shared,
                        .now = mono_now,
                        .clock = *clock_,
                        .playback = playback,
                        .compose = inputs,
                        .composed = composed,
                        .preview_changed_at = preview_changed_at_,
                        .stats = stats,
                        .catalog = catalog,
                        .avatar = avatar,
                        .share = share,
                        .auth = auth,
                        .has_socket = window_osc_.has_socket(),
                        .window_focused = focused,
                        .player_avatars = players_current_avatars(workers_.session.get(), page_)};
    PageActions actions;
    page_columns([&](const ImRect& columns) {
        right_column(columns, [&] {
            if (pages_.preview_column) pages_.preview_column(view, config, buffers_, actions);
        });
        central_area(columns, ctx, page_, *shared, mono_now, [&](float e) {
            if (pages_.central) pages_.central(view, e, config, buffers_, actions);
        });
    });
    ImGui::End();

    // What the cards asked for, in one place.
    const PageEffects effects{.shared = *shared,
                              .osc = window_osc_,
                              .toasts = toasts_,
                              .theme = theme_,
                              .gui_now = now,
                              .now = mono_now,
                              .page = page,
                              .media_commands = &workers_.media_commands,
                              .lyrics = workers_.lyrics.get(),
                              .session = workers_.session.get()};
    carry_out_page_actions(actions, effects);

    // Notices above everything.
    paint_toasts_layer(now);

    window_osc_.flush_eye_height(*shared, clock_->now());

    if (page != page_) {
        page_ = page;
        page_since_ = now;
        buffers_.modules.dragging.reset();
    }

    // Save what changed; the lock ends with the frame.
    save_if_changed(config, shared->keyring, now);
    repaint_after_ = requested_repaint_after();
}

void App::update_style(const Config& config) {
    // The accent eases toward its target; the style follows only when it changed.
    const Rgba accent = animate_accent(accent_target(config));
    theme_ = make_theme(accent);
    style_cache_.apply(ImGui::GetStyle(), accent, theme_);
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
                push_toast(toasts_, now, icon::warning,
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
            push_toast(toasts_, now, icon::warning,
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
    if (workers_.covers) refresh_album_art(album_art_, media, now, *workers_.covers);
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
