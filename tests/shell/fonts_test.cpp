/*
 * Checks which face characters are drawn from, starting at the lists of font files and ending at
 * the baked glyphs. Some tests build FontDefinitions from candidate paths and compare the family
 * lists; others start a GuiHarness and look glyphs up in the installed fonts. Two shared probes
 * serve the latter: one tells whether and how a family draws a code point, the other names the
 * source behind it. Texts with joined scripts or emoji selectors pass through shown_text first, so
 * that the lookups see the code points really drawn. Many expectations depend on the fonts
 * installed on the machine.
 */
#include "shell/fonts.h"

#include <gtest/gtest.h>
#include <imgui_stdlib.h>

#include "base/text.h"
#include "shell/display_text.h"
#include "shell/icons.h"
#include "shell/painters.h"
#include "shell/script_faces.h"
#include "shell/shown_text.h"
#include "support/gui/gui_harness.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

// The glyph that `family` draws for `codepoint` at 14 pt, or null when it has none.
const ImFontGlyph* glyph(Family family, char32_t codepoint) {
    ImFontBaked* baked = font_of(family)->GetFontBaked(14.0f);
    // The lookup without fallback returns null for an absent character, where the ordinary one
    // would hand back the substitute glyph and hide the gap. ImWchar has to be 32 bits wide here:
    // cut to 16 bits, U+1F600 would become U+F600 and the wrong glyph would be tested. The pointer
    // leads into the baked font's own table, so it may not outlive the loading of another glyph.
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
            // A failed ASSERT leaves only the lambda, so the remaining cases are skipped but the
            // checks after the frame still run.
            ASSERT_NE(g, nullptr) << c.what;
            EXPECT_TRUE(g->Visible) << c.what;
            EXPECT_GT(g->AdvanceX, 0.0f) << c.what;
            // Only a true flag is checked. A false one makes no claim about colour, it just leaves
            // the glyph to the visibility and width checks above.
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
        // The filled icons have no text face behind them, so a plain letter must be missing rather
        // than borrowed from another family.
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
        // Focus is requested once only. Asking again in every frame would keep restarting the
        // field's activation while the test is typing.
        if (focus) ImGui::SetKeyboardFocusHere();
        focus = false;
        ImGui::InputText("##field", &text);
    };
    // The focus request takes effect in the following frame, so two frames pass before the field
    // can receive keys.
    gui.frame(body);
    gui.frame(body);
    // End puts the cursor behind the last character, so that the exclamation mark is appended and
    // does not land elsewhere or replace a selection.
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
            // Press and release are drawn in separate frames, so each round is one distinct key
            // press and the count of removed characters equals `times`.
            gui.key(ImGuiKey_Backspace, true);
            gui.frame(body);
            gui.key(ImGuiKey_Backspace, false);
            gui.frame(body);
        }
    };
    // Four presses take away the exclamation mark and the three Hangul syllables, and leave the
    // space before them. Each syllable is three bytes in UTF-8, so removal by bytes would not get
    // that far.
    backspace(4);
    EXPECT_EQ(text, "Hi 😀 𝐁𝐨𝐥𝐝 日本語 ");
    gui.type("🎵𝐳");
    gui.frame(body);
    gui.frame(body);
    EXPECT_EQ(text, "Hi 😀 𝐁𝐨𝐥𝐝 日本語 🎵𝐳");
    // The bold z lies above U+FFFF and takes four bytes in UTF-8. One press must remove all of
    // them and leave the note before it whole.
    backspace(1);
    EXPECT_EQ(text, "Hi 😀 𝐁𝐨𝐥𝐝 日本語 🎵");
}

