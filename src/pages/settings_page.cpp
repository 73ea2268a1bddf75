/*
 * Draws the five cards of the settings page anew each frame and holds no state of its own. Edits
 * go straight into the config or the login buffers, while work such as signing in, sending a test
 * message or opening a page is only noted in PageActions for the caller. The texts, colours and
 * flags that depend on state come from the small functions after the cards, which do no drawing.
 * Within a card the vertical gaps are made by hand: NoRowSpacing removes ImGui's own, and space()
 * adds each one.
 */
#include "pages/settings_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include <misc/cpp/imgui_stdlib.h>
#include <sodium.h>

#include "shell/icons.h"
#include "shell/layout.h"
#include "shell/motion.h"
#include "shell/page_actions.h"
#include "shell/painters.h"
#include "shell/strokes.h"
#include "shell/widgets.h"
#include "sources/lyrics_client.h"
#include "vrchat/avatar_share.h"

namespace orvane {

namespace {

// Both limits must be multiples of the step. clamp_connection_settings rounds after it clamps, so
// a minimum of 1.7 would come out as 1.5, below the limit.
constexpr float interval_min = 1.5f;
constexpr float interval_max = 10.0f;
constexpr float interval_step = 0.5f;

// Space below the last item; card bodies run with no spacing of their own between rows.
void space(float px) { ImGui::Dummy(ImVec2(0, px)); }

// Sets the vertical item spacing to 0 for the life of the object and keeps the horizontal one,
// which SameLine still uses. The destructor pops it on an early return too. Copying is deleted
// because a copy would pop a style variable it never pushed.
struct NoRowSpacing {
    NoRowSpacing() { ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0)); }
    ~NoRowSpacing() { ImGui::PopStyleVar(); }
    NoRowSpacing(const NoRowSpacing&) = delete;
    NoRowSpacing& operator=(const NoRowSpacing&) = delete;
};

// A single-line edit with the cards' inner margin.
bool text_edit(const char* id, float width, std::string& text, const char* hint = nullptr,
               ImGuiInputTextFlags flags = 0) {
    // The vertical padding of 7 decides the height of the edit, which the callers count on when
    // they centre it in a row.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10, 7));
    ImGui::SetNextItemWidth(width);
    const bool changed = hint ? ImGui::InputTextWithHint(id, hint, &text, flags) : ImGui::InputText(id, &text, flags);
    ImGui::PopStyleVar();
    return changed;
}

// Wipes a secret and ImGui's own copies of the edit that held it, once that edit is no longer active.
void wipe_edit_secret(std::string& secret, ImGuiID edit) {
    wipe_secret(secret);
    ImGuiInputTextState& state = GImGui->InputTextState;
    // ImGui keeps one text state for all edits. Another ID here means the buffers now belong to a
    // different edit, whose text must stay.
    if (state.ID != edit) return;
    // While an edit is active ImGui works from its own buffer and not from the string, so the edit
    // is ended before that buffer is zeroed.
    if (ImGui::GetActiveID() == edit) ImGui::ClearActiveID();
    // sodium_memzero is used because a compiler may drop a plain memset on memory that is not read
    // again.
    for (ImVector<char>* copy : {&state.TextA, &state.TextToRevertTo, &state.CallbackTextBackup}) {
        if (!copy->empty()) sodium_memzero(copy->Data, static_cast<std::size_t>(copy->Size));
    }
    state.TextLen = 0;
}

// Measures a pill before it is drawn, so that row_with_right_pill can place it and sign_in_form
// can leave room for it. Icon, two spaces and label are measured as one text, plus 28 px: a text
// 90 px wide gives 118. The font size must stay equal to the one the button uses.
float pill_width(std::string_view icon_text, std::string_view label_text) {
    const std::string text = std::string(icon_text) + "  " + std::string(label_text);
    return text_size(font_of(Family::Proportional), 13.5f, text).x + 28;
}

