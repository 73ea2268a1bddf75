#pragma once
// The Modules page: one card per chatbox module in the saved order, reordered by dragging a card's
// handle.
#include <optional>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/config.h"
#include "pages/card_column.h"
#include "shell/page_frame.h"

namespace orvane {

// One frame of a module drag, after the cards: `cards` are the cards' rectangles in drawing order.
// Releases the drag when the button is up; otherwise swaps the dragged module with its neighbour once
// the pointer passes that card's middle (one place per frame). Gives whether another frame is wanted.
bool drag_modules(std::optional<Module>& dragging, std::vector<Module>& order, const std::vector<ImRect>& cards,
                  bool button_down, std::optional<float> pointer_y);

void modules_page(const PageView& view, Config& config, ModulesBuffers& buffers, PageActions& actions,
                  CardColumn& cards);

}  // namespace orvane
