/*
 * Draws characters of scripts that the text faces lack, through one ImGui font source that stands
 * for many Noto files. script_face_catalog scans folders into a catalog kept for the process, and
 * src_init takes that catalog from the source's FontData. After that contains_glyph and load_glyph
 * both go through face_for, which gets candidates from script_face_files, opens them with FreeType
 * and remembers the choice per character. FreeType's per-size records refer to the opened faces,
 * so baked sizes must be destroyed before the source.
 */
#include "shell/script_faces.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include <imgui_freetype.h>
#include <unicode/uscript.h>

#include "base/text.h"
#include "shell/fonts.h"

namespace orvane {

namespace {

// Brings file stems and ICU script names to one spelling for the catalog lookup: "Old_Italic"
// becomes "olditalic", "NotoSansOldItalic" becomes "notosansolditalic".
std::string lower_stem(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c != '_' && c != '-') out += ascii_lower(c);
    }
    return out;
}

// Scripts drawn by the text faces themselves (or with no face of their own): never claimed here.
bool covered_by_text_faces(UScriptCode script) {
    switch (script) {
        case USCRIPT_COMMON:
        case USCRIPT_INHERITED:
        case USCRIPT_UNKNOWN:
        case USCRIPT_LATIN:
        case USCRIPT_GREEK:
        case USCRIPT_CYRILLIC:
        case USCRIPT_HAN:
        case USCRIPT_HIRAGANA:
        case USCRIPT_KATAKANA:
        case USCRIPT_HANGUL:
        case USCRIPT_BOPOMOFO:
            return true;
        default:
            return false;
    }
}

// The name a script's files carry, where it is not the script's own Unicode name.
std::string face_name_of(UScriptCode script) {
    // ICU's names for these two would give two longer stems; both are looked up under the same
    // one.
    if (script == USCRIPT_MEROITIC_CURSIVE || script == USCRIPT_MEROITIC_HIEROGLYPHS) return "meroitic";
    const char* name = uscript_getName(script);
    return name ? lower_stem(name) : std::string();
}

// Shared marks and punctuation (the Arabic comma, the Devanagari danda) list every script that uses
// them; the most widely written of those decides which face draws them.
int rank(UScriptCode script) {
    static constexpr std::array<UScriptCode, 23> widely_written = {
        USCRIPT_ARABIC,   USCRIPT_HEBREW,  USCRIPT_DEVANAGARI, USCRIPT_BENGALI,   USCRIPT_GURMUKHI, USCRIPT_GUJARATI,
        USCRIPT_ORIYA,    USCRIPT_TAMIL,   USCRIPT_TELUGU,     USCRIPT_KANNADA,   USCRIPT_MALAYALAM, USCRIPT_SINHALA,
        USCRIPT_THAI,     USCRIPT_LAO,     USCRIPT_TIBETAN,    USCRIPT_MYANMAR,   USCRIPT_KHMER,    USCRIPT_GEORGIAN,
        USCRIPT_ARMENIAN, USCRIPT_ETHIOPIC, USCRIPT_SYRIAC,    USCRIPT_THAANA,    USCRIPT_MONGOLIAN,
    };
    // The place in the list is the rank: Arabic gives 0, Hebrew 1, Thai 12. An unlisted script
    // reaches end() and gets 23, after the listed ones.
    const auto* it = std::find(widely_written.begin(), widely_written.end(), script);
    return static_cast<int>(it - widely_written.begin());
}

// The scripts that use c, lowest rank first, with ICU's order kept among equals. An ICU error,
// which includes more than 32 scripts, gives an empty list.
std::vector<UScriptCode> scripts_of(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    std::array<UScriptCode, 32> found{};
    const int32_t n = uscript_getScriptExtensions(static_cast<UChar32>(c), found.data(), found.size(), &status);
    std::vector<UScriptCode> out;
    if (U_FAILURE(status) || n <= 0) return out;
    out.assign(found.begin(), found.begin() + n);
    std::stable_sort(out.begin(), out.end(), [](UScriptCode a, UScriptCode b) { return rank(a) < rank(b); });
    return out;
}

// Symbols of the common script whose only face is a Noto file of their own.
struct SymbolBlock {
    char32_t first, last;
    const char* stem;
};
constexpr SymbolBlock symbol_blocks[] = {
    {0x1D100, 0x1D1FF, "notomusic"},
    {0x1D2E0, 0x1D2FF, "notosansmayannumerals"},
    {0x1EC70, 0x1ECBF, "notosansindicsiyaqnumbers"},
};

// Keeps the earlier place of a repeated path; order matters because face_for takes the first file
// that has the glyph.
void add_unique(std::vector<std::string>& out, const std::string& path) {
    if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
}

}  // namespace

