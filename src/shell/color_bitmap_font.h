#pragma once
// A font loader for colour bitmap faces (emoji fonts made of fixed-size PNG strikes, such as Noto Color
// Emoji). ImGui's FreeType loader asks such faces for a scaled size, which they cannot give; this one
// takes the face's strike and scales each glyph down to the size asked for.
#include <imgui.h>
#include <imgui_internal.h>

namespace orvane {

// With `emoji_presentation_only` the face gives only the characters that show as emoji by default
// (has_emoji_presentation), so that a family can ask it for those before its text faces.
const ImFontLoader* color_bitmap_font_loader(bool emoji_presentation_only = false);

}  // namespace orvane
