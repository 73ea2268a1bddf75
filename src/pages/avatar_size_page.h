#pragma once
// The Avatar size page: the eye height, presets, and changing the size live in VRChat.
#include "engine/avatar_osc.h"
#include "pages/card_column.h"
#include "shell/page_frame.h"

namespace orvane {

// The height the avatar has without scaling: the first eye height VRChat reported, else 1.6 m.
float normal_eye_height(const AvatarOsc& avatar);

void avatar_size_page(const PageView& view, Config& config, PageActions& actions, CardColumn& cards);

}  // namespace orvane
