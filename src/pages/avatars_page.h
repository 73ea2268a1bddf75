#pragma once
// The Avatars page: the saved avatars, adding one by its id, and the avatars seen in the world.
#include "pages/card_column.h"
#include "shell/page_frame.h"

namespace orvane {

void avatars_page(const PageView& view, Config& config, AvatarsBuffers& buffers, PageActions& actions,
                  CardColumn& cards);

}  // namespace orvane
