#include "shell/text_map.h"

#include <sstream>

#include <gtest/gtest.h>

#include "shell/motion.h"
#include "shell/widgets.h"
#include "support/gui/gui_harness.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

// The map a window test reads: one line per painted text, its box in whole pixels, and texts with
// line breaks kept on their own line.
TEST(TextMap, WritesOneLinePerTextWithItsMeasuredBox) {
    test::GuiHarness gui;
    test::TempDir dir;
    TextMap map((dir / "map.txt").string());
    ImVec2 second_size;
    gui.frame([&] {
        map.begin_frame();
        ImGui::SetCursorScreenPos(ImVec2(10.4f, 20.6f));
        label("Send test message", 14, rgb(255, 255, 255));
        ImGui::SetCursorScreenPos(ImVec2(100, 200));
        label("two\nlines", 20, rgb(255, 255, 255));
        second_size = ImGui::GetFont()->CalcTextSizeA(20, FLT_MAX, 0, "two\nlines");
        map.end_frame();
    });
    std::istringstream lines(test::read_file(dir / "map.txt"));
    std::string first, second, extra;
    ASSERT_TRUE(std::getline(lines, first));
    ASSERT_TRUE(std::getline(lines, second));
    EXPECT_FALSE(std::getline(lines, extra)) << extra;
    EXPECT_TRUE(first.starts_with("10 21 ")) << first;
    EXPECT_TRUE(first.ends_with("\tSend test message")) << first;
    std::istringstream fields(second);
    long left = 0, top = 0, width = 0, height = 0;
    fields >> left >> top >> width >> height;
    EXPECT_EQ(left, 100);
    EXPECT_EQ(top, 200);
    EXPECT_EQ(width, std::lround(second_size.x));
    EXPECT_EQ(height, std::lround(second_size.y));
    EXPECT_TRUE(second.ends_with("\ttwo lines")) << second;
    EXPECT_FALSE(std::filesystem::exists(dir / "map.txt.part"));
}

// A text drawn in another form than it is held carries that form after a second tab (a test of the
// real window reads it there); a text drawn as held has no second form. Every frame counts itself in
// the ".frame" file, also when its texts did not change.
TEST(TextMap, CarriesTheDrawnFormAndCountsFrames) {
    test::GuiHarness gui;
    test::TempDir dir;
    TextMap map((dir / "map.txt").string());
    const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD";  // shalom, stored first letter first
    bool fading = false;
    const auto draw = [&] {
        map.begin_frame();
        label("Plain", 14, rgb(255, 255, 255));
        label(hebrew, 14, rgb(255, 255, 255));
        if (fading) fade_progress(gui_now(), 1.0f);
        map.end_frame();
    };
    gui.frame(draw);
    std::istringstream lines(test::read_file(dir / "map.txt"));
    std::string plain, rtl;
    ASSERT_TRUE(std::getline(lines, plain));
    ASSERT_TRUE(std::getline(lines, rtl));
    EXPECT_TRUE(plain.ends_with("\tPlain")) << plain;
    EXPECT_TRUE(rtl.ends_with("\t" + hebrew + "\t\u05DD\u05D5\u05DC\u05E9")) << rtl;
    EXPECT_EQ(test::read_file(dir / "map.txt.frame"), "1 0\n");
    fading = true;
    gui.frame(draw);
    EXPECT_EQ(test::read_file(dir / "map.txt.frame"), "2 1\n");
    fading = false;
    gui.frame(draw);
    EXPECT_EQ(test::read_file(dir / "map.txt.frame"), "3 0\n");
}

}  // namespace
}  // namespace orvane
