#include "pages/settings_page.h"

#include "pages/pending_cards.h"
#include "shell/icons.h"

namespace orvane {

void settings_page(const PageView& view, Config&, LoginBuffers&, PageActions&, CardColumn& cards) {
    const Theme& theme = view.ctx.theme;
    cards.framed_card(0, [&] {
        pending_card(theme, icon::plugs_connected, "Connection", "VRChat listens on 127.0.0.1:9000 by default");
    });
    cards.framed_card(1, [&] {
        pending_card(theme, icon::user_circle, "VRChat account", "Sign in to open the avatar each player in your world wears");
    });
    cards.framed_card(2, [&] {
        pending_card(theme, icon::magnifying_glass, "Public avatar search", "Help build the index the website searches");
    });
    cards.framed_card(3, [&] { pending_card(theme, icon::palette, "Accent colour"); });
    cards.framed_card(4, [&] { pending_card(theme, icon::info, "About"); });
}

}  // namespace orvane
