#include "shell/display_text.h"

#include <fribidi.h>
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "base/text.h"

namespace orvane {
namespace {

// The code points of a text, for messages that show what went wrong with invisible or reordered
// characters.
std::string code_points(std::string_view text) {
    std::string out;
    char buf[16];
    for (const char32_t c : to_u32(text)) {
        std::snprintf(buf, sizeof buf, "%sU+%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

// A colour face that has the red heart and the sun, as the installed emoji face does.
bool heart_and_sun(char32_t c) { return c == U'\u2764' || c == U'\u2600' || c == U'1'; }

TEST(DisplayText, EachLineIsDrawnInVisualOrder) {
    struct Case {
        const char* what;
        const char* stored;
        const char* drawn;
    };
    const Case cases[] = {
        // A left-to-right line keeps its Latin words in place and turns the Hebrew word around.
        {"Hebrew word in a Latin line", "Hello \u05E9\u05DC\u05D5\u05DD world", "Hello \u05DD\u05D5\u05DC\u05E9 world"},
        // A line that starts with Hebrew runs right to left: its Latin word ends up at the left.
        {"Latin word in a Hebrew line", "\u05E9\u05DC\u05D5\u05DD world", "world \u05DD\u05D5\u05DC\u05E9"},
        {"two Hebrew words", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
         "\u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9"},
        // Digits keep their own order inside a right-to-left run.
        {"number in a Hebrew line", "\u05D1\u05D9\u05EA 42", "42 \u05EA\u05D9\u05D1"},
        // A bracket inside a right-to-left run is mirrored, so it still opens towards its content.
        {"brackets in a Hebrew line", "\u05D0 (\u05D1)", "(\u05D1) \u05D0"},
        // Every line takes its own direction.
        {"two lines", "abc \u05D0\u05D1\n\u05D2\u05D3 def", "abc \u05D1\u05D0\ndef \u05D3\u05D2"},
        // An override reverses Latin letters too, and the controls themselves are left out.
        {"right-to-left override", "\u202Eabc\u202C", "cba"},
        {"marks stay after their letters", "\u05E9\u05C1\u05DC", "\u05DC\u05E9\u05C1"},
    };
    for (const Case& c : cases) {
        const std::string drawn = display_form(c.stored, heart_and_sun);
        EXPECT_EQ(drawn, c.drawn) << c.what << ": drawn " << code_points(drawn);
    }
}

TEST(DisplayText, ArabicLettersTakeTheirJoinedForms) {
    struct Case {
        const char* what;
        const char* stored;
        std::u32string drawn;  // presentation forms, left to right
    };
    const Case cases[] = {
        // sin, lam, alef, mim: lam-alef becomes the one final ligature, the word runs right to left.
        {"salam", "\u0633\u0644\u0627\u0645", U"\uFEE1\uFEFC\uFEB3"},
        {"lone lam-alef", "\u0644\u0627", U"\uFEFB"},
        // beh alone, then beh beh beh: isolated; final, medial, initial from the left.
        {"one letter", "\u0628", U"\uFE8F"},
        {"three letters", "\u0628\u0628\u0628", U"\uFE90\uFE92\uFE91"},
        // A space breaks the joining.
        {"two words", "\u0628\u0628 \u0628\u0628", U"\uFE90\uFE91 \uFE90\uFE91"},
    };
    for (const Case& c : cases) {
        const std::string drawn = display_form(c.stored, heart_and_sun);
        EXPECT_EQ(drawn, to_utf8(c.drawn)) << c.what << ": drawn " << code_points(drawn);
    }
}

TEST(DisplayText, LettersAndAccentsAreComposed) {
    struct Case {
        const char* stored;
        const char* drawn;
    };
    const Case cases[] = {
        {"e\u0301", "\u00E9"},
        {"Cafe\u0301 o\u0308l", "Caf\u00E9 \u00F6l"},
        {"A\u030A", "\u00C5"},
        {"\u212B", "\u00C5"},                   // the Angstrom sign is the letter
        {"\u1100\u1161", "\uAC00"},             // Hangul jamo become the syllable
        {"q\u0301", "q\u0301"},                 // no precomposed letter: the accent stays a mark
        {"s\u0323\u0307", "\u1E69"},            // two marks in canonical order
        {"s\u0307\u0323", "\u1E69"},            // and in the other
    };
    for (const Case& c : cases) {
        const std::string drawn = display_form(c.stored, heart_and_sun);
        EXPECT_EQ(drawn, c.drawn) << code_points(c.stored) << " drawn as " << code_points(drawn);
    }
}

TEST(DisplayText, EmojiSelectorPicksTheColourFace) {
    struct Case {
        const char* what;
        const char* stored;
        std::u32string drawn;
        bool colour_face;
    };
    const Case cases[] = {
        {"heart with selector", "\u2764\uFE0F", {*colour_variant_of(U'\u2764')}, true},
        {"in a sentence", "I \u2764\uFE0F it", U"I " + std::u32string{*colour_variant_of(U'\u2764')} + U" it", true},
        {"heart without selector", "\u2764", U"\u2764", true},
        {"text selector", "\u2764\uFE0E", U"\u2764\uFE0E", true},
        {"no colour face", "\u2764\uFE0F", U"\u2764\uFE0F", false},
        {"colour face lacks it", "\u2602\uFE0F", U"\u2602\uFE0F", true},
        // The heart stays a neutral character: in a right-to-left line it sits between the Hebrew word
        // and the Latin one as the selector-less heart would.
        {"in a right-to-left line", "\u05E9\u05DC\u05D5\u05DD \u2764\uFE0F \u00E9t\u00E9",
         U"\u00E9t\u00E9 " + std::u32string{*colour_variant_of(U'\u2764')} + U" \u05DD\u05D5\u05DC\u05E9", true},
        // A keycap is a sequence of three: left in its parts.
        {"keycap", "1\uFE0F\u20E3", U"1\uFE0F\u20E3", true},
        // The text's own characters where the variants lie never pass for a variant.
        {"private use character", "\uF400\uF7FF", U"\uFFFD\uFFFD", true},
        {"other private use", "\uF3FF\uF800", U"\uF3FF\uF800", true},
    };
    for (const Case& c : cases) {
        const std::string drawn = display_form(c.stored, c.colour_face ? ColourFaceLookup(heart_and_sun) : nullptr);
        EXPECT_EQ(drawn, to_utf8(c.drawn)) << c.what << ": drawn " << code_points(drawn);
    }
    // A base keeps its variant; different bases get different ones, in the basic plane.
    const std::optional<char32_t> heart = colour_variant_of(U'\u2764'), flag = colour_variant_of(U'\U0001F3F3');
    ASSERT_TRUE(heart && flag);
    EXPECT_EQ(colour_variant_of(U'\u2764'), heart);
    EXPECT_NE(heart, flag);
    EXPECT_LE(*flag, 0xFFFFu);
    EXPECT_EQ(colour_variant_base(*heart), U'\u2764');
    EXPECT_EQ(colour_variant_base(*flag), U'\U0001F3F3');
    EXPECT_EQ(colour_variant_base(U'\u2764'), std::nullopt);
    EXPECT_EQ(colour_variant_base(U'\uE000'), std::nullopt);  // the icon font's private use area
    EXPECT_EQ(colour_variant_base(colour_variants_last), std::nullopt);  // not handed out
}

TEST(DisplayText, OnlyTextsThatNeedItAreReshaped) {
    struct Case {
        const char* text;
        bool needs;
    };
    const Case cases[] = {
        {"", false},
        {"Just vibing", false},
        {"caf\u00E9 na\u00EFve", false},           // precomposed already
        {"\u65E5\u672C\u8A9E \uD55C\uAD6D\uC5B4", false},  // CJK draws as stored
        {"\u0928\u092E\u0938\u094D\u0924\u0947", false},    // Devanagari: left to right, composed
        {"\U0001F600 \U0001D401", false},          // emoji and mathematical letters
        {"\u2764", false},
        {"e\u0301", true},
        {"\u2764\uFE0F", true},
        {"\u05E9", true},
        {"\u0645", true},
        {"\u0661\u0662", true},                    // Arabic-Indic digits
        {"abc\u202E", true},
        {"\xFF", true},                            // an invalid byte
        {"\uF500", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(needs_display_form(c.text), c.needs) << code_points(c.text);
        // A text that needs nothing comes back as it was.
        if (!c.needs) {
            EXPECT_EQ(display_form(c.text, heart_and_sun), c.text) << code_points(c.text);
        }
    }
    // An invalid byte is drawn as the replacement character, as the toolkit would.
    EXPECT_EQ(display_form("a\xFF" "b", heart_and_sun), "a\uFFFDb");
}

// The scan lets characters pass without the tables only where the tables would say the same: no
// right-to-left or Arabic type, no bidi control, nothing composition changes or reorders, and
// nothing that composes with the character before it.
TEST(DisplayText, QuickScanAgreesWithTheBidiAndCompositionTables) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (!quick_scan_passes(c)) continue;
        const FriBidiCharType type = fribidi_get_bidi_type(c);
        EXPECT_FALSE(FRIBIDI_IS_RTL(type) || FRIBIDI_IS_ARABIC(type) || FRIBIDI_IS_EXPLICIT(type) ||
                     FRIBIDI_IS_ISOLATE(type))
            << std::hex << static_cast<unsigned>(c);
        const icu::UnicodeString one(static_cast<UChar32>(c));
        status = U_ZERO_ERROR;
        EXPECT_EQ(nfc->quickCheck(one, status), UNORM_YES) << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(nfc->getCombiningClass(static_cast<UChar32>(c)), 0) << std::hex << static_cast<unsigned>(c);
        EXPECT_NE(c, U'\uFE0F');
    }
    // What the window's own texts are made of passes: accented Latin, the middle dot, dashes, the
    // ellipsis, arrows, the music note, the progress bar's lines and the icons.
    for (const char32_t c : {U'\u00E9', U'\u00B7', U'\u2014', U'\u2026', U'\u2192', U'\u266A', U'\u2501', U'\uE038',
                             U'\uEE82'}) {
        EXPECT_TRUE(quick_scan_passes(c)) << std::hex << static_cast<unsigned>(c);
    }
}

}  // namespace
}  // namespace orvane