// A row with `left` drawn from its start and a secondary pill at its right end; true when clicked.
bool row_with_right_pill(unsigned glyph, std::string_view label_text, const Theme& theme,
                         const std::function<void()>& left) {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    // The group turns both halves into one item, so the next row starts below the taller of them,
    // whatever positions were set inside.
    ImGui::BeginGroup();
    ImGui::SetCursorScreenPos(ImVec2(top.x, top.y + 5));  // 24 high beside a 34 high pill
    left();
    const std::string icon_text = glyph_text(glyph);
    // In a row 500 px wide a pill of 118 px starts 382 px from the left. The position is absolute,
    // so a long left part does not push the pill away.
    ImGui::SetCursorScreenPos(ImVec2(top.x + width - pill_width(icon_text, label_text), top.y));
    const bool clicked = pill_button(theme, true, icon_text, label_text, NAN).clicked;
    ImGui::EndGroup();
    return clicked;
}

// --- Connection -------------------------------------------------------------------------------------

void grid_label(std::string_view text, const Theme& theme, ImVec2 top, float control_height) {
    // Centres a label counted as 16 px high: beside a control 30 px high it starts 7 px below the
    // top of the row.
    ImGui::SetCursorScreenPos(ImVec2(top.x, top.y + (control_height - 16) / 2));
    label(text, 14, theme.text_dim);
}

// Lays out two columns by hand: labels at the left edge and controls 96 + 16 = 112 px to the right
// of it. Each row reads its top before the label moves the cursor, so label and control hang from
// the same height.
void connection_grid(const Theme& theme, Config& config) {
    constexpr float label_width = 96;
    constexpr float across = 16;
    const float x = ImGui::GetCursorScreenPos().x;
    const float control_x = x + label_width + across;
    auto row = [&](std::string_view name, float control_height, const std::function<void()>& control) {
        const ImVec2 top = ImGui::GetCursorScreenPos();
        grid_label(name, theme, top, control_height);
        ImGui::SetCursorScreenPos(ImVec2(control_x, top.y));
        control();
    };

    row("IP address", 30, [&] { text_edit("##ip", 170, config.ip); });
    space(10);
    const float frame = ImGui::GetFrameHeight();
    row("Port", frame, [&] {
        // DragInt edits an int, so the port goes through a copy. The value is clamped once more
        // before it is narrowed to 16 bits, where 65536 would turn into 0.
        int port = config.port;
        ImGui::SetNextItemWidth(170);
        if (ImGui::DragInt("##port", &port, 0.25f, 1, 65535, "%d", ImGuiSliderFlags_AlwaysClamp)) {
            config.port = static_cast<std::uint16_t>(std::clamp(port, 1, 65535));
        }
    });
    space(10);
    row("Update every", frame, [&] {
        ImGui::SetNextItemWidth(260);
        float secs = config.interval_secs;
        // The value is written beside the slider, where the handle never covers it.
        if (ImGui::SliderFloat("##interval", &secs, interval_min, interval_max, "", ImGuiSliderFlags_AlwaysClamp)) {
            // The slider moves freely, and the clamp then snaps the stored value: 3.3 becomes 3.5.
            // The text beside it is made from the config after this, so it shows the snapped value
            // in the same frame.
            config.interval_secs = secs;
            clamp_connection_settings(config);
        }
        ImGui::SameLine();
        // The longest text is "10.0 s", since connection_card has clamped the interval before the
        // grid is drawn.
        char shown[16];
        std::snprintf(shown, sizeof shown, "%.1f s", static_cast<double>(config.interval_secs));
        label(shown, 13, theme.text_main);
    });
}

void connection_card(const PageView& view, Config& config, PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    NoRowSpacing rows;
    // Must come before the grid, so that the port and the interval start from allowed values
    // whatever the config held.
    clamp_connection_settings(config);
    card_header(theme, icon::plugs_connected, "Connection", "VRChat listens on 127.0.0.1:9000 by default");
    space(12);
    connection_grid(theme, config);
    space(6);
    const OscStatus status = osc_status_text(theme, view.shared);
    // The badge is drawn by a callback that runs inside the call, so capturing the local `status`
    // by reference is enough.
    if (row_with_right_pill(icon::paper_plane_tilt, "Send test message", theme, [&] {
            badge(status.title, status.colour, view.shared.listening == ListenState::Listening);
        })) {
        actions.send_test_message = true;
    }
    space(8);
    divider(theme);
    space(8);
    toggle_row(theme, config.typing_indicator, "Typing indicator",
               "Show the typing bubble while you write a quick message");
    space(6);
    toggle_row(theme, config.notify_sound, "Notification sound", "Play the chatbox sound on every update");
}

