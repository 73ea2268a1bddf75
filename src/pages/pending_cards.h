#pragma once
// Plain bodies for the cards whose own contents are still to come: a header line. Each is replaced by
// its page's own card.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/config.h"
#include "shell/palette.h"

namespace orvane {

// A card header with the card's icon and title.
void pending_card(const Theme& theme, unsigned icon, std::string_view title, std::string_view subtitle = {});

// The preview column's first card: its title, the text as it would be sent and its length.
void live_preview_pending(const Theme& theme, const std::string& shown, std::size_t units, bool typing_dots,
                          float invisible);

}  // namespace orvane
