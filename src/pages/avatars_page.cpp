#include "pages/avatars_page.h"

#include "pages/pending_cards.h"
#include "shell/icons.h"

namespace orvane {

void avatars_page(const PageView& view, Config&, AvatarsBuffers&, PageActions&, CardColumn& cards) {
    const Theme& theme = view.ctx.theme;
    cards.framed_card(0, [&] { pending_card(theme, icon::users, "Your avatars"); });
    cards.framed_card(1, [&] {
        pending_card(theme, icon::plus_circle, "Add an avatar", "Paste an avatar ID (avtr_\u2026) and a name");
    });
    cards.framed_card(2, [&] { pending_card(theme, icon::eye, "Seen in your world"); });
}

}  // namespace orvane
