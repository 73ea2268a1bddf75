/*
 * Draws a card body that is nothing more than the shared header, passing its arguments straight
 * through.
 */
#include "pages/pending_cards.h"

#include "shell/icons.h"
#include "shell/motion.h"
#include "shell/painters.h"
#include "shell/widgets.h"

namespace orvane {

void pending_card(const Theme& theme, unsigned icon, std::string_view title, std::string_view subtitle) {
    card_header(theme, icon, title, subtitle);
}

}  // namespace orvane
