/*
 * Finds the newest VRChat output log by narrowing down from environment to folder to file. A user
 * profile path decides the folder outright; otherwise the home folder leads to the Steam installs,
 * their library lists name further libraries, and the first library that holds the game's Proton
 * log folder wins. The files in that folder are then compared by write time. Nothing is cached, so
 * each call sees the disk as it is, and a dead end gives none instead of an error.
 */
#include "platform/vrchat_logs.h"

#include <algorithm>
#include <cstdlib>

#include "base/text.h"
#include "platform/file_read.h"

namespace orvane {

namespace {
constexpr std::size_t vdf_limit = 1 << 20;
constexpr const char* proton_log_folder =
    "steamapps/compatdata/438100/pfx/drive_c/users/steamuser/AppData/LocalLow/VRChat/VRChat";

// Folds only ASCII letters, so the result does not depend on the locale.
bool equals_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}
}  // namespace

LogLocation LogLocation::from_env() { return LogLocation{env("USERPROFILE"), env("HOME")}; }

std::vector<std::string> steam_library_paths(std::string_view vdf) {
    // KeyValues text: quoted or bare strings, braces, "//" comments. Libraries appear as
    // "libraryfolders" { "0" { "path" "/..." ... } } and, in older files, as "1" "/...".
    std::vector<std::string> paths;
    // The first token of a pair waits here until its value comes. A brace clears it, since the
    // token before "{" names a block and has no value of its own.
    std::optional<std::string> key;
    int depth = 0;
    std::size_t i = 0;
    while (i < vdf.size()) {
        const char c = vdf[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '/' && i + 1 < vdf.size() && vdf[i + 1] == '/') {
            while (i < vdf.size() && vdf[i] != '\n') ++i;
        } else if (c == '{' || c == '}') {
            depth += c == '{' ? 1 : -1;
            // A closing brace too many ends the parse; the paths found so far are still returned.
            if (depth < 0) break;
            key.reset();
            ++i;
        } else {
            std::string token;
            if (c == '"') {
                for (++i; i < vdf.size() && vdf[i] != '"'; ++i) {
                    if (vdf[i] == '\\' && i + 1 < vdf.size()) {
                        // A backslash takes the next character with it, so an escaped quote does
                        // not end the string and a doubled backslash becomes one. Characters other
                        // than n and t stand for themselves.
                        const char e = vdf[++i];
                        token += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    } else {
                        token += vdf[i];
                    }
                }
                ++i;  // the closing quote
            } else {
                for (; i < vdf.size() && std::string_view(" \t\r\n{}\"").find(vdf[i]) == std::string_view::npos; ++i) token += vdf[i];
            }
            if (!key) {
                key = std::move(token);
                continue;
            }
            // In the newer form "path" sits inside the numbered block, at depth 2. In the older
            // form the number itself is the key, at depth 1. Holding numbers to depth 1 keeps out
            // deeper pairs with numeric keys, such as "438100" "123" in a block inside a library's
            // own.
            const bool library = (depth >= 2 && equals_nocase(*key, "path")) || (depth == 1 && all_digits(*key));
            if (library && !token.empty() && std::find(paths.begin(), paths.end(), token) == paths.end())
                paths.push_back(std::move(token));
            key.reset();
        }
    }
    return paths;
}

std::vector<std::filesystem::path> steam_libraries(const std::filesystem::path& home) {
    std::vector<std::filesystem::path> libraries = {
        home / ".steam/steam",
        home / ".local/share/Steam",
        home / ".var/app/com.valvesoftware.Steam/.local/share/Steam",
    };
    // The list grows inside the loop, so the count is fixed first: only the standard installs have
    // their library file read, not the libraries found through them. Indexing is needed because
    // push_back can invalidate iterators.
    const std::size_t installs = libraries.size();
    for (std::size_t k = 0; k < installs; ++k) {
        auto vdf = read_file_head(libraries[k] / "steamapps/libraryfolders.vdf", vdf_limit);
        if (!vdf) continue;
        for (auto& path : steam_library_paths(*vdf)) {
            std::filesystem::path p(path);
            // This compares the path text only, so one folder reached by two spellings or a
            // symlink is listed twice and merely checked twice.
            if (std::find(libraries.begin(), libraries.end(), p) == libraries.end()) libraries.push_back(p);
        }
    }
    return libraries;
}

std::optional<std::filesystem::path> vrchat_log_folder(const LogLocation& where) {
    // Returned without a check that it exists; a missing folder shows up later as an empty
    // listing.
    if (where.userprofile) return std::filesystem::path(*where.userprofile) / "AppData" / "LocalLow" / "VRChat" / "VRChat";
    if (!where.home || where.home->empty()) return std::nullopt;
    for (const auto& library : steam_libraries(*where.home)) {
        // An error here counts as "not a folder", so the search goes on to the next library.
        std::error_code ec;
        auto folder = library / proton_log_folder;
        if (std::filesystem::is_directory(folder, ec)) return folder;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> newest_output_log_in(const std::filesystem::path& folder) {
    std::optional<std::filesystem::path> newest;
    std::filesystem::file_time_type newest_time{};
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = decode_lossy(it->path().filename().native());
        if (name.size() <= 10 || !name.starts_with("output_log_") || !name.ends_with(".txt")) continue;
        std::error_code tec;
        const auto written = it->last_write_time(tec);
        // A file whose time cannot be read, for example because it was just deleted, is passed
        // over and does not end the search.
        if (tec) continue;
        // With equal times the entry listed later wins, and the order of a directory listing is
        // not specified.
        if (!newest || written >= newest_time) {
            newest = it->path();
            newest_time = written;
        }
    }
    return newest;
}

std::optional<std::filesystem::path> newest_output_log(const LogLocation& where) {
    const auto folder = vrchat_log_folder(where);
    if (!folder) return std::nullopt;
    return newest_output_log_in(*folder);
}

}  // namespace orvane
