#include <gtest/gtest.h>

#include "base/text_case.h"

using namespace orvane;

TEST(TextCase, FullUnicodeMappings) {
    struct Case {
        std::string in, lower, upper;
    };
    const Case cases[] = {
        {"Black Cat", "black cat", "BLACK CAT"},
        {"\u00dfeta", "\u00dfeta", "SSETA"},             // ß upper-cases to two letters
        {"\u0130stanbul", "i\u0307stanbul", "\u0130STANBUL"},  // İ lower-cases to i and a combining dot
        {"\u039a\u0391\u03a4\u0395\u03a1", "\u03ba\u03b1\u03c4\u03b5\u03c1", "\u039a\u0391\u03a4\u0395\u03a1"},
        {"\u0444\u043e\u043a\u0441 \u00c9t\u00e9", "\u0444\u043e\u043a\u0441 \u00e9t\u00e9",
         "\u0424\u041e\u041a\u0421 \u00c9T\u00c9"},
        {"avtr_ABC-12", "avtr_abc-12", "AVTR_ABC-12"},
        {"", "", ""},
        {"\xff" "a", "\ufffd" "a", "\ufffd" "A"},  // invalid bytes are read as U+FFFD
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lower_case(c.in), c.lower) << c.in;
        EXPECT_EQ(upper_case(c.in), c.upper) << c.in;
    }
}
