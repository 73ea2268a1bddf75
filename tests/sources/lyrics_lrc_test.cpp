/*
 * Checks how LRC text becomes a list of timed lines. Each case gives a text and the lines expected
 * from it, compared as milliseconds and words. The first test covers tag forms, trimming and
 * sorting, the second numbers too large to be a time.
 */
#include <gtest/gtest.h>

#include "sources/lrc.h"

using namespace orvane;

namespace {

using Lines = std::vector<std::pair<long long, std::string>>;

// Plain pairs compare and print without help from LyricLine.
Lines flat(const std::vector<LyricLine>& lines) {
    Lines out;
    for (const auto& l : lines) out.emplace_back(l.time.count(), l.text);
    return out;
}

struct Case {
    const char* name;
    std::string text;
    Lines lines;
};

void expect_lines(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(flat(parse_lrc(c.text)), c.lines) << c.name;
}

}  // namespace

// Time tags are read from the start of a line until something is not a valid one; the rest is the
// text, shared by the tags before it. A line with no valid tag at its start gives nothing.
// [00:01.2345] is 1234.5 ms and rounds to 1235; [+2:+3] is 2 x 60 + 3 = 123 seconds.
TEST(Lrc, ParsesTimeTagsAndText) {
    expect_lines({
        {"one tag", "[00:12.34]word", {{12'340, "word"}}},
        {"minutes", "[01:23.45] one minute in", {{83'450, "one minute in"}}},
        {"two tags share the text", "[00:10.00][00:20.00]word", {{10'000, "word"}, {20'000, "word"}}},
        {"metadata only", "[ar:Some Artist]", {}},
        {"offset tag", "[offset:+250]", {}},
        {"tag alone gives an empty line", "[00:05.00]", {{5'000, ""}}},
        {"seconds rounded half away", "[00:01.2345]x", {{1'235, "x"}}},
        {"more digits", "[0:1.0004]x", {{1'000, "x"}}},
        {"plus signs", "[+2:+3]x", {{123'000, "x"}}},
        {"negative seconds count as 0", "[01:-5]x", {{60'000, "x"}}},
        {"exponent", "[00:1e1]x", {{10'000, "x"}}},
        {"no tag", "plain words", {}},
        {"blank between tags ends the list", "[00:01.00] [00:02.00]x", {{1'000, "[00:02.00]x"}}},
        {"metadata after a time stays in the text", "[00:01.00][ar:x] y", {{1'000, "[ar:x] y"}}},
        {"unclosed bracket", "[00:01.00", {}},
        {"unclosed after a tag", "[00:01.00][00:02", {{1'000, "[00:02"}}},
        {"no colon", "[0001]x", {}},
        {"minutes not digits", "[a1:00]x", {}},
        {"negative minutes", "[-1:00]x", {}},
        {"empty minutes", "[:05]x", {}},
        {"empty seconds", "[01:]x", {}},
        {"seconds trailing junk", "[00:05x]x", {}},
        {"two signs", "[00:+-5]x", {}},
        {"crlf and blanks trimmed", "  [00:01.00]  a  \r\n\t[00:02.00]b\r\n", {{1'000, "a"}, {2'000, "b"}}},
        {"unicode blanks trimmed", "\u3000[00:01.00]\u00a0a\u3000", {{1'000, "a"}}},
        {"empty text", "", {}},
        {"sorted by time", "[00:03.00]c\n[00:01.00]a\n[00:02.00]b", {{1'000, "a"}, {2'000, "b"}, {3'000, "c"}}},
        {"equal times keep text order", "[00:02.00]first\n[00:01.00]zero\n[00:02.00]second",
         {{1'000, "zero"}, {2'000, "first"}, {2'000, "second"}}},
    });
}

// Times must fit in signed 64-bit milliseconds, at most 9223372036854775807. 153722867280912
// minutes are 9223372036854720000 ms, which leaves 55807 ms: the tag with 00 seconds fits, 59
// seconds or one more minute does not. A tag out of range is treated as text, so good tags before
// it still count.
TEST(Lrc, OutOfRangeNumbersEndTheTagListLikeAnyOtherTag) {
    expect_lines({
        {"huge minutes", "[99999999999999999999999:00]x", {}},
        {"minutes just over the limit", "[153722867280913:00]x", {}},
        {"seconds infinite", "[00:inf]x", {}},
        {"seconds infinity", "[00:Infinity]x", {}},
        {"seconds not a number", "[00:nan]x", {}},
        {"seconds overflow", "[00:1e999]x", {}},
        {"seconds beyond milliseconds", "[00:1e300]x", {}},
        {"sum beyond milliseconds", "[153722867280912:59]x", {}},
        {"stops after a good tag", "[00:01.00][00:inf]x", {{1'000, "[00:inf]x"}}},
        {"large but valid", "[153722867280912:00]x", {{153'722'867'280'912LL * 60'000, "x"}}},
    });
}