// --- VRChat account -----------------------------------------------------------------------------------

constexpr const char* account_note =
    "The password goes to VRChat once and is not stored. Only the login cookie is kept, sealed with a key "
    "in your desktop's keyring; without a keyring the sign-in lasts until the program ends.";

void sign_in_form(const Theme& theme, bool can_submit, LoginBuffers& login, PageActions& actions) {
    // Room for any usual password, so typing does not leave copies behind in freed memory.
    if (login.password.capacity() < 128) login.password.reserve(128);
    // The 28 high edits centred beside the 34 high button; up to 210 wide, they share what the button
    // leaves of the row.
    const std::string sign_in_icon = glyph_text(icon::sign_in);
    // The two spacings are the gaps left by the two SameLine calls. With 500 px, a pill of 100 and
    // a spacing of 8, the room is 384 and each edit gets 192. Below 160 px of room the edits stay
    // at 80 and the row grows past the card's width.
    const float room =
        ImGui::GetContentRegionAvail().x - pill_width(sign_in_icon, "Sign in") - 2 * ImGui::GetStyle().ItemSpacing.x;
    const float edit_width = std::clamp(room / 2, 80.0f, 210.0f);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(top + ImVec2(0, 3));
    text_edit("##vrc-name", edit_width, login.name, "VRChat name or email");
    ImGui::SameLine();
    text_edit("##vrc-password", edit_width, login.password, "Password",
              ImGuiInputTextFlags_Password | ImGuiInputTextFlags_NoUndoRedo);
    // Must be read right after the password edit, because the next item replaces the last item ID.
    const ImGuiID password_edit = ImGui::GetItemID();
    ImGui::SameLine();
    // SameLine returns to the height of the edits, 3 px down, so the button is set back to the top
    // of the row.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top.y));
    ImGui::BeginDisabled(!can_submit);
    const bool clicked = pill_button(theme, false, sign_in_icon, "Sign in", NAN).clicked;
    ImGui::EndDisabled();
    if (clicked) {
        // The name is copied and stays in its edit, while the password is moved into the request.
        // The wipe has to follow the move, or an empty password would be sent. It clears what is
        // left in the string and in ImGui's buffers, and the next frame reserves the room again.
        actions.sign_in = SignInRequest{login.name, std::move(login.password)};
        wipe_edit_secret(login.password, password_edit);
    }
}

void two_factor_form(const Theme& theme, bool can_submit, LoginBuffers& login, PageActions& actions) {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(top + ImVec2(0, 3));
    text_edit("##vrc-code", 110, login.code, "123456");
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top.y));
    ImGui::BeginDisabled(!can_submit);
    const bool clicked = pill_button(theme, false, glyph_text(icon::shield_check), "Verify code", NAN).clicked;
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top.y + 9));
    label("From your authenticator app", 12, theme.text_faint);
    if (clicked) {
        // The request keeps a copy and the edit is emptied, so another attempt starts from a blank
        // field.
        actions.submit_code = login.code;
        login.code.clear();
    }
}

