/*
 * Holds each card's gap back until the next card is added, so that finish() can put the page's end
 * space there instead; a page with no cards gets neither.
 */
#include "pages/card_column.h"

#include "shell/motion.h"
#include "shell/widgets.h"

namespace orvane {

ImRect CardColumn::framed_card(unsigned slot, const std::function<void()>& body) {
    return add(slot, [&](float t) { card_frame(theme_, t, body); });
}

ImRect CardColumn::bare_card(unsigned slot, const std::function<void()>& body) {
    return add(slot, [&](float t) { card_body(t, body); });
}

ImRect CardColumn::add(unsigned slot, const std::function<void(float)>& card, float gap) {
    if (gap_) vertical_space(*gap_);
    const ImRect rect = fade_in(start_, slot, card);
    gap_ = gap;
    return rect;
}

void CardColumn::finish() {
    if (gap_) vertical_space(page_end_space);
}

}  // namespace orvane
