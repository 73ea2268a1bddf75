#pragma once
// Plain bodies for the cards whose own contents are still to come: a header line, and for the module
// cards the drag handle that reorders them. Each is replaced by its page's own card.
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

// A module card's header row: the drag handle (a drag that starts on it sets `dragging_module` to
// the module), the icon tile, the name and the preview line.
void module_card_pending(const Theme& theme, Module module, bool enabled, const std::string& preview,
                         std::optional<Module>& dragging_module);

}  // namespace orvane
