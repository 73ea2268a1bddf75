#include "pages/modules_page.h"

#include <algorithm>

#include "engine/composer.h"
#include "engine/module_lines.h"
#include "pages/pending_cards.h"
#include "shell/motion.h"

namespace orvane {

bool drag_modules(std::optional<Module>& dragging, std::vector<Module>& order, const std::vector<ImRect>& cards,
                  bool button_down, std::optional<float> pointer_y) {
    if (!dragging) return false;
    if (!button_down) {
        dragging.reset();
        return false;
    }
    if (!pointer_y) return false;
    const auto it = std::find(order.begin(), order.end(), *dragging);
    if (it != order.end()) {
        const auto j = static_cast<std::size_t>(it - order.begin());
        auto middle = [&](std::size_t k) { return (cards[k].Min.y + cards[k].Max.y) / 2; };
        if (j > 0 && j - 1 < cards.size() && *pointer_y < middle(j - 1)) {
            std::swap(order[j], order[j - 1]);
        } else if (j + 1 < order.size() && j + 1 < cards.size() && *pointer_y > middle(j + 1)) {
            std::swap(order[j], order[j + 1]);
        }
    }
    return true;
}

void modules_page(const PageView& view, Config& config, ModulesBuffers& buffers, PageActions&, CardColumn& cards) {
    const Theme& theme = view.ctx.theme;
    const std::vector<Module> order = config.order;  // a swap during the frame leaves the loop alone
    const std::vector<std::string> previews =
        module_preview_lines(order, config, view.shared.compose_state, view.compose, view.clock);
    std::vector<ImRect> rects;
    rects.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Module m = order[i];
        const auto value = static_cast<std::uint8_t>(m);
        const bool on = module_enabled(m, config, ComposeState{});
        const float s = animate_bool(ImHashData(&value, 1, ImHashStr("module.drag")), buffers.dragging == m, 0.15f);
        const std::string& preview = i < previews.size() ? previews[i] : std::string();
        rects.push_back(cards.add(
            static_cast<unsigned>(i),
            [&](float t) {
                module_card_frame(theme, t, s, on, [&] { module_card_pending(theme, m, on, preview, buffers.dragging); });
            },
            2.0f));
    }
    if (!buffers.dragging) return;
    const ImGuiIO& io = ImGui::GetIO();
    const std::optional<float> pointer =
        ImGui::IsMousePosValid(&io.MousePos) ? std::optional<float>(io.MousePos.y) : std::nullopt;
    if (drag_modules(buffers.dragging, config.order, rects, ImGui::IsMouseDown(ImGuiMouseButton_Left), pointer)) {
        request_repaint();
    }
}

}  // namespace orvane
