#include "shell/fonts.h"

#include <gtest/gtest.h>
#include <imgui_stdlib.h>

#include "shell/icons.h"
#include "shell/painters.h"
#include "support/gui/gui_harness.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

// The glyph that `family` draws for `codepoint` at 14 pt, or null when it has none.
const ImFontGlyph* glyph(Family family, char32_t codepoint) {
    ImFontBaked* baked = font_of(family)->GetFontBaked(14.0f);
    return baked->FindGlyphNoFallback(static_cast<ImWchar>(codepoint));
}

TEST(Fonts, EmojiCjkMathAndIconsRenderInTheProportionalFamily) {
    test::GuiHarness gui;
    struct Case {
        const char* what;
        char32_t codepoint;
        bool coloured;
    };
    const Case cases[] = {
        {"latin", U'A', false},
        {"emoji", U'\U0001F600', true},
        {"heart emoji", U'\U00002764', false},
        {"japanese", U'\u65E5', false},
        {"kana", U'\u3042', false},
        {"korean", U'\uD55C', false},
        {"mathematical bold A", U'\U0001D400', false},
        {"mathematical bold small z", U'\U0001D433', false},
        {"music note", U'\u266A', false},
        {"regular icon (house)", icon::house, false},
    };
    gui.frame([&] {
        for (const Case& c : cases) {
            const ImFontGlyph* g = glyph(Family::Proportional, c.codepoint);
            ASSERT_NE(g, nullptr) << c.what;
            EXPECT_TRUE(g->Visible) << c.what;
            EXPECT_GT(g->AdvanceX, 0.0f) << c.what;
            if (c.coloured) {
                EXPECT_TRUE(g->Colored) << c.what;
            }
        }
        // Bold and display start with their own faces but reach the same fallbacks.
        for (Family f : {Family::Bold, Family::Display, Family::Monospace}) {
            EXPECT_NE(glyph(f, U'\U0001D400'), nullptr);
            EXPECT_NE(glyph(f, U'\u65E5'), nullptr);
        }
        // The filled icons are their own family.
        EXPECT_NE(glyph(Family::PhFill, icon::drop), nullptr);
        EXPECT_EQ(glyph(Family::PhFill, U'A'), nullptr);
    });
    EXPECT_NE(font_of(Family::Bold), font_of(Family::Proportional));
    EXPECT_EQ(ImGui::GetIO().FontDefault, font_of(Family::Proportional));
}

TEST(Fonts, TextFieldKeepsWideCharactersWhenEdited) {
    test::GuiHarness gui;
    std::string text = "Hi 😀 𝐁𝐨𝐥𝐝 日本語 한국어";
    const std::string original = text;
    bool focus = true;
    auto body = [&] {
        if (focus) ImGui::SetKeyboardFocusHere();
        focus = false;
        ImGui::InputText("##field", &text);
    };
    gui.frame(body);
    gui.frame(body);
    gui.key(ImGuiKey_End, true);
    gui.frame(body);
    gui.key(ImGuiKey_End, false);
    gui.type("!");
    gui.frame(body);
    gui.frame(body);
    EXPECT_EQ(text, original + "!");
    // Backspace removes whole characters, never half of one.
    auto backspace = [&](int times) {
        for (int i = 0; i < times; ++i) {
            gui.key(ImGuiKey_Backspace, true);
            gui.frame(body);
            gui.key(ImGuiKey_Backspace, false);
            gui.frame(body);
        }
    };
    backspace(4);
    EXPECT_EQ(text, "Hi 😀 𝐁𝐨𝐥𝐝 日本語 ");
    gui.type("🎵𝐳");
    gui.frame(body);
    gui.frame(body);
    EXPECT_EQ(text, "Hi 😀 𝐁𝐨𝐥𝐝 日本語 🎵𝐳");
    backspace(1);
    EXPECT_EQ(text, "Hi 😀 𝐁𝐨𝐥𝐝 日本語 🎵");
}

TEST(Fonts, CandidatesAreTriedInOrder) {
    test::TempDir dir;
    const std::string inter = system_font_sources().ui_bold.front();
    test::write_file(dir / "second.ttf", test::read_file(inter));
    FontDefinitions defs;
    EXPECT_FALSE(load_font_file(defs, "none", {}));
    EXPECT_FALSE(load_font_file(defs, "missing", {(dir / "nope.ttf").string(), dir.path().string()}));
    EXPECT_TRUE(load_font_file(defs, "ui-semi", {(dir / "nope.ttf").string(), (dir / "second.ttf").string()}));
    EXPECT_TRUE(load_font_file(defs, "ui-bold", {(dir / "second.ttf").string(), (dir / "nope.ttf").string()}));
    EXPECT_EQ(defs.faces.count("none"), 0u);
    EXPECT_EQ(defs.faces.count("missing"), 0u);
    // Both names load from the one file that exists.
    EXPECT_EQ(defs.faces.at("ui-semi").bytes, defs.faces.at("ui-bold").bytes);

    const std::vector<std::string> loaded = load_fallback_fonts(
        defs, {{"symbols", {(dir / "nope.ttf").string()}}, {"math", {(dir / "second.ttf").string()}}});
    EXPECT_EQ(loaded, std::vector<std::string>{"math"});
}

