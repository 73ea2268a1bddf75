#pragma once
// The font faces and families of the window. Faces come from system font files (Debian font packages)
// tried in order, plus the icon fonts built into the program; families are ordered face lists that
// become one merged ImGui font each.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "shell/gui_memory.h"

namespace orvane {

struct ScriptFaceCatalog;

struct FontData {
    const unsigned char* bytes = nullptr;  // kept for the life of the process, never freed by the atlas
    std::size_t size = 0;
    bool color_bitmaps = false;            // a colour bitmap face (emoji strikes)
    bool builtin = false;                  // ImGui's own default face; bytes unused
    bool invisible_marks = false;          // the built-in face of zero-width marks; bytes unused
    const ScriptFaceCatalog* scripts = nullptr;  // the faces of the world's scripts, opened when needed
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
    FontCandidates fallbacks;  // in order: symbols, symbols2, math, jp, kr, latin
    std::vector<std::string> script_folders;  // the Noto faces of single scripts (shell/script_faces.h)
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

// The whole set-up: defaults, filled icons, UI faces, fallbacks, the script faces and the families.
FontDefinitions build_font_definitions(const FontSources& sources);

// Replaces the atlas's fonts with one merged font per family and makes the proportional family the
// default. The families are also kept in the context's memory.
FontFamilies install_font_definitions(const FontDefinitions& defs);

// The program's own font loaders (empty marks, colour bitmaps, the script faces) fill the same hooks.
struct FontLoaderHooks {
    bool (*src_init)(ImFontAtlas*, ImFontConfig*);
    void (*src_destroy)(ImFontAtlas*, ImFontConfig*);
    bool (*contains)(ImFontAtlas*, ImFontConfig*, ImWchar);
    bool (*baked_init)(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void*);
    void (*baked_destroy)(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void*);
    bool (*load_glyph)(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void*, ImWchar, ImFontGlyph*, float*);
    std::size_t baked_data_size = 0;  // bytes ImGui keeps per source and baked size
};
ImFontLoader make_font_loader(const char* name, const FontLoaderHooks& hooks);

// ImGui 1.92 copies font data it does not own into every source that uses it. The window's faces are
// therefore added marked as owned, and the loaders call this first to take the mark back, so each file
// is held once and the atlas never frees it.
void adopt_shared_font_data(ImFontConfig* src);

// A font file mapped into memory once per process and never unmapped: every atlas (tests make many)
// may point into it. Mapping reads only the pages a glyph needs.
struct MappedFont {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
};
std::optional<MappedFont> map_font_file(const std::string& path);

// The reference size to give a face merged into a family whose first source is `first`, so that its
// letters come out as large as the first face's and sit on the same baseline.
float merged_size_pixels(const ImFontConfig& first, const unsigned char* bytes, std::size_t size);

enum class Family { Proportional, Monospace, Bold, Display, PhFill };
// The family's font, falling back to the proportional family and then ImGui's default.
ImFont* font_of(Family family);

// Code points that draw nothing on their own and take no space: variation selectors, the zero-width
// joiner and its kin, direction marks and the other bidi controls, the byte-order mark and tag
// characters. Every family draws them from a face of empty glyphs, so that no face's missing-glyph
// mark shows for them.
bool is_invisible_mark(char32_t c);
// Characters that show as emoji by default (Unicode's Emoji_Presentation); every family takes them
// from the colour emoji face before any other face.
bool has_emoji_presentation(char32_t c);

}  // namespace orvane
