#pragma once
// The right-hand column: the live preview of the chatbox and the quick actions.
#include <string>

#include "shell/page_frame.h"

namespace orvane {

// The composed text as the preview shows it: without a final invisible-bubble pair.
std::string shown_preview_text(const std::string& composed);

void preview_column(const PageView& view, Config& config, PreviewBuffers& buffers, PageActions& actions);

}  // namespace orvane