const ScriptFaceCatalog* script_face_catalog(const std::vector<std::string>& folders) {
    ScriptFaceCatalog catalog;
    for (const std::string& folder : folders) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) continue;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            const std::size_t cut = name.find("-Regular.");
            if (cut == std::string_view::npos || !name.starts_with("Noto")) continue;
            // The 9 steps over "-Regular.": in "NotoSansArabic-Regular.ttf" cut is 14 and ext
            // starts at 23.
            const std::string_view ext = name.substr(cut + 9);
            if (ext != "ttf" && ext != "otf") continue;
            std::string path = folder;
            if (!path.empty() && path.back() != '/') path += '/';
            // emplace leaves an existing key alone, so when two folders hold the same stem the
            // earlier folder wins.
            catalog.files.emplace(lower_stem(name.substr(0, cut)), path + std::string(name));
        }
        ::closedir(dir);
    }
    static std::mutex mutex;
    // Set nodes do not move and none is erased, so returned pointers stay valid as catalogs are
    // added. Folders with equal contents and paths share one entry.
    static std::set<ScriptFaceCatalog> kept;
    std::lock_guard lock(mutex);
    return &*kept.insert(std::move(catalog)).first;
}

std::vector<std::string> script_face_files(const ScriptFaceCatalog& catalog, char32_t c) {
    std::vector<std::string> out;
    for (const SymbolBlock& block : symbol_blocks) {
        if (c < block.first || c > block.last) continue;
        if (auto it = catalog.files.find(block.stem); it != catalog.files.end()) out.push_back(it->second);
        // Ends the search even when the block's file is not installed: U+1D11E, in the first
        // block, gives the music file or nothing.
        return out;
    }
    for (const UScriptCode script : scripts_of(c)) {
        if (covered_by_text_faces(script)) continue;
        const std::string name = face_name_of(script);
        if (name.empty()) continue;
        for (const char* kind : {"notosans", "notoserif"}) {
            if (auto it = catalog.files.find(kind + name); it != catalog.files.end()) add_unique(out, it->second);
        }
        // Then the script's other sans faces (Tamil's supplement, Tifinagh's regional forms).
        const std::string prefix = "notosans" + name;
        // Keys are sorted, so those with this prefix stand together, and upper_bound starts just
        // past the exact name handled above: after "notosanstamil" comes
        // "notosanstamilsupplement". A longer name that merely begins alike matches too; face_for
        // still checks for the glyph.
        for (auto it = catalog.files.upper_bound(prefix); it != catalog.files.end() && it->first.starts_with(prefix);
             ++it) {
            add_unique(out, it->second);
        }
    }
    return out;
}

// --- the loader -------------------------------------------------------------------------------------

