#include "shell/text_map.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <imgui.h>

#include "shell/motion.h"

namespace orvane {

std::unique_ptr<TextMap> TextMap::from_environment() {
    const char* path = std::getenv("ORVANE_TEXT_MAP");
    if (!path || !*path) return nullptr;
    return std::make_unique<TextMap>(path);
}

std::string text_map_lines(const std::vector<DrawnText>& texts) {
    std::string out;
    char numbers[96];
    for (const DrawnText& t : texts) {
        ImFont* font = t.font ? t.font : ImGui::GetFont();
        const float size = t.size > 0 ? t.size : ImGui::GetFontSize();
        // Measured as drawn: a shaped text can be narrower than the characters it was given.
        const std::string& drawn = t.shown.empty() ? t.text : t.shown;
        const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, drawn.data(), drawn.data() + drawn.size());
        std::snprintf(numbers, sizeof numbers, "%ld %ld %ld %ld\t", std::lround(t.pos.x), std::lround(t.pos.y),
                      std::lround(extent.x), std::lround(extent.y));
        out += numbers;
        // One text a line: line breaks inside a text become spaces.
        const auto add_line_of = [&out](const std::string& text) {
            for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
        };
        add_line_of(t.text);
        if (!t.shown.empty() && t.shown != t.text) {
            out += '\t';
            add_line_of(t.shown);
        }
        out += '\n';
    }
    return out;
}

void TextMap::begin_frame() {
    texts_.clear();
    gui_memory().text_probe = &texts_;
}

namespace {

// Written aside and renamed, so a reader never sees half a file.
bool replace_file(const std::string& path, const std::string& content) {
    const std::string aside = path + ".part";
    {
        std::ofstream file(aside, std::ios::binary | std::ios::trunc);
        file << content;
        if (!file) return false;
    }
    std::error_code ec;
    std::filesystem::rename(aside, path, ec);
    return !ec;
}

}  // namespace

void TextMap::end_frame() {
    gui_memory().text_probe = nullptr;
    std::string lines = text_map_lines(texts_);
    if (lines != written_ && replace_file(path_, lines)) written_ = std::move(lines);
    // After the map, so that a test that sees frame N also sees the texts of frame N.
    replace_file(path_ + ".frame", std::to_string(++frames_) + " " + std::to_string(transitions_under_way()) + "\n");
}

}  // namespace orvane