// account_form turns the sign-in state into flags that choose between the signed-in row and the
// forms. When a code is wanted, the code row is added below the name and password, which stay in
// view. The state line, the keyring line and the note follow in either case.
void account_card(const PageView& view, LoginBuffers& login, PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    NoRowSpacing rows;
    card_header(theme, icon::user_circle, "VRChat account", "Sign in to open the avatar each player in your world wears");
    space(12);
    const AuthStatus& status = view.auth;
    const AccountForm form = account_form(status);
    if (form.signed_in) {
        if (row_with_right_pill(icon::sign_out, "Sign out", theme, [&] {
                badge("Signed in", theme.green, true);
                ImGui::SameLine(0, 10);
                ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, ImGui::GetCursorScreenPos().y + 3));
                label(status.text, 13.5f, theme.text_main);
            })) {
            actions.sign_out = true;
        }
    } else {
        sign_in_form(theme, form.can_submit, login, actions);
        if (form.code_row) {
            space(8);
            two_factor_form(theme, form.can_submit, login, actions);
        }
    }
    space(6);
    const ColouredText line = account_state_line(theme, status);
    label(line.text, 12.5f, line.colour);
    // While the keyring has not given its key (or cannot), say so: a saved login waits for it.
    if (const auto keyring = keyring_line(theme, view.shared.keyring, view.shared.keyring_item)) {
        space(2);
        // A wrap position of 0 wraps at the right end of the content area, so a long keyring text
        // continues on a new line.
        ImGui::PushTextWrapPos(0.0f);
        label(keyring->text, 12.5f, keyring->colour);
        ImGui::PopTextWrapPos();
    }
    space(4);
    ImGui::PushTextWrapPos(0.0f);
    label(account_note, 12, theme.text_faint);
    ImGui::PopTextWrapPos();
}

// --- Public avatar search ------------------------------------------------------------------------------

void avatar_search_card(const PageView& view, Config& config, PageActions& actions) {
    const Theme& theme = view.ctx.theme;
    NoRowSpacing rows;
    card_header(theme, icon::magnifying_glass, "Public avatar search", "Help build the index the website searches");
    space(12);
    toggle_row(theme, config.share_avatars, "Share avatars I see",
               "Sends the avatar ID and name to the public index. Player names are not sent.");
    // With sharing off the card ends here, and the address keeps its value in the config for when
    // sharing is turned on again.
    if (!config.share_avatars) return;
    space(8);
    label("Index", 12, theme.text_dim);
    space(4);
    text_edit("##index-url", 360, config.index_url);
    space(8);
    // Taken after the edit, so the button follows the address as typed in this frame.
    const std::string site = open_search_address(config.index_url);
    auto status_badge = [&] {
        badge(view.share.text, share_status_colour(theme, view.share.text), view.share.shared_total > 0);
    };
    if (site.empty()) {
        // Without a pill, 5 px above and below the 24 px badge give the same 34 px as the row with
        // one. The text underneath then does not jump while an address is being typed.
        ImGui::SetCursorScreenPos(ImGui::GetCursorScreenPos() + ImVec2(0, 5));
        status_badge();
        space(5);
    } else if (row_with_right_pill(icon::arrow_square_out, "Open search", theme, status_badge)) {
        actions.open_url = site;
    }
    space(4);
    ImGui::PushTextWrapPos(0.0f);
    label("Avatars of people in your world need the VRChat sign-in above. Only the avatar ID and name leave your PC.",
          12, theme.text_faint);
    ImGui::PopTextWrapPos();
}

// --- Accent colour ----------------------------------------------------------------------------------------

