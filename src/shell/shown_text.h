#pragma once
// The form in which the kit hands a text to the toolkit (shell/display_text.h), for drawing and
// measuring alike, so that what is measured is what is drawn.
#include <string_view>

#include <imgui.h>

namespace orvane {

// `text` as `font` draws it. Most texts draw as they are and come back as the same view; the others
// are shaped once and kept in the context while frames keep asking for them. The view stays valid
// until the next frame begins.
std::string_view shown_text(ImFont* font, std::string_view text);

// Forgets every kept form (the faces changed).
void forget_shown_texts();

}  // namespace orvane