TEST(Fonts, WithoutSystemFilesTheFamiliesFallBackToTheDefaults) {
    FontSources none;
    none.ui = none.ui_semi = none.ui_bold = none.emoji = {"/nonexistent/font.ttf"};
    none.fallbacks = {{"symbols", {"/nonexistent/a.ttf"}}, {"jp", {}}};
    const FontDefinitions defs = build_font_definitions(none);
    EXPECT_EQ(defs.families.at(family_bold), defs.families.at(family_proportional));
    EXPECT_EQ(defs.families.at(family_display), defs.families.at(family_proportional));
    EXPECT_EQ(defs.families.at(family_proportional), (std::vector<std::string>{"imgui-default", "phosphor"}));
    EXPECT_EQ(defs.families.at(family_ph_fill), std::vector<std::string>{"ph-fill"});

    test::GuiHarness gui(ImVec2(800, 600), false);
    install_font_definitions(defs);
    gui.frame([] { ImGui::TextUnformatted("Still drawn"); });
    EXPECT_NE(glyph(Family::Proportional, icon::house), nullptr);  // icons are built in
    EXPECT_NE(glyph(Family::Display, U'A'), nullptr);
}

TEST(Fonts, FullFamilyOrder) {
    const FontDefinitions defs = build_font_definitions(system_font_sources());
    const std::vector<std::string> proportional = {"ui", "imgui-default", "phosphor", "emoji", "symbols",
                                                   "symbols2", "math", "jp", "kr", "latin"};
    EXPECT_EQ(defs.families.at(family_proportional), proportional);
    std::vector<std::string> bold = {"ui-semi"};
    bold.insert(bold.end(), proportional.begin(), proportional.end());
    EXPECT_EQ(defs.families.at(family_bold), bold);
    EXPECT_EQ(defs.families.at(family_display).front(), "ui-bold");
    EXPECT_EQ(defs.families.at(family_monospace),
              (std::vector<std::string>{"imgui-default", "phosphor", "emoji", "symbols", "symbols2", "math", "jp",
                                        "kr", "latin"}));
}

// Icons whose code points a text face also fills (Inter has private-use
// glyphs from U+E000 to U+E164) are drawn from the icon face, in every family that holds it.
TEST(Fonts, IconCodePointsComeFromTheIconFace) {
    test::GuiHarness gui;
    gui.frame([] {
        for (Family family : {Family::Proportional, Family::Bold, Family::Monospace}) {
            for (char32_t c : {U'\uE038', U'\uE0F2', U'\uE4A6'}) {
                const ImFontGlyph* g = glyph(family, c);
                ASSERT_NE(g, nullptr) << static_cast<unsigned>(c);
                const ImFontConfig* source = font_of(family)->Sources[g->SourceIdx];
                EXPECT_NE(std::string_view(source->Name).find("phosphor"), std::string_view::npos)
                    << static_cast<unsigned>(c) << " from " << source->Name;
            }
        }
    });
}

// The face a family draws `codepoint` from (the source's name, "family/face"), or "" when none has it.
std::string face_of(Family family, char32_t codepoint) {
    ImFont* font = font_of(family);
    const ImFontGlyph* g = font->GetFontBaked(14.0f)->FindGlyphNoFallback(static_cast<ImWchar>(codepoint));
    return g ? std::string(font->Sources[g->SourceIdx]->Name) : std::string();
}