TEST(Fonts, CandidatesAreTriedInOrder) {
    test::TempDir dir;
    // The test borrows a real font by copying the first candidate for the bold face, so that file
    // has to be present on the machine.
    const std::string inter = system_font_sources().ui_bold.front();
    test::write_file(dir / "second.ttf", test::read_file(inter));
    FontDefinitions defs;
    EXPECT_FALSE(load_font_file(defs, "none", {}));
    // A missing file and a directory are both passed over as candidates. When none is left the
    // load reports false, and the counts below show that no face is entered under the name.
    EXPECT_FALSE(load_font_file(defs, "missing", {(dir / "nope.ttf").string(), dir.path().string()}));
    // The usable file stands second here and first in the next call: an unreadable candidate is
    // skipped, and one after the successful file does no harm.
    EXPECT_TRUE(load_font_file(defs, "ui-semi", {(dir / "nope.ttf").string(), (dir / "second.ttf").string()}));
    EXPECT_TRUE(load_font_file(defs, "ui-bold", {(dir / "second.ttf").string(), (dir / "nope.ttf").string()}));
    EXPECT_EQ(defs.faces.count("none"), 0u);
    EXPECT_EQ(defs.faces.count("missing"), 0u);
    // Both names load from the one file that exists.
    EXPECT_EQ(defs.faces.at("ui-semi").bytes, defs.faces.at("ui-bold").bytes);

    // Each fallback has its own candidate list, and the result names those that loaded. The
    // failure of "symbols" must not stop "math" after it.
    const std::vector<std::string> loaded = load_fallback_fonts(
        defs, {{"symbols", {(dir / "nope.ttf").string()}}, {"math", {(dir / "second.ttf").string()}}});
    EXPECT_EQ(loaded, std::vector<std::string>{"math"});
}

TEST(Fonts, WithoutSystemFilesTheFamiliesFallBackToTheDefaults) {
    FontSources none;
    // /dev/null is not a directory, so no path below it can be opened. This makes the candidates
    // fail on a machine with any set of fonts.
    none.ui = none.ui_semi = none.ui_bold = none.emoji = {"/dev/null/font.ttf"};
    // Two ways of having no fallback are covered: a candidate that cannot be opened and an empty
    // candidate list.
    none.fallbacks = {{"symbols", {"/dev/null/a.ttf"}}, {"jp", {}}};
    const FontDefinitions defs = build_font_definitions(none);
    // Bold and display normally put a face of their own in front of the proportional list. Without
    // that face nothing is left to tell the lists apart, so they must be equal, and no name of an
    // unloaded face may remain in them.
    EXPECT_EQ(defs.families.at(family_bold), defs.families.at(family_proportional));
    EXPECT_EQ(defs.families.at(family_display), defs.families.at(family_proportional));
    EXPECT_EQ(defs.families.at(family_proportional), (std::vector<std::string>{"imgui-default", "phosphor"}));
    EXPECT_EQ(defs.families.at(family_ph_fill), std::vector<std::string>{"ph-fill"});

    test::GuiHarness gui(ImVec2(800, 600), false);
    // The definitions are installed before the frame, so the text and the lookups after it use the
    // reduced set.
    install_font_definitions(defs);
    gui.frame([] { ImGui::TextUnformatted("Still drawn"); });
    EXPECT_NE(glyph(Family::Proportional, icon::house), nullptr);  // icons are built in
    EXPECT_NE(glyph(Family::Display, U'A'), nullptr);
}

TEST(Fonts, FullFamilyOrder) {
    const FontDefinitions defs = build_font_definitions(system_font_sources());
    // A face that fails to load drops out of the list, so this comparison holds only where every
    // named face has a file. Order is priority among the faces, but not for icon code points: "ui"
    // stands before "phosphor", and yet the icons must come from the latter, as the icon test
    // below checks.
    const std::vector<std::string> proportional = {"ui", "imgui-default", "phosphor", "emoji", "symbols",
                                                   "symbols2", "math", "jp", "kr", "latin"};
    EXPECT_EQ(defs.families.at(family_proportional), proportional);
    // Bold is its own face followed by the whole proportional list, "ui" included, so a character
    // missing from the semi-bold face is still found in the regular one.
    std::vector<std::string> bold = {"ui-semi"};
    bold.insert(bold.end(), proportional.begin(), proportional.end());
    EXPECT_EQ(defs.families.at(family_bold), bold);
    EXPECT_EQ(defs.families.at(family_display).front(), "ui-bold");
    // Monospace is the proportional list without "ui", which makes the toolkit's built-in face the
    // first choice for letters.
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
                // SourceIdx is the glyph's index into its font's source list, so it tells which of
                // the merged faces supplied the glyph.
                const ImFontConfig* source = font_of(family)->Sources[g->SourceIdx];
                EXPECT_NE(std::string_view(source->Name).find("phosphor"), std::string_view::npos)
                    << static_cast<unsigned>(c) << " from " << source->Name;
            }
        }
    });
}