void accent_swatch(const UiCtx& ctx, Accent accent, Config& config) {
    const Rgba colour = accent_color(accent);
    // Dims with the disabled row while the album art decides the colour.
    const StyleAlpha dims;
    // The enum value is unique within the "accent" ID scope pushed by accent_card. Two IDs derived
    // from it keep the selection and hover animations apart.
    const ImGuiID id = ImGui::GetID(static_cast<int>(accent));
    const Response r = allocate_exact(ImVec2(40, 40), Sense::Click, id);
    const ImVec2 c = r.rect.GetCenter();
    const float s = animate_bool(derived_id(id, "selected"), config.accent == accent, 0.3f);
    const float h = animate_bool(derived_id(id, "hover"), r.hovered);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (s > 0) {
        const Rgba ring = at_alpha(colour, static_cast<std::uint8_t>(255 * std::min(s, 1.0f)));
        // The ring grows from a radius of 15 to 19. ease_out_back runs a little past its end
        // before it settles, so the ring briefly overshoots.
        stroke_circle(dl, c, 15 + 4 * ease_out_back(s), 2.0f, ring);
    }
    paint_texture(dl, ctx.glow, ImRect(c - ImVec2(30, 30), c + ImVec2(30, 30)),
                  at_alpha(colour, static_cast<std::uint8_t>(std::min(90 * h, 255.0f))));
    // The radius is 13 at rest, 14.5 under the pointer, 12 when selected and 13.5 when both, which
    // leaves a gap to the ring.
    fill_circle(dl, c, 13 + 1.5f * h - s, colour);
    // The check mark appears halfway through the animation at 7 px and grows to 14, centred anew
    // from its measured size.
    if (s > 0.5f) {
        const std::string check = glyph_text(icon::check);
        const float size = 14 * s;
        const ImVec2 extent = text_size(font_of(Family::Proportional), size, check);
        const ImVec2 at = c - extent * 0.5f;
        const ImU32 mark = to_imgui(white);
        probe_text(check, at, size, mark, font_of(Family::Proportional), check);
        dl->AddText(font_of(Family::Proportional), size, at, mark, check.c_str());
    }
    if (r.hovered && !ui_disabled()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("%s", std::string(accent_name(accent)).c_str());
    }
    // Set after the drawing, so the ring and the check begin to move on the next frame.
    if (r.clicked) config.accent = accent;
}

void accent_card(const PageView& view, Config& config) {
    const Theme& theme = view.ctx.theme;
    NoRowSpacing rows;
    card_header(theme, icon::palette, "Accent colour");
    space(12);
    // Only the swatches are disabled. The toggle stays outside, or "Match album art" could not be
    // switched off again. The chosen accent is left in the config meanwhile.
    ImGui::BeginDisabled(config.accent_from_art);
    ImGui::PushID("accent");
    for (std::size_t i = 0; i < all_accents.size(); ++i) {
        if (i) ImGui::SameLine(0, 12);
        accent_swatch(view.ctx, all_accents[i], config);
    }
    ImGui::PopID();
    ImGui::EndDisabled();
    space(4);
    toggle_row(theme, config.accent_from_art, "Match album art", "Take the colour from the song that's playing");
}

// --- About ------------------------------------------------------------------------------------------------

void about_card(const PageView& view) {
    const Theme& theme = view.ctx.theme;
    NoRowSpacing rows;
    const Response logo = allocate_exact(ImVec2(44, 60), Sense::Hover, 0);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 c = logo.rect.GetCenter();
    paint_texture(dl, view.ctx.glow, ImRect(c - ImVec2(60, 60), c + ImVec2(60, 60)), at_alpha(theme.accent_color, 50));
    // Moves the logo by up to 2 px either way, with one cycle in 2π / 1.8, about 3.5, units of
    // `now`. Only the painted rectangle moves, so the text beside it stays still.
    const float bob = 2 * std::sin(1.8f * static_cast<float>(view.ctx.now));
    paint_logo(dl, ImRect(logo.rect.Min + ImVec2(0, bob), logo.rect.Max + ImVec2(0, bob)), theme.accent_color,
               view.ctx.now, 0.3f);
    ImGui::SameLine(0, 10);
    ImGui::BeginGroup();
    // Brings back 2 px between the text lines, which NoRowSpacing had set to 0.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2));
    // The spacing adds its 2 px after this item, so the title starts 6 px down.
    space(6 - 2);
    label("Orvane Chatbox", 16, theme.text_main, Family::Display);
    label(about_version_line(), 12, theme.text_dim);
    label(lyrics_credit(), 12, theme.text_faint);
    ImGui::PopStyleVar();
    ImGui::EndGroup();
}

}  // namespace

// --- decisions ----------------------------------------------------------------------------------------------

