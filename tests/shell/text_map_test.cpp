#include "shell/text_map.h"

#include <sstream>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orvane
