#include "shell/fonts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include "shell/color_bitmap_font.h"
#include "shell/display_text.h"
#include "shell/script_faces.h"
#include "shell/shown_text.h"

extern "C" {
extern const unsigned char orvane_icons_regular_begin[];
extern const unsigned char orvane_icons_regular_end[];
extern const unsigned char orvane_icons_fill_begin[];
extern const unsigned char orvane_icons_fill_end[];
}

namespace orvane {

namespace {

constexpr const char* face_imgui = "imgui-default";
constexpr const char* face_icons = "phosphor";
constexpr const char* face_emoji = "emoji";
constexpr const char* face_marks = "invisible-marks";
constexpr const char* face_scripts = "scripts";

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

std::optional<MappedFont> map_font_file(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, MappedFont> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    void* data = MAP_FAILED;
    // A folder opens but never reads; an empty file has nothing to map.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        data = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (data == MAP_FAILED) return std::nullopt;
    MappedFont file{static_cast<const unsigned char*>(data), static_cast<std::size_t>(st.st_size)};
    cache[path] = file;
    return file;
}

const FontSources& system_font_sources() {
    static const FontSources sources = [] {
        const std::string inter = "/usr/share/fonts/opentype/inter/";
        const std::string noto = "/usr/share/fonts/truetype/noto/";
        const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
        FontSources s;
        s.ui = {inter + "Inter-Regular.otf", "/usr/share/fonts/truetype/inter/Inter-Regular.ttf"};
        s.ui_semi = {inter + "Inter-SemiBold.otf", inter + "Inter-Bold.otf"};
        s.ui_bold = {inter + "Inter-Bold.otf", inter + "Inter-SemiBold.otf"};
        s.emoji = {noto + "NotoColorEmoji.ttf"};
        s.fallbacks = {
            {"symbols", {noto + "NotoSansSymbols-Regular.ttf"}},
            {"symbols2", {noto + "NotoSansSymbols2-Regular.ttf"}},
            {"math", {noto + "NotoSansMath-Regular.ttf"}},
            {"jp", {cjk, "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf"}},
            {"kr", {cjk, "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"}},
            // Modules and Messages pages: the small capitals of the text style (U+1D00.., U+A7xx)
            {"latin", {noto + "NotoSans-Regular.ttf"}},
        };
        s.script_folders = {noto, "/usr/share/fonts/opentype/noto/"};
        return s;
    }();
    return sources;
}

bool load_font_file(FontDefinitions& defs, const std::string& name, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (const auto file = map_font_file(path)) {
            defs.faces[name] = FontData{file->bytes, file->size};
            return true;
        }
    }
    return false;
}

std::vector<std::string> load_fallback_fonts(FontDefinitions& defs, const FontCandidates& entries) {
    std::vector<std::string> loaded;
    for (const auto& [name, paths] : entries) {
        if (load_font_file(defs, name, paths)) loaded.push_back(name);
    }
    return loaded;
}

FontDefinitions default_font_definitions(const std::vector<std::string>& emoji_candidates) {
    FontDefinitions defs;
    defs.faces[face_imgui] = FontData{nullptr, 0, false, true};
    defs.faces[face_marks] = FontData{nullptr, 0, false, false, true};
    defs.faces[face_icons] = FontData{orvane_icons_regular_begin,
                                      static_cast<std::size_t>(orvane_icons_regular_end - orvane_icons_regular_begin)};
    std::vector<std::string> list = {face_imgui, face_icons};
    if (load_font_file(defs, face_emoji, emoji_candidates)) {
        defs.faces[face_emoji].color_bitmaps = true;
        list.push_back(face_emoji);
    }
    defs.families[family_proportional] = list;
    defs.families[family_monospace] = list;
    return defs;
}

void add_filled_icons(FontDefinitions& defs) {
    defs.faces[family_ph_fill] = FontData{orvane_icons_fill_begin,
                                          static_cast<std::size_t>(orvane_icons_fill_end - orvane_icons_fill_begin)};
    defs.families[family_ph_fill] = {family_ph_fill};
}

FontDefinitions build_font_definitions(const FontSources& sources) {
    FontDefinitions defs = default_font_definitions(sources.emoji);
    add_filled_icons(defs);
    const bool ui = load_font_file(defs, "ui", sources.ui);
    const bool ui_semi = load_font_file(defs, "ui-semi", sources.ui_semi);
    const bool ui_bold = load_font_file(defs, "ui-bold", sources.ui_bold);
    const std::vector<std::string> fallbacks = load_fallback_fonts(defs, sources.fallbacks);
    const ScriptFaceCatalog* scripts = script_face_catalog(sources.script_folders);
    if (!scripts->files.empty()) defs.faces[face_scripts] = FontData{.scripts = scripts};

    std::vector<std::string> proportional = ui ? std::vector<std::string>{"ui"} : std::vector<std::string>{};
    proportional = concat(concat(proportional, defs.families[family_proportional]), fallbacks);
    defs.families[family_proportional] = proportional;
    defs.families[family_monospace] = concat(defs.families[family_monospace], fallbacks);
    defs.families[family_bold] =
        concat(ui_semi ? std::vector<std::string>{"ui-semi"} : std::vector<std::string>{}, proportional);
    defs.families[family_display] =
        concat(ui_bold ? std::vector<std::string>{"ui-bold"} : std::vector<std::string>{}, proportional);
    return defs;
}

namespace {

// The bytes of the face that install_font_definitions is adding right now (GUI thread only).
const unsigned char* adding_font_data = nullptr;

bool shared_freetype_src_init(ImFontAtlas* atlas, ImFontConfig* src) {
    adopt_shared_font_data(src);
    return ImGuiFreeType::GetFontLoader()->FontSrcInit(atlas, src);
}

// FreeType's loader, keeping one copy of each font file. It relies on the atlas's own FreeType loader
// for the library, so it has no init or shutdown of its own.
const ImFontLoader* shared_freetype_loader() {
    static const ImFontLoader loader = [] {
        ImFontLoader l = *ImGuiFreeType::GetFontLoader();
        l.Name = "FreeType (shared data)";
        l.LoaderInit = nullptr;
        l.LoaderShutdown = nullptr;
        l.FontSrcInit = shared_freetype_src_init;
        return l;
    }();
    return &loader;
}

// --- the face of invisible marks -------------------------------------------------------------------

bool marks_src_init(ImFontAtlas*, ImFontConfig*) { return true; }
void marks_src_destroy(ImFontAtlas*, ImFontConfig*) {}
bool marks_contains(ImFontAtlas*, ImFontConfig*, ImWchar c) { return is_invisible_mark(c); }
bool marks_baked_init(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void*) { return true; }
void marks_baked_destroy(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void*) {}

bool marks_load_glyph(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void*, ImWchar c, ImFontGlyph* out_glyph,
                      float* out_advance_x) {
    if (!is_invisible_mark(c)) return false;
    if (out_advance_x) {
        *out_advance_x = 0.0f;
        return true;
    }
    out_glyph->Codepoint = c;
    out_glyph->AdvanceX = 0.0f;
    out_glyph->Visible = false;
    return true;
}

// A loader without font data whose glyphs are empty and take no space.
const ImFontLoader* invisible_marks_loader() {
    static const ImFontLoader loader =
        make_font_loader("invisible marks", {marks_src_init, marks_src_destroy, marks_contains, marks_baked_init,
                                             marks_baked_destroy, marks_load_glyph});
    return &loader;
}

// (ascender - descender) / em of a face, as FreeType reads it; 0 when it does not read.
float face_height_per_em(const unsigned char* bytes, std::size_t size) {
    static std::mutex mutex;
    static std::map<const unsigned char*, float> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(bytes); it != cache.end()) return it->second;
    float ratio = 0.0f;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, bytes, static_cast<FT_Long>(size), 0, &face) == 0) {
            if (FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
                ratio = static_cast<float>(face->ascender - face->descender) / static_cast<float>(face->units_per_EM);
            }
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
    }
    cache[bytes] = ratio;
    return ratio;
}

