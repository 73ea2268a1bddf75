#pragma once
// The faces of the world's scripts. Debian's Noto packages hold one file per script (Arabic, Hebrew,
// Devanagari, Thai, Ethiopic and some 150 more), named after the script: "NotoSans" or "NotoSerif",
// then the script's Unicode name without underscores. Opening them all at start-up would cost some
// 100 ms and a FreeType face per family, so one source in each family stands for all of them and
// opens a script's file the first time a character of that script is drawn. The script of a
// character (and, for shared punctuation such as the Arabic comma, the scripts that use it) comes
// from ICU.
#include <map>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

namespace orvane {

// The script faces found in some folders: the lower-case file stem without "-Regular" (for example
// "notosansarabic") and its path. Only the regular weight is listed.
struct ScriptFaceCatalog {
    std::map<std::string, std::string> files;
    bool operator<(const ScriptFaceCatalog& other) const { return files < other.files; }
};

// The catalog of these folders' files, kept for the life of the process (the sources of every atlas
// point to it).
const ScriptFaceCatalog* script_face_catalog(const std::vector<std::string>& folders);

// The files that may draw `c`, best first: those of its script, else of the scripts that share it.
// Empty for the scripts the text faces cover (Latin, Greek, Cyrillic, the CJK scripts), for common
// punctuation and symbols, and for characters of a script without an installed face.
std::vector<std::string> script_face_files(const ScriptFaceCatalog& catalog, char32_t c);

// The loader of the source that stands for the catalog's faces. Such a source is added with the
// catalog as its font data (see fonts.cpp) after a family's first face.
const ImFontLoader* script_faces_loader();

// The file from which `font` draws `c` through such a source, once it has; empty otherwise.
std::string script_face_drawing(const ImFont* font, char32_t c);

}  // namespace orvane
