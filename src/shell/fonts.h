#pragma once
// The font faces and families of the window. Faces come from system font files (Debian font packages)
// tried in order, plus the icon fonts built into the program; families are ordered face lists that
// become one merged ImGui font each.
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "shell/gui_memory.h"

namespace orvane {

struct FontData {
    const unsigned char* bytes = nullptr;  // kept for the life of the process, never freed by the atlas
    std::size_t size = 0;
    bool color_bitmaps = false;            // a colour bitmap face (emoji strikes)
    bool builtin = false;                  // ImGui's own default face; bytes unused
    bool invisible_marks = false;          // the built-in face of zero-width marks; bytes unused
};

inline constexpr const char* family_proportional = "proportional";
inline constexpr const char* family_monospace = "monospace";
inline constexpr const char* family_bold = "bold";
inline constexpr const char* family_display = "display";
inline constexpr const char* family_ph_fill = "ph-fill";

struct FontDefinitions {
    std::map<std::string, FontData> faces;
    std::map<std::string, std::vector<std::string>> families;
};

using FontCandidates = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Where each face is looked for.
struct FontSources {
    std::vector<std::string> ui, ui_semi, ui_bold, emoji;
    FontCandidates fallbacks;  // in order: symbols, symbols2, math, jp, kr
};
const FontSources& system_font_sources();

// The toolkit's default definitions: ImGui's own face, the regular icon glyphs, and the emoji face
// when one of `emoji_candidates` reads.
FontDefinitions default_font_definitions(const std::vector<std::string>& emoji_candidates);
// Registers the built-in filled icon font under "ph-fill" and its family.
void add_filled_icons(FontDefinitions& defs);

// The first candidate file that reads whole becomes face `name`. False when none does.
bool load_font_file(FontDefinitions& defs, const std::string& name, const std::vector<std::string>& paths);
// load_font_file for each entry in order; the names that loaded.
std::vector<std::string> load_fallback_fonts(FontDefinitions& defs, const FontCandidates& entries);

// The whole set-up: defaults, filled icons, UI faces, fallbacks and the families.
FontDefinitions build_font_definitions(const FontSources& sources);

// Replaces the atlas's fonts with one merged font per family and makes the proportional family the
// default. The families are also kept in the context's memory.
FontFamilies install_font_definitions(const FontDefinitions& defs);

// ImGui 1.92 copies font data it does not own into every source that uses it. The window's faces are
// therefore added marked as owned, and the loaders call this first to take the mark back, so each file
// is held once and the atlas never frees it.
void adopt_shared_font_data(ImFontConfig* src);

enum class Family { Proportional, Monospace, Bold, Display, PhFill };
// The family's font, falling back to the proportional family and then ImGui's default.
ImFont* font_of(Family family);

// Code points that draw nothing on their own and take no space: variation selectors, the zero-width
// joiner and its kin, direction marks, the byte-order mark and tag characters. Every family draws them
// from a face of empty glyphs, so that no face's missing-glyph mark shows for them.
bool is_invisible_mark(char32_t c);
// Characters that show as emoji by default (Unicode's Emoji_Presentation); every family takes them
// from the colour emoji face before any other face.
bool has_emoji_presentation(char32_t c);

}  // namespace orvane