constexpr float reference_size = 14.0f;

// The reference size of a merged face. ImGui's FreeType loader fits a face's ascender-to-descender
// height into the size asked for, so a face with tall line metrics (the math and symbol faces) would
// draw its glyphs smaller than the text around them; scaled like this, every outline face has the
// first face's em and sits on its baseline.
float merged_size(const unsigned char* first, std::size_t first_size, const unsigned char* face, std::size_t face_size) {
    const float a = face_height_per_em(first, first_size), b = face_height_per_em(face, face_size);
    return a > 0 && b > 0 ? reference_size * b / a : reference_size;
}

float merged_size_pixels(const FontData& first, const FontData& face) {
    if (face.builtin || face.color_bitmaps || face.invisible_marks || face.scripts || first.builtin) {
        return reference_size;
    }
    return merged_size(first.bytes, first.size, face.bytes, face.size);
}

// The faces of a family in drawing order. Right after the first face: the invisible marks; when the
// family has the colour emoji face, a copy of it limited to emoji-presentation characters (and the
// colour variants of shell/display_text.h); and, in every text family, the faces of the world's
// scripts, ahead of the fallbacks, so that a script's letters all come from its own face even where
// a symbol or math face has a few of them.
std::vector<std::pair<std::string, const ImFontLoader*>> family_sources(const FontDefinitions& defs,
                                                                        const std::vector<std::string>& faces) {
    std::vector<std::pair<std::string, const ImFontLoader*>> out;
    const bool emoji = std::find(faces.begin(), faces.end(), face_emoji) != faces.end() && defs.faces.contains(face_emoji);
    for (const std::string& name : faces) {
        auto face = defs.faces.find(name);
        if (face == defs.faces.end() || face->second.invisible_marks || face->second.scripts) continue;
        const ImFontLoader* loader = face->second.builtin ? nullptr
                                     : face->second.color_bitmaps ? color_bitmap_font_loader()
                                                                  : shared_freetype_loader();
        out.emplace_back(name, loader);
        if (out.size() == 1) {
            if (defs.faces.contains(face_marks)) out.emplace_back(face_marks, invisible_marks_loader());
            if (emoji) out.emplace_back(face_emoji, color_bitmap_font_loader(true));
            if (defs.faces.contains(face_scripts) && name != family_ph_fill) {
                out.emplace_back(face_scripts, script_faces_loader());
            }
        }
    }
    return out;
}

