#include "shell/fonts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>

#include <imgui_freetype.h>

#include "shell/color_bitmap_font.h"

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

// Font files are mapped once per process and never unmapped: the atlas and every later atlas (tests
// make many) point into these bytes. Mapping reads only the pages a glyph needs.
struct MappedFile {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
};

std::optional<MappedFile> map_whole_file(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, MappedFile> cache;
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
    MappedFile file{static_cast<const unsigned char*>(data), static_cast<std::size_t>(st.st_size)};
    cache[path] = file;
    return file;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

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
        return s;
    }();
    return sources;
}

bool load_font_file(FontDefinitions& defs, const std::string& name, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (const auto file = map_whole_file(path)) {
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

ImFont* add_family(ImFontAtlas* atlas, const FontDefinitions& defs, const std::string& family) {
    auto it = defs.families.find(family);
    if (it == defs.families.end()) return nullptr;
    ImFont* font = nullptr;
    for (const std::string& face_name : it->second) {
        auto face = defs.faces.find(face_name);
        if (face == defs.faces.end()) continue;
        ImFontConfig cfg;
        cfg.MergeMode = font != nullptr;
        cfg.DstFont = font;
        // Marked as owned so that AddFont does not copy it; the loader takes the mark back at once.
        cfg.FontDataOwnedByAtlas = true;
        cfg.SizePixels = 14.0f;  // one reference size, so merged faces keep their own scale
        // Modules and Messages pages: the icon code points come from the icon faces only; the text
        // faces have private-use glyphs of their own there (Inter draws U+E038 as a letter).
        static const ImWchar icon_code_points[] = {0xE000, 0xEE82, 0};
        if (face_name != face_icons && face_name != family_ph_fill) cfg.GlyphExcludeRanges = icon_code_points;
        ImFormatString(cfg.Name, IM_ARRAYSIZE(cfg.Name), "%s/%s", family.c_str(), face_name.c_str());
        ImFont* added = nullptr;
        if (face->second.builtin) {
            added = atlas->AddFontDefault(&cfg);
        } else {
            cfg.FontLoader = face->second.color_bitmaps ? color_bitmap_font_loader() : shared_freetype_loader();
            // ImGui takes a non-const pointer but, as it does not own the data, never writes to it.
            adding_font_data = face->second.bytes;
            added = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(face->second.bytes),
                                                static_cast<int>(face->second.size), cfg.SizePixels, &cfg);
            adding_font_data = nullptr;
        }
        if (!font) font = added;
    }
    return font;
}

}  // namespace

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
