// The named icons: every name is the icon font's own name for its code point, and the font draws it.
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

struct NamedIcons {
    std::map<std::string, char32_t> all;
    std::vector<std::string> filled;
};

NamedIcons icons_header() {
    const std::string header = read_text(std::string(ORVANE_SOURCE_DIR) + "/src/shell/icons.h");
    NamedIcons icons;
    const std::regex constant("inline constexpr char32_t ([a-z0-9_]+) = 0x([0-9A-Fa-f]+);");
    for (std::sregex_iterator it(header.begin(), header.end(), constant), end; it != end; ++it) {
        icons.all[(*it)[1]] = static_cast<char32_t>(std::stoul((*it)[2], nullptr, 16));
    }
    const std::regex filled("using icon::([a-z0-9_]+);");
    for (std::sregex_iterator it(header.begin(), header.end(), filled), end; it != end; ++it) {
        icons.filled.push_back((*it)[1]);
    }
    return icons;
}

TEST(Icons, NamesAreTheFontsOwnAndEveryGlyphIsDrawn) {
    const NamedIcons icons = icons_header();
    ASSERT_GT(icons.all.size(), 30u);
    ASSERT_GT(icons.filled.size(), 5u);
    EXPECT_EQ(icons.all.at("warning"), icon::warning);
    EXPECT_EQ(icon::fill::warning, icon::warning);

    const auto regular = style_sheet_names("regular", "ph");
    const auto fill = style_sheet_names("fill", "ph-fill");
    ASSERT_GT(regular.size(), 1000u);
    test::GuiHarness gui;
    gui.frame([&] {
        ImFontBaked* proportional = font_of(Family::Proportional)->GetFontBaked(14.0f);
        ImFontBaked* filled_font = font_of(Family::PhFill)->GetFontBaked(14.0f);
        for (const auto& [name, codepoint] : icons.all) {
            ASSERT_TRUE(regular.contains(name)) << name;
            EXPECT_EQ(regular.at(name), codepoint) << name;
            EXPECT_NE(proportional->FindGlyphNoFallback(static_cast<ImWchar>(codepoint)), nullptr) << name;
        }
        for (const std::string& name : icons.filled) {
            ASSERT_TRUE(icons.all.contains(name)) << name;
            ASSERT_TRUE(fill.contains(name)) << name;
            EXPECT_EQ(fill.at(name), icons.all.at(name)) << name;
            EXPECT_NE(filled_font->FindGlyphNoFallback(static_cast<ImWchar>(icons.all.at(name))), nullptr) << name;
        }
    });
}

}  // namespace
}  // namespace orvane