ImFont* add_family(ImFontAtlas* atlas, const FontDefinitions& defs, const std::string& family) {
    auto it = defs.families.find(family);
    if (it == defs.families.end()) return nullptr;
    ImFont* font = nullptr;
    const FontData* first = nullptr;
    for (const auto& [face_name, loader] : family_sources(defs, it->second)) {
        const FontData& face = defs.faces.at(face_name);
        if (!first) first = &face;
        ImFontConfig cfg;
        cfg.MergeMode = font != nullptr;
        cfg.DstFont = font;
        // Marked as owned so that AddFont does not copy it; the loader takes the mark back at once.
        cfg.FontDataOwnedByAtlas = true;
        cfg.SizePixels = merged_size_pixels(*first, face);
        // The icon code points come from the icon faces only, the colour variants from the colour face:
        // the text faces have private-use glyphs of their own (Inter draws U+E038 as a letter).
        static const ImWchar icons[] = {0xE000, 0xEE82, 0};
        static const ImWchar colour_variants[] = {colour_variants_first, colour_variants_last, 0};
        static const ImWchar icons_and_variants[] = {0xE000, 0xEE82, colour_variants_first, colour_variants_last, 0};
        if (face_name == face_icons || face_name == family_ph_fill) {
            cfg.GlyphExcludeRanges = colour_variants;
        } else {
            cfg.GlyphExcludeRanges = face.color_bitmaps ? icons : icons_and_variants;
        }
        ImFormatString(cfg.Name, IM_ARRAYSIZE(cfg.Name), "%s/%s", family.c_str(), face_name.c_str());
        ImFont* added = nullptr;
        if (face.builtin) {
            added = atlas->AddFontDefault(&cfg);
        } else if (face.invisible_marks) {
            cfg.FontLoader = loader;
            added = atlas->AddFont(&cfg);
        } else if (face.scripts) {
            // The catalog rides in the font data, which the loader takes back as it does a face's bytes.
            cfg.FontLoader = loader;
            cfg.FontData = const_cast<ScriptFaceCatalog*>(face.scripts);
            cfg.FontDataSize = sizeof(ScriptFaceCatalog);
            adding_font_data = static_cast<const unsigned char*>(cfg.FontData);
            added = atlas->AddFont(&cfg);
            adding_font_data = nullptr;
        } else {
            cfg.FontLoader = loader;
            // ImGui takes a non-const pointer but, as it does not own the data, never writes to it.
            adding_font_data = face.bytes;
            added = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(face.bytes), static_cast<int>(face.size),
                                                cfg.SizePixels, &cfg);
            adding_font_data = nullptr;
        }
        if (!font) font = added;
    }
    return font;
}

}  // namespace

