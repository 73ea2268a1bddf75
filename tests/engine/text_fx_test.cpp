/*
 * Checks the text styles against literal code points, and that styling keeps the number of
 * characters, which lets text be cut before or after it.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "engine/text_fx.h"

using namespace orvane;

TEST(TextFx, StylesMapCharacterForCharacter) {
    struct Case { std::string in; TextFx fx; std::u32string out; };
    // Characters without a styled form stay as they are: the x in small capitals, é in bold. Small
    // capitals lose the case, so q and Q give the same letter.
    const Case cases[] = {
        {"Hey there!", TextFx::SmallCaps, U"\u029C\u1D07\u028F \u1D1B\u029C\u1D07\u0280\u1D07!"},
        {"Max 9", TextFx::SmallCaps, U"\u1D0D\u1D00x 9"},
        {"qQfFsS", TextFx::SmallCaps, U"\u01EB\u01EB\uA730\uA730\uA731\uA731"},
        {"a b", TextFx::Fullwidth, U"\uFF41\u3000\uFF42"},
        {"é\n~", TextFx::Fullwidth, U"é\n\uFF5E"},
        {"!", TextFx::Fullwidth, U"\uFF01"},
        {"A1z", TextFx::Bold, U"\U0001D400\U0001D7CF\U0001D433"},
        {"Z9a", TextFx::Bold, U"\U0001D419\U0001D7D7\U0001D41A"},
        {"é!", TextFx::Bold, U"é!"},
        {"  keep  ", TextFx::Normal, U"  keep  "},
    };
    for (const auto& c : cases) {
        const std::string out = apply_text_fx(c.in, c.fx);
        EXPECT_EQ(to_u32(out), c.out) << c.in << " / " << text_fx_name(c.fx);
        EXPECT_EQ(char_count(out), char_count(c.in));
    }
    // Each bold character lies beyond U+FFFF and takes two UTF-16 units, so three characters make
    // six.
    EXPECT_EQ(utf16_units(to_math_bold("A1z")), 6u);
}

TEST(TextFx, StylingCommutesWithCutting) {
    const std::string text = "The quick brown fox jumps over the lazy dog 123";
    for (TextFx fx : all_text_fx)
        EXPECT_EQ(truncate_chars(apply_text_fx(text, fx), 20), apply_text_fx(truncate_chars(text, 20), fx));
}
