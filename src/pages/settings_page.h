#pragma once
// The Settings page: connection, VRChat account, public avatar search, accent colour and about.
#include "pages/card_column.h"
#include "shell/page_frame.h"

namespace orvane {

void settings_page(const PageView& view, Config& config, LoginBuffers& login, PageActions& actions,
                   CardColumn& cards);

}  // namespace orvane