namespace {

// One script file, opened through ImGui's FreeType loader the first time it is needed, as if it had
// been merged into the family like any other face.
struct ScriptFace {
    std::string path;
    ImFontConfig source;
    bool opened = false;
};

// Made in src_init and freed in src_destroy. drawn_by points to objects that faces owns, so no
// entry may leave faces while the state lives.
struct ScriptSourceState {
    const ScriptFaceCatalog* catalog = nullptr;
    std::unordered_map<std::string, std::unique_ptr<ScriptFace>> faces;  // by path; null: does not open
    std::unordered_map<char32_t, ScriptFace*> drawn_by;                  // null: no face has it
};

// What a baked size of the family keeps per script face: FreeType's own per-size record.
struct BakedFaces {
    std::unordered_map<ScriptFace*, std::unique_ptr<unsigned char[]>> sizes;
};

const ImFontLoader* freetype() { return ImGuiFreeType::GetFontLoader(); }

ScriptSourceState* state_of(ImFontConfig* src) { return static_cast<ScriptSourceState*>(src->FontLoaderData); }

// Opens a path at most once per source. The entry is made first with a null face, and both failure
// returns leave it null, so a file that failed is not tried again.
ScriptFace* open_face(ImFontAtlas* atlas, ImFontConfig* src, ScriptSourceState& state, const std::string& path) {
    auto [it, added] = state.faces.try_emplace(path);
    if (!added) return it->second.get();
    const std::optional<MappedFont> file = map_font_file(path);
    if (!file) return nullptr;
    auto face = std::make_unique<ScriptFace>();
    face->path = path;
    ImFontConfig& sub = face->source;
    // The copy carries over the source's settings, but its FontData is the catalog and its
    // FontLoaderData this loader's state; both must be replaced before FreeType sees them.
    sub = *src;
    sub.FontData = const_cast<unsigned char*>(file->bytes);
    sub.FontDataSize = static_cast<int>(file->size);
    sub.FontDataOwnedByAtlas = false;  // mapped for the life of the process
    sub.FontLoader = freetype();
    sub.FontLoaderData = nullptr;
    sub.GlyphExcludeRanges = nullptr;
    sub.SizePixels = merged_size_pixels(*src->DstFont->Sources[0], file->bytes, file->size);
    const std::size_t slash = path.rfind('/');
    ImFormatString(sub.Name, IM_ARRAYSIZE(sub.Name), "%s", path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
    if (!freetype()->FontSrcInit(atlas, &sub)) return nullptr;
    face->opened = true;
    it->second = std::move(face);
    return it->second.get();
}

// The face that draws `c`, opening script files as needed; null when none has it.
ScriptFace* face_for(ImFontAtlas* atlas, ImFontConfig* src, char32_t c) {
    ScriptSourceState& state = *state_of(src);
    // A remembered null counts as an answer, so a character without a face does not cause the
    // files to be searched again.
    if (auto it = state.drawn_by.find(c); it != state.drawn_by.end()) return it->second;
    ScriptFace* chosen = nullptr;
    for (const std::string& path : script_face_files(*state.catalog, c)) {
        ScriptFace* face = open_face(atlas, src, state, path);
        // A file of the right script can still lack the character, so the search goes on until a
        // face has it.
        if (face && freetype()->FontSrcContainsGlyph(atlas, &face->source, static_cast<ImWchar>(c))) {
            chosen = face;
            break;
        }
    }
    state.drawn_by.emplace(c, chosen);
    return chosen;
}

bool src_init(ImFontAtlas*, ImFontConfig* src) {
    adopt_shared_font_data(src);
    auto* state = new ScriptSourceState();
    state->catalog = static_cast<const ScriptFaceCatalog*>(src->FontData);
    src->FontLoaderData = state;
    src->PixelSnapH = true;  // as FreeType's hinted faces are
    return true;
}

void src_destroy(ImFontAtlas* atlas, ImFontConfig* src) {
    ScriptSourceState* state = state_of(src);
    if (!state) return;
    // FreeType closes each face while its config still exists; deleting the state first would
    // leave it a dangling pointer. Null entries are files that did not open.
    for (auto& [path, face] : state->faces) {
        if (face && face->opened) freetype()->FontSrcDestroy(atlas, &face->source);
    }
    delete state;
    src->FontLoaderData = nullptr;
}

bool contains_glyph(ImFontAtlas* atlas, ImFontConfig* src, ImWchar c) { return face_for(atlas, src, c) != nullptr; }

// loader_data is the address of a slot as large as one pointer; returning a reference lets
// baked_init and baked_destroy set the slot itself.
BakedFaces*& baked_faces(void* loader_data) { return *static_cast<BakedFaces**>(loader_data); }

bool baked_init(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void* loader_data) {
    baked_faces(loader_data) = new BakedFaces();
    return true;
}

void baked_destroy(ImFontAtlas* atlas, ImFontConfig*, ImFontBaked* baked, void* loader_data) {
    BakedFaces* faces = baked_faces(loader_data);
    if (!faces) return;
    // Each record is closed with the config it was made from, and before its buffer is freed.
    for (auto& [face, size] : faces->sizes) freetype()->FontBakedDestroy(atlas, &face->source, baked, size.get());
    delete faces;
    baked_faces(loader_data) = nullptr;
}

bool load_glyph(ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked, void* loader_data, ImWchar c,
                ImFontGlyph* out_glyph, float* out_advance_x) {
    ScriptFace* face = face_for(atlas, src, c);
    if (!face) return false;
    BakedFaces& faces = *baked_faces(loader_data);
    auto it = faces.sizes.find(face);
    // The first glyph of a face at this baked size sets up FreeType's record, and later ones reuse
    // it. After a failed init nothing is stored, so the next glyph tries again.
    if (it == faces.sizes.end()) {
        auto size = std::make_unique<unsigned char[]>(freetype()->FontBakedSrcLoaderDataSize);
        if (!freetype()->FontBakedInit(atlas, &face->source, baked, size.get())) return false;
        it = faces.sizes.emplace(face, std::move(size)).first;
    }
    return freetype()->FontBakedLoadGlyph(atlas, &face->source, baked, it->second.get(), c, out_glyph, out_advance_x);
}

}  // namespace

// Reads what face_for has recorded and opens nothing, so a character not asked for yet gives an
// empty string.
std::string script_face_drawing(const ImFont* font, char32_t c) {
    for (const ImFontConfig* src : font->Sources) {
        // The loader check must precede the cast, since another loader's FontLoaderData has a
        // different type.
        if (src->FontLoader != script_faces_loader() || !src->FontLoaderData) continue;
        const auto* state = static_cast<const ScriptSourceState*>(src->FontLoaderData);
        if (auto it = state->drawn_by.find(c); it != state->drawn_by.end() && it->second) {
            return it->second->path;
        }
    }
    return {};
}

const ImFontLoader* script_faces_loader() {
    // A single static object, because script_face_drawing recognises sources by its address.
    static const ImFontLoader loader = make_font_loader(
        "script faces",
        {src_init, src_destroy, contains_glyph, baked_init, baked_destroy, load_glyph, sizeof(BakedFaces*)});
    return &loader;
}

}  // namespace orvane
