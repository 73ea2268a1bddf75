#pragma once
// The cards of a page, top to bottom: each fades in by its slot after the page change, framed or
// bare, with the standard gap between two and the page's end space after the last.
#include <functional>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "shell/card_frames.h"
#include "shell/palette.h"

namespace orvane {

class CardColumn {
public:
    CardColumn(double start, const Theme& theme) : start_(start), theme_(theme) {}

    // A card in the standard frame; gives the frame's rectangle.
    ImRect framed_card(unsigned slot, const std::function<void()>& body);
    // A card that draws its own frame.
    ImRect bare_card(unsigned slot, const std::function<void()>& body);
    // A card drawn by `card` with its fade value, followed by `gap` before the next one.
    ImRect add(unsigned slot, const std::function<void(float)>& card, float gap = card_gap);
    // The last card left its own space after itself.
    void no_gap_after() { gap_ = 0.0f; }
    // The space after the last card.
    void finish();

private:
    double start_;
    const Theme& theme_;
    std::optional<float> gap_;  // before the next card; none before the first
};

}  // namespace orvane