bool is_invisible_mark(char32_t c) {
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) ||
           c == 0xFEFF || (c >= 0xE0000 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x061C ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool has_emoji_presentation(char32_t c) {
    // Unicode 15.1 emoji-data.txt, Emoji_Presentation=Yes, as inclusive ranges in order.
    static constexpr std::array<std::pair<char32_t, char32_t>, 81> ranges = {{
        {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
        {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
        {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
        {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
        {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
        {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
        {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
        {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F320},
        {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3},
        {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
        {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
        {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
        {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
        {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA7C},
        {0x1FA80, 0x1FA88}, {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5}, {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8},
        {0x1FAF0, 0x1FAF8},
    }};
    auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                               [](char32_t v, const std::pair<char32_t, char32_t>& r) { return v < r.first; });
    return it != ranges.begin() && c <= std::prev(it)->second;
}

ImFontLoader make_font_loader(const char* name, const FontLoaderHooks& hooks) {
    ImFontLoader l;
    l.Name = name;
    l.FontSrcInit = hooks.src_init;
    l.FontSrcDestroy = hooks.src_destroy;
    l.FontSrcContainsGlyph = hooks.contains;
    l.FontBakedInit = hooks.baked_init;
    l.FontBakedDestroy = hooks.baked_destroy;
    l.FontBakedLoadGlyph = hooks.load_glyph;
    l.FontBakedSrcLoaderDataSize = hooks.baked_data_size;
    return l;
}

float merged_size_pixels(const ImFontConfig& first, const unsigned char* bytes, std::size_t size) {
    // Only faces read from files go through the shared FreeType loader; ImGui's own face has none.
    if (first.FontLoader != shared_freetype_loader() || !first.FontData) return reference_size;
    return merged_size(static_cast<const unsigned char*>(first.FontData), static_cast<std::size_t>(first.FontDataSize),
                       bytes, size);
}

void adopt_shared_font_data(ImFontConfig* src) {
    if (adding_font_data && src->FontData == adding_font_data) src->FontDataOwnedByAtlas = false;
    adding_font_data = nullptr;
}

FontFamilies install_font_definitions(const FontDefinitions& defs) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    FontFamilies f;
    f.proportional = add_family(io.Fonts, defs, family_proportional);
    f.monospace = add_family(io.Fonts, defs, family_monospace);
    f.bold = add_family(io.Fonts, defs, family_bold);
    f.display = add_family(io.Fonts, defs, family_display);
    f.ph_fill = add_family(io.Fonts, defs, family_ph_fill);
    io.FontDefault = f.proportional;
    gui_memory().fonts = f;
    forget_shown_texts();  // which characters the colour face answers for may have changed
    return f;
}

ImFont* font_of(Family family) {
    const FontFamilies& f = gui_memory().fonts;
    ImFont* font = nullptr;
    switch (family) {
        case Family::Proportional: font = f.proportional; break;
        case Family::Monospace: font = f.monospace; break;
        case Family::Bold: font = f.bold; break;
        case Family::Display: font = f.display; break;
        case Family::PhFill: font = f.ph_fill; break;
    }
    if (!font) font = f.proportional;
    return font ? font : ImGui::GetDefaultFont();
}

}  // namespace orvane
