#pragma once
// A font loader for colour bitmap faces (emoji fonts made of fixed-size PNG strikes, such as Noto Color
// Emoji). ImGui's FreeType loader asks such faces for a scaled size, which they cannot give; this one
// takes the face's strike and scales each glyph down to the size asked for.
#include <imgui.h>
#include <imgui_internal.h>

namespace orvane {

// With `emoji_presentation_only` the face gives only the characters that show as emoji by default
// (has_emoji_presentation), so that a family can ask it for those before its text faces.
// Such a source also draws the colour variants of shell/display_text.h: the characters that show as
// text by default, when a U+FE0F after them asks for the emoji.
const ImFontLoader* color_bitmap_font_loader(bool emoji_presentation_only = false);

// The font's emoji-presentation source, or null when the font has no colour face.
const ImFontConfig* colour_emoji_source(const ImFont* font);
// Whether that source's face has a glyph for `c`.
bool colour_face_has(const ImFontConfig* src, char32_t c);

}  // namespace orvane
