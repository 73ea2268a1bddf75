#include "pages/messages_page.h"

#include "pages/pending_cards.h"
#include "shell/icons.h"

namespace orvane {

void messages_page(const PageView& view, Config&, PageActions&, CardColumn& cards) {
    const Theme& theme = view.ctx.theme;
    cards.framed_card(0, [&] {
        pending_card(theme, icon::chat_circle_text, "Status messages", "Shown one at a time, rotated. AFK replaces them.");
    });
    cards.framed_card(2, [&] {
        pending_card(theme, icon::text_aa, "Text style", "Applies to the header and status messages");
    });
}

}  // namespace orvane
