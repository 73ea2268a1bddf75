#pragma once
// The Lyrics page: the song's lyrics as they are sung, and the lyrics settings.
#include "pages/card_column.h"
#include "shell/page_frame.h"

namespace orvane {

void lyrics_page(const PageView& view, Config& config, PageActions& actions, CardColumn& cards);

}  // namespace orvane