ColouredText account_state_line(const Theme& theme, const AuthStatus& status) {
    using K = AuthStatus::Kind;
    // `status.text` is a name when signed in and a message on an error. There is no default label,
    // so a compiler that checks enum switches can point out a kind added later, and the last
    // return covers a value outside the enum.
    switch (status.kind) {
        case K::SignedOut: return {"Not signed in", theme.text_faint};
        case K::Checking: return {"Checking the saved login\u2026", theme.text_dim};
        case K::Working: return {"Talking to VRChat\u2026", theme.text_dim};
        case K::NeedsCode: return {"VRChat wants your 2FA code", theme.amber};
        case K::SignedIn: return {"Signed in as " + status.text, theme.green};
        case K::Error: return {status.text, theme.red};
    }
    return {"Not signed in", theme.text_faint};
}

std::optional<ColouredText> keyring_line(const Theme& theme, KeyringState state, std::string_view item_label) {
    // Waiting is dim because it may still end well, while the two failures are amber. Ready gives
    // no value, and account_card then leaves out the line and its gap.
    switch (state) {
        case KeyringState::Ready: return std::nullopt;
        case KeyringState::Waiting: return ColouredText{std::string(keyring_state_text(state)), theme.text_dim};
        case KeyringState::Unavailable: return ColouredText{std::string(keyring_state_text(state)), theme.amber};
        case KeyringState::Unreadable: return ColouredText{unreadable_key_text(item_label), theme.amber};
    }
    return std::nullopt;
}

AccountForm account_form(const AuthStatus& status) {
    using K = AuthStatus::Kind;
    // Only Working blocks the buttons. While a saved login is being checked, the form can already
    // be used.
    return AccountForm{.signed_in = status.kind == K::SignedIn,
                       .code_row = status.kind == K::NeedsCode,
                       .can_submit = status.kind != K::Working};
}

Rgba share_status_colour(const Theme& theme, std::string_view status) {
    // The match is by prefix and case, so rewording a status elsewhere can change its colour.
    // "Shared 12" is green and "Sharing" is dim, while an unknown or empty text falls through to
    // amber.
    if (status.starts_with("Shared")) return theme.green;
    for (std::string_view dim : {"Sign in", "Waiting", "Sharing"}) {
        if (status.starts_with(dim)) return theme.text_dim;
    }
    return theme.amber;
}

std::string open_search_address(std::string_view index_url) {
    std::string site = index_site_base(index_url);
    // The test is made on the derived site and not on the typed text. An empty result makes
    // avatar_search_card draw the badge without a button.
    if (!site.starts_with("https://") && !site.starts_with("http://")) return {};
    return site;
}

void clamp_connection_settings(Config& config) {
    if (config.port < 1) config.port = 1;
    float secs = config.interval_secs;
    // Clamping and rounding would both pass NaN through, so a value that is not finite is replaced
    // by 2 s first.
    if (!std::isfinite(secs)) secs = 2.0f;
    // 7.26 / 0.5 = 14.52 rounds to 15 and gives 7.5. Multiples of 0.5 are exact in a float, so
    // running this every frame does not make the value drift.
    secs = std::round(std::clamp(secs, interval_min, interval_max) / interval_step) * interval_step;
    if (secs != config.interval_secs) config.interval_secs = secs;
}

std::string about_version_line() { return "Version 0.6 \u00B7 C++20 and Dear ImGui, built for Linux"; }

std::string lyrics_credit() {
    std::string_view host = kLyricsBaseUrl;
    if (const auto scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
    host = host.substr(0, host.find('/'));
    return "Lyrics provided by " + std::string(host);
}

void settings_page(const PageView& view, Config& config, LoginBuffers& login, PageActions& actions,
                   CardColumn& cards) {
    // Each card is given only what it may change: the account card gets the login buffers but no
    // config, the accent card the config but no actions, and the about card just the view.
    cards.framed_card(0, [&] { connection_card(view, config, actions); });
    cards.framed_card(1, [&] { account_card(view, login, actions); });
    cards.framed_card(2, [&] { avatar_search_card(view, config, actions); });
    cards.framed_card(3, [&] { accent_card(view, config); });
    cards.framed_card(4, [&] { about_card(view); });
}

}  // namespace orvane
