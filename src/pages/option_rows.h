#pragma once
// Option controls that several pages share: a single-line text edit on a settings text, the text
// style chips, the rotation field and the lyrics timing slider.
#include <cstdint>
#include <string>
#include <string_view>

#include <imgui.h>

#include "base/config.h"
#include "shell/palette.h"

namespace orvane {

// A single-line edit on `text`, `width` wide, with `padding` inside; keeps every byte the user typed
// (the buffer grows with the text, no length limit). Gives whether the text changed.
bool text_edit(const char* id, std::string& text, float width, ImVec2 padding, const char* hint = nullptr);

// The chip of each text style shows its name in that style.
std::string_view text_style_chip_label(TextFx fx);

// The four style chips in a wrapping row; a click selects that style. A chip's look follows the
// value at the moment it is drawn. Gives whether the style changed.
bool text_style_picker(const Theme& theme, TextFx& fx);

// A drag-number field on the rotation (sender updates per message), kept within 1 to 60.
bool rotate_every_field(std::uint32_t& rotate_every);

// The lyrics timing in milliseconds: a slider at most `max_width` wide with the value beside it, kept
// within -3000..3000 and on the 50 ms step whenever it is drawn.
void lyrics_offset_slider(const Theme& theme, std::int32_t& offset_ms, float max_width);

}  // namespace orvane
