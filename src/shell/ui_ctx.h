#pragma once
// What every part of the window receives each frame: the glow texture, the GUI time, the time of the
// last page change and the frame's colours.
#include "shell/painters.h"
#include "shell/palette.h"

namespace orvane {

struct UiCtx {
    UserTexture& glow;
    double now = 0.0;         // GUI seconds
    double page_since = 0.0;  // GUI seconds of the last page change
    const Theme& theme;
};

}  // namespace orvane