// The face a family draws `codepoint` from (the source's name, "family/face"), or "" when none has it.
// A script's face is named by its file (its source in the family stands for every script file).
std::string face_of(Family family, char32_t codepoint) {
    ImFont* font = font_of(family);
    const ImFontGlyph* g = font->GetFontBaked(14.0f)->FindGlyphNoFallback(static_cast<ImWchar>(codepoint));
    // An absent glyph gives an empty name, so a later search for a face name fails with a readable
    // message and no null pointer is followed.
    if (!g) return {};
    const std::string name = font->Sources[g->SourceIdx]->Name;
    // All script files share one source, whose name alone could not tell Hebrew from Arabic. The
    // name of the file that draws the character is therefore appended, and tests search the result
    // for a part such as "NotoSansHebrew".
    return name.ends_with("/scripts") ? name + " " + script_face_drawing(font, codepoint) : name;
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
                // The marks need a glyph that is present but empty. With none at all, the toolkit
                // would draw its missing-glyph substitute in the middle of the text.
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
        // A whole status line measures as its visible parts: the selector after the heart adds nothing
        // to the colour heart it asks for.
        ImFont* font = font_of(Family::Proportional);
        // The lookup uses the variant's code point and not U+2764 itself, which would give the
        // text heart and possibly another width.
        const ImFontGlyph* heart = glyph(Family::Proportional, *colour_variant_of(U'\u2764'));
        ASSERT_NE(heart, nullptr);
        // Size 14 is the size that glyph() bakes at, so the measured width and the advance can be
        // compared directly. The selector is absorbed into the variant here, while the joiner in
        // the next check stays in the text with no width.
        EXPECT_EQ(text_size(font, 14, "\u2764\uFE0F").x, heart->AdvanceX);
        EXPECT_EQ(text_size(font, 14, "\U0001F44D\u200D").x, text_size(font, 14, "\U0001F44D").x);
    });
}

