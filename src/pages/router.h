#pragma once
// The page router: the current page's cards in the central area, sliding up while the page fades
// in, and the table of pages the frame update calls.
#include "shell/page_frame.h"

namespace orvane {

// The cards of `view.page`; `entrance` is the page's entrance value 0..1 (a value that is not a
// number shows the page settled).
void page_router(const PageView& view, float entrance, Config& config, PageBuffers& buffers, PageActions& actions);

// The router and the preview column, for App creation.
PageTable page_table();

}  // namespace orvane
