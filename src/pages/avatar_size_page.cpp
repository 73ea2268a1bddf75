#include "pages/avatar_size_page.h"

#include "pages/pending_cards.h"
#include "shell/icons.h"

namespace orvane {

float normal_eye_height(const AvatarOsc& avatar) { return avatar.first_eye_height.value_or(1.6f); }

void avatar_size_page(const PageView& view, Config&, PageActions&, CardColumn& cards) {
    const Theme& theme = view.ctx.theme;
    cards.framed_card(0, [&] { pending_card(theme, icon::person_arms_spread, "Your size"); });
    cards.framed_card(1, [&] { pending_card(theme, icon::sparkle, "Presets", "One click to a size"); });
    cards.framed_card(2, [&] { pending_card(theme, icon::plugs_connected, "VRChat", "Sent over OSC to /avatar/eyeheight"); });
}

}  // namespace orvane
