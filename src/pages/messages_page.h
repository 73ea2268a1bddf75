#pragma once
// The Messages page: the rotating status messages and the text style.
#include "pages/card_column.h"
#include "shell/page_frame.h"

namespace orvane {

void messages_page(const PageView& view, Config& config, PageActions& actions, CardColumn& cards);

}  // namespace orvane
