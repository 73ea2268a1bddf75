/*
 * Draws the page named by the view, and hands the frame update a table with this router and the
 * preview column. The entrance value sets both the opacity and the downward offset, and then one
 * page function fills a shared CardColumn, which is finished last. Each page gets only its own
 * part of the buffers.
 */
#include "pages/router.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "pages/avatar_size_page.h"
#include "pages/avatars_page.h"
#include "pages/card_column.h"
#include "pages/home_page.h"
#include "pages/lyrics_page.h"
#include "pages/messages_page.h"
#include "pages/modules_page.h"
#include "pages/preview_column.h"
#include "pages/settings_page.h"
#include "shell/widgets.h"

namespace orvane {

void page_router(const PageView& view, float entrance, Config& config, PageBuffers& buffers, PageActions& actions) {
    // The page slides up 26 px while it fades in.
    std::optional<OpacityScope> fade;
    float e = 1.0f;
    // An infinite or NaN entrance leaves `e` at 1 and `fade` empty, so the page is drawn settled.
    // The optional outlives this block, so the fade also covers the cards below.
    if (std::isfinite(entrance)) {
        e = std::clamp(entrance, 0.0f, 1.0f);
        fade.emplace(e);
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Rounded to 1/32 px: at e = 0.3 the offset of 18.2 px becomes 18.1875.
    window->DC.CursorPos.y += std::round((1 - e) * 26 * 32) / 32;

    CardColumn cards(view.ctx.page_since, view.ctx.theme);
    switch (view.page) {
        case Page::Home: home_page(view, config, actions, cards); break;
        case Page::Lyrics: lyrics_page(view, config, actions, cards); break;
        case Page::Modules: modules_page(view, config, buffers.modules, actions, cards); break;
        case Page::Messages: messages_page(view, config, buffers.messages, actions, cards); break;
        case Page::Avatars: avatars_page(view, config, buffers.avatars, actions, cards); break;
        case Page::AvatarSize: avatar_size_page(view, config, actions, cards); break;
        case Page::Settings: settings_page(view, config, buffers.login, actions, cards); break;
    }
    cards.finish();
}

PageTable page_table() {
    PageTable table;
    table.central = page_router;
    table.preview_column = [](const PageView& view, Config& config, PageBuffers& buffers, PageActions& actions) {
        preview_column(view, config, buffers.preview, actions);
    };
    return table;
}

}  // namespace orvane