// A greeting in each script that the Noto faces cover, drawn as the kit draws it (after shaping):
// every character must find a glyph, none may fall back to the missing-glyph mark.
TEST(Fonts, EveryScriptOfTheNotoFacesIsDrawn) {
    test::GuiHarness gui;
    struct Case {
        const char* script;
        const char* line;
        const char* face;  // the file its letters come from, when that matters
    };
    // A null face asks only that the line is drawn at all. It is used where the letters may come
    // from a general text face or a CJK fallback.
    const Case cases[] = {
        {"Arabic", "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645\u060C \u0644\u0627 \u0661\u0662", "NotoSansArabic"},
        {"Persian", "\u0633\u0644\u0627\u0645 \u062F\u0646\u06CC\u0627 \u067E\u06AF", "NotoSansArabic"},
        {"Hebrew", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", "NotoSansHebrew"},
        {"Syriac", "\u0712\u072B\u0720\u0721\u0710", "NotoSansSyriac"},
        {"Thaana", "\u0780\u07AC\u0787\u07B0", "NotoSansThaana"},
        {"N'Ko", "\u07D2\u07DE\u07CF", "NotoSansNKo"},
        {"Devanagari", "\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E\u0964", "NotoSansDevanagari"},
        {"Bengali", "\u09A8\u09AE\u09B8\u09CD\u0995\u09BE\u09B0", "NotoSansBengali"},
        {"Gurmukhi", "\u0A38\u0A24\u0A3F \u0A38\u0A4D\u0A30\u0A40", "NotoSansGurmukhi"},
        {"Gujarati", "\u0AA8\u0AAE\u0AB8\u0ACD\u0AA4\u0AC7", "NotoSansGujarati"},
        {"Oriya", "\u0B28\u0B2E\u0B38\u0B4D\u0B15\u0B3E\u0B30", "NotoSansOriya"},
        {"Tamil", "\u0BB5\u0BA3\u0B95\u0BCD\u0B95\u0BAE\u0BCD", "NotoSansTamil"},
        {"Telugu", "\u0C28\u0C2E\u0C38\u0C4D\u0C15\u0C3E\u0C30\u0C02", "NotoSansTelugu"},
        {"Kannada", "\u0CA8\u0CAE\u0CB8\u0CCD\u0C95\u0CBE\u0CB0", "NotoSansKannada"},
        {"Malayalam", "\u0D28\u0D2E\u0D38\u0D4D\u0D15\u0D3E\u0D30\u0D02", "NotoSansMalayalam"},
        {"Sinhala", "\u0D86\u0DBA\u0DD4\u0DB6\u0DDD\u0DC0\u0DB1\u0DCA", "NotoSansSinhala"},
        {"Thai", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E0A\u0E32\u0E27\u0E42\u0E25\u0E01", "NotoSansThai"},
        {"Lao", "\u0EAA\u0EB0\u0E9A\u0EB2\u0E8D\u0E94\u0EB5", "NotoSansLao"},
        {"Khmer", "\u179F\u17BD\u179F\u17D2\u178F\u17B8", "NotoSansKhmer"},
        {"Myanmar", "\u1019\u1004\u103A\u1039\u1002\u101C\u102C\u1015\u102B", "NotoSansMyanmar"},
        {"Tibetan", "\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66\u0F0D", "NotoSerifTibetan"},
        {"Armenian", "\u0532\u0561\u0580\u0565\u0582 \u0561\u0577\u056D\u0561\u0580\u0570", "NotoSansArmenian"},
        {"Georgian", "\u10D2\u10D0\u10DB\u10D0\u10E0\u10EF\u10DD\u10D1\u10D0", "NotoSansGeorgian"},
        {"Ethiopic", "\u1230\u120B\u121D \u1208\u12D3\u1208\u121D", "NotoSansEthiopic"},
        {"Cherokee", "\u13A3\u13CF\u13F2", "NotoSansCherokee"},
        {"Canadian syllabics", "\u1455\u143B", "NotoSansCanadianAboriginal"},
        {"Mongolian", "\u1830\u1820\u1822\u1828", "NotoSansMongolian"},
        {"Tifinagh", "\u2D30\u2D63\u2D53\u2D4D", "NotoSansTifinagh"},
        {"Ol Chiki", "\u1C5A\u1C5E \u1C6A\u1C64\u1C60\u1C64", "NotoSansOlChiki"},
        {"Javanese", "\uA9B2\uA9AD\uA9BA\uA9B4", "NotoSansJavanese"},
        {"Tamil supplement", "\U00011FC0\U00011FD5", "NotoSansTamilSupplement"},
        {"musical symbols", "\U0001D11E\U0001D160", "NotoMusic"},
        {"Greek", "\u0393\u03B5\u03B9\u03AC \u03C3\u03BF\u03C5", nullptr},
        {"Cyrillic", "\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440", nullptr},
        {"Vietnamese", "Xin ch\u00E0o th\u1EBF gi\u1EDBi", nullptr},
        {"Japanese", "\u3053\u3093\u306B\u3061\u306F\u4E16\u754C", nullptr},
        {"Korean", "\uC548\uB155\uD558\uC138\uC694", nullptr},
    };
    gui.frame([&] {
        for (Family family : {Family::Proportional, Family::Bold, Family::Display, Family::Monospace}) {
            ImFont* font = font_of(family);
            for (const Case& c : cases) {
                const std::string shown(shown_text(font, c.line));
                // The walk goes over the shaped text, so Arabic is looked up by its joined forms
                // and not by the letters as stored in the table.
                for (const char32_t ch : to_u32(shown)) {
                    const ImFontGlyph* g = glyph(family, ch);
                    ASSERT_NE(g, nullptr) << c.script << ": no glyph for U+" << std::hex << static_cast<unsigned>(ch);
                    // A space has an advance but no ink, so it is exempt from the visibility
                    // check, though it still needs a glyph.
                    if (ch != U' ') {
                        EXPECT_TRUE(g->Visible) << c.script << ": U+" << std::hex << static_cast<unsigned>(ch);
                    }
                    const std::string face = face_of(family, ch);
                    // Spaces, invisible marks and ASCII digits are shared between scripts and may
                    // come from an earlier face. The Arabic-Indic digits in the first line are
                    // outside that digit range and must come from the Arabic face.
                    if (c.face && ch != U' ' && !is_invisible_mark(ch) && !(ch >= U'0' && ch <= U'9')) {
                        EXPECT_NE(face.find(c.face), std::string::npos)
                            << c.script << ": U+" << std::hex << static_cast<unsigned>(ch) << " from " << face;
                    }
                }
            }
        }
    });
}

// Arabic is drawn in its joined forms, which the Arabic face has as characters of their own.
TEST(Fonts, ArabicIsDrawnInPresentationFormsFromTheArabicFace) {
    test::GuiHarness gui;
    gui.frame([&] {
        ImFont* font = font_of(Family::Proportional);
        const std::u32string shown = to_u32(shown_text(font, "\u0633\u0644\u0627\u0645"));
        EXPECT_EQ(shown, U"\uFEE1\uFEFC\uFEB3");  // final mim, final lam-alef, initial sin
        // The bounds are inclusive and cover 125 code points. Checking them all, and not just the
        // three in the greeting, makes sure that no joined form falls through to a different face.
        for (char32_t c = 0xFE80; c <= 0xFEFC; ++c) {
            EXPECT_NE(face_of(Family::Proportional, c).find("NotoSansArabic"), std::string::npos)
                << "U+" << std::hex << static_cast<unsigned>(c);
        }
    });
}

// "U+2764 U+FE0F" is the red heart emoji; U+2764 alone is a text heart, which the UI face draws.
TEST(Fonts, SelectorAfterATextCharacterTakesTheColourGlyph) {
    test::GuiHarness gui;
    gui.frame([&] {
        for (Family family : {Family::Proportional, Family::Bold, Family::Display, Family::Monospace}) {
            ImFont* font = font_of(family);
            for (const char32_t base : {U'\u2764', U'\u2600', U'\u263A', U'\u270C'}) {
                std::string text = glyph_text(base) + "\uFE0F";
                const std::u32string shown = to_u32(shown_text(font, text));
                // Base and selector, two code points, must shrink to the single variant. The
                // assertion also guards the shown[0] accesses that follow.
                ASSERT_EQ(shown.size(), 1u) << std::hex << static_cast<unsigned>(base);
                const ImFontGlyph* g = glyph(family, shown[0]);
                ASSERT_NE(g, nullptr) << std::hex << static_cast<unsigned>(base);
                EXPECT_TRUE(g->Colored) << std::hex << static_cast<unsigned>(base);
                // Colour alone would not prove the source, so the name of the face is checked as
                // well.
                EXPECT_NE(face_of(family, shown[0]).find("emoji"), std::string::npos);
            }
            if (family != Family::Monospace) {  // whose first face, ImGui's own, has no heart
                const ImFontGlyph* text_heart = glyph(family, U'\u2764');
                ASSERT_NE(text_heart, nullptr);
                EXPECT_FALSE(text_heart->Colored);
            }
        }
        // The filled icons have no colour face: the selector changes nothing there.
        EXPECT_EQ(shown_text(font_of(Family::PhFill), "\u2764\uFE0F"), "\u2764\uFE0F");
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
                // Y0 is the top and Y1 the bottom of the ink, so this compares drawn heights, not
                // line heights. A mark 11 high beside a letter 10 high gives 1.1, which the range
                // of 0.85 to 1.15 accepts.
                const float ratio = (g->Y1 - g->Y0) / (ref->Y1 - ref->Y0);
                EXPECT_GE(ratio, c.low) << std::hex << static_cast<unsigned>(c.codepoint) << " from "
                                        << face_of(f, c.codepoint);
                EXPECT_LE(ratio, c.high) << std::hex << static_cast<unsigned>(c.codepoint);
                if (c.codepoint != U'\u266A') {  // the note's head hangs a little below the line
                    // Equal heights could still sit at different levels. Comparing the lower
                    // edges, with 1.5 pixels of leeway, checks the shared baseline.
                    EXPECT_NEAR(g->Y1, ref->Y1, 1.5f) << std::hex << static_cast<unsigned>(c.codepoint);
                }
            }
        }
    });
}

TEST(Fonts, InvisibleMarksAndEmojiPresentationTables) {
    // Neighbours on both sides of a range's edge pin the table down: U+FE0F is a mark and U+FE10
    // is not, U+200B is one and U+200A is not. The no-break space draws no ink but has a width, so
    // it must not count as a mark.
    const std::pair<char32_t, bool> marks[] = {
        {U'\uFE00', true}, {U'\uFE0F', true}, {U'\uFE10', false}, {U'\u200A', false}, {U'\u200B', true},
        {U'\u200D', true}, {U'\u2060', true}, {U'\uFEFF', true},  {U'\U000E0020', true}, {U'\U000E01EF', true},
        {U'a', false},      {U'\u00A0', false},
    };
    for (const auto& [c, mark] : marks) EXPECT_EQ(is_invisible_mark(c), mark) << std::hex << static_cast<unsigned>(c);
    // True means that the character is an emoji without any selector. U+1F336 is false although
    // its neighbours among the pictographs are true, and U+1FAF8 and U+1FAF9 mark the end of a
    // range.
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
