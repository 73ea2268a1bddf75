// The named icons: every name is the icon font's own name for its code point, and both sets draw it.
#include "shell/icons.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "shell/fonts.h"
#include "support/gui/gui_harness.h"

namespace orvane {
namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// name (with underscores) -> code point, from the icon font's style sheet (".ph.ph-NAME:before").
std::map<std::string, char32_t> style_sheet_names(const std::string& set, const std::string& css_class) {
    const std::string css =
        read_text(std::string(ORVANE_SOURCE_DIR) + "/node_modules/@phosphor-icons/web/src/" + set + "/style.css");
    const std::regex rule("\\." + css_class + "\\.ph-([a-z0-9-]+):before\\s*\\{\\s*content:\\s*\"\\\\([0-9a-f]+)\"");
    std::map<std::string, char32_t> names;
    for (std::sregex_iterator it(css.begin(), css.end(), rule), end; it != end; ++it) {
        std::string name = (*it)[1];
        for (char& c : name) c = c == '-' ? '_' : c;
        names[name] = static_cast<char32_t>(std::stoul((*it)[2], nullptr, 16));
    }
    return names;
}

// name -> code point, as src/shell/icons.h declares them.
std::map<std::string, char32_t> icons_header() {
    const std::string header = read_text(std::string(ORVANE_SOURCE_DIR) + "/src/shell/icons.h");
    const std::regex constant("inline constexpr char32_t ([a-z0-9_]+) = 0x([0-9A-Fa-f]+);");
    std::map<std::string, char32_t> icons;
    for (std::sregex_iterator it(header.begin(), header.end(), constant), end; it != end; ++it) {
        icons[(*it)[1]] = static_cast<char32_t>(std::stoul((*it)[2], nullptr, 16));
    }
    return icons;
}

// Each name is the font's own for its code point, in the regular and in the filled set alike, and both
// families draw it: any named glyph may be drawn either way by choosing the family.
TEST(Icons, NamesAreTheFontsOwnInBothSets) {
    const std::map<std::string, char32_t> icons = icons_header();
    ASSERT_GT(icons.size(), 30u);
    EXPECT_EQ(icons.at("warning"), icon::warning);

    const auto regular = style_sheet_names("regular", "ph");
    const auto fill = style_sheet_names("fill", "ph-fill");
    ASSERT_GT(regular.size(), 1000u);
    test::GuiHarness gui;
    gui.frame([&] {
        ImFontBaked* regular_font = font_of(Family::Proportional)->GetFontBaked(14.0f);
        ImFontBaked* fill_font = font_of(Family::PhFill)->GetFontBaked(14.0f);
        for (const auto& [name, codepoint] : icons) {
            ASSERT_TRUE(regular.contains(name)) << name;
            ASSERT_TRUE(fill.contains(name)) << name;
            EXPECT_EQ(regular.at(name), codepoint) << name;
            EXPECT_EQ(fill.at(name), codepoint) << name;
            const auto glyph = static_cast<ImWchar>(codepoint);
            EXPECT_NE(regular_font->FindGlyphNoFallback(glyph), nullptr) << name;
            EXPECT_NE(fill_font->FindGlyphNoFallback(glyph), nullptr) << name;
        }
    });
}

}  // namespace
}  // namespace orvane