TEST(Fonts, MarksDrawNothingAndEmojiTakeTheColourFace) {
    test::GuiHarness gui;
    const char32_t marks[] = {U'\uFE0F', U'\uFE0E', U'\u200D', U'\u200B', U'\uFEFF', U'\U000E0067', U'\U000E007F'};
    const char32_t coloured[] = {U'\U0001F600', U'\U0001F3A7', U'\U0001F3AE', U'\U0001F44D', U'\U0001F3FD',
                                 U'\U0001F1EF', U'\U0001F1F5', U'\u231A', U'\u2B50', U'\u26A1'};
    gui.frame([&] {
        for (Family f : {Family::Proportional, Family::Bold, Family::Display}) {
            for (char32_t c : marks) {
                const ImFontGlyph* g = glyph(f, c);
                ASSERT_NE(g, nullptr) << std::hex << static_cast<unsigned>(c);
                EXPECT_FALSE(g->Visible) << std::hex << static_cast<unsigned>(c);
                EXPECT_EQ(g->AdvanceX, 0.0f) << std::hex << static_cast<unsigned>(c);
            }
            for (char32_t c : coloured) {
                const ImFontGlyph* g = glyph(f, c);
                ASSERT_NE(g, nullptr) << std::hex << static_cast<unsigned>(c);
                EXPECT_TRUE(g->Colored) << std::hex << static_cast<unsigned>(c) << " from " << face_of(f, c);
            }
        }
        // A whole status line measures as its visible parts: the selector after the heart adds nothing.
        ImFont* font = font_of(Family::Proportional);
        EXPECT_EQ(text_size(font, 14, "\u2764\uFE0F").x, text_size(font, 14, "\u2764").x);
        EXPECT_EQ(text_size(font, 14, "\U0001F44D\u200D").x, text_size(font, 14, "\U0001F44D").x);
    });
}

TEST(Fonts, SymbolsAndBoldStyleLettersMatchTheTextSize) {
    test::GuiHarness gui;
    struct Case {
        char32_t codepoint, like;  // drawn about as tall as `like`, on the same baseline
        float low, high;           // accepted ratio of ink heights
    };
    const Case cases[] = {
        {U'\U0001D401', U'B', 0.85f, 1.15f},  // mathematical bold B
        {U'\U0001D41B', U'b', 0.85f, 1.15f},  // mathematical bold b
        {U'\U0001D5D5', U'B', 0.85f, 1.15f},  // sans-serif bold B
        {U'\u266A', U'A', 0.85f, 1.35f},      // eighth note
        {U'\u2605', U'A', 0.8f, 1.35f},       // black star
    };
    gui.frame([&] {
        for (Family f : {Family::Proportional, Family::Bold}) {
            for (const Case& c : cases) {
                // Copies: loading the second glyph may move the first in the baked font's table.
                const ImFontGlyph* found = glyph(f, c.codepoint);
                ASSERT_TRUE(found) << std::hex << static_cast<unsigned>(c.codepoint);
                const ImFontGlyph mark = *found;
                found = glyph(f, c.like);
                ASSERT_TRUE(found) << std::hex << static_cast<unsigned>(c.like);
                const ImFontGlyph letter = *found;
                const ImFontGlyph* g = &mark;
                const ImFontGlyph* ref = &letter;
                const float ratio = (g->Y1 - g->Y0) / (ref->Y1 - ref->Y0);
                EXPECT_GE(ratio, c.low) << std::hex << static_cast<unsigned>(c.codepoint) << " from "
                                        << face_of(f, c.codepoint);
                EXPECT_LE(ratio, c.high) << std::hex << static_cast<unsigned>(c.codepoint);
                if (c.codepoint != U'\u266A') {  // the note's head hangs a little below the line
                    EXPECT_NEAR(g->Y1, ref->Y1, 1.5f) << std::hex << static_cast<unsigned>(c.codepoint);
                }
            }
        }
    });
}

TEST(Fonts, InvisibleMarksAndEmojiPresentationTables) {
    const std::pair<char32_t, bool> marks[] = {
        {U'\uFE00', true}, {U'\uFE0F', true}, {U'\uFE10', false}, {U'\u200A', false}, {U'\u200B', true},
        {U'\u200D', true}, {U'\u2060', true}, {U'\uFEFF', true},  {U'\U000E0020', true}, {U'\U000E01EF', true},
        {U'a', false},      {U'\u00A0', false},
    };
    for (const auto& [c, mark] : marks) EXPECT_EQ(is_invisible_mark(c), mark) << std::hex << static_cast<unsigned>(c);
    const std::pair<char32_t, bool> emoji[] = {
        {U'\u2764', false}, {U'\u266A', false},       {U'\u231A', true},       {U'\u231C', false},
        {U'\u2B50', true},  {U'\U0001F3A7', true},   {U'\U0001F3AE', true},   {U'\U0001F336', false},
        {U'\U0001F1E6', true}, {U'\U0001F3FB', true}, {U'\U0001FAF8', true},  {U'\U0001FAF9', false},
        {U'A', false},
    };
    for (const auto& [c, yes] : emoji) {
        EXPECT_EQ(has_emoji_presentation(c), yes) << std::hex << static_cast<unsigned>(c);
    }
}

}  // namespace
}  // namespace orvane
