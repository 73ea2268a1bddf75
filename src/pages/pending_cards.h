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


}  // namespace orvane
