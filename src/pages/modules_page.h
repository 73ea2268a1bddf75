#pragma once
// The Modules page: one card per chatbox module in the saved order, reordered by dragging a card's
// handle. A card's header shows the module's icon, name and live preview line, its switch and a
// chevron; a click on the name or the chevron slides the module's options open below.
#include <optional>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/config.h"
#include "pages/card_column.h"
#include "shell/page_frame.h"
#include "sources/sys_stats.h"

namespace orvane {

// One frame of a module drag, after the cards: `cards` are the cards' rectangles in drawing order.
// Releases the drag when the button is up; otherwise swaps the dragged module with its neighbour once
// the pointer passes that card's middle (one place per frame). Gives whether another frame is wanted.
bool drag_modules(std::optional<Module>& dragging, std::vector<Module>& order, const std::vector<ImRect>& cards,
                  bool button_down, std::optional<float> pointer_y);

// The visible height of a card's options body while it slides open or closed, at openness t in
// (0, 1): 10 on the very first opening (nothing measured yet), else t × the measured height; rounded
// to 1/32.
float reveal_height(bool open, std::optional<float> measured, float t);

// The Platform card's line for the detection result.
std::string_view platform_text(VrMode mode);

// Whether the countdown date needs the format hint (the composer cannot read it).
bool countdown_hint_shown(std::string_view countdown_date);

void modules_page(const PageView& view, Config& config, ModulesBuffers& buffers, PageActions& actions,
                  CardColumn& cards);

}  // namespace orvane
