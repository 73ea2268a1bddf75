#include "shell/shown_text.h"

#include <string>

#include "shell/color_bitmap_font.h"
#include "shell/display_text.h"
#include "shell/gui_memory.h"

namespace orvane {

std::string_view shown_text(ImFont* font, std::string_view text) {
    if (!needs_display_form(text)) return text;
    const ImFontConfig* colour = colour_emoji_source(font);
    // Fonts with and without the colour face shape "U+2764 U+FE0F" differently; every other part of
    // the form is the same for all of them.
    std::string key(1, colour ? 'c' : 't');
    key += text;
    GuiMemory& memory = gui_memory();
    auto [it, added] = memory.shown_texts.try_emplace(std::move(key));
    if (added) {
        ColourFaceLookup has_colour;
        if (colour) has_colour = [colour](char32_t c) { return colour_face_has(colour, c); };
        it->second.form = display_form(text, has_colour);
    }
    it->second.last_frame = ImGui::GetFrameCount();
    return it->second.form;
}

void forget_shown_texts() { gui_memory().shown_texts.clear(); }

}  // namespace orvane
