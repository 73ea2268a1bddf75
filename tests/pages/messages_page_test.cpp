// The Messages page: the message rows, their lengths, the rotation estimate, the style sample, and
// text kept byte for byte through an edit.
#include "pages/messages_page.h"

#include <gtest/gtest.h>

#include "engine/settings_file.h"
#include "support/gui/page_scene.h"
#include "support/gui/app_fixture.h"

namespace orvane {
namespace {

// Lengths are counted in UTF-16 code units of the text after the style is applied: a letter above
// U+FFFF takes two, so "hello" in Bold is 5 x 2 = 10, and the four-byte emoji counts 2. The
// warning starts above 60 units, not at 60. The mixed row has only 31 letters but still warns,
// because in Bold they make 62 units.
TEST(MessagesPage, LengthInTheStyleAsTheChatboxCountsIt) {
    struct Case {
        std::string text;
        TextFx fx;
        std::size_t units;
        bool warning;
    };
    const Case cases[] = {
        {"hello", TextFx::Normal, 5, false},
        {"hello", TextFx::Bold, 10, false},  // mathematical bold letters lie above U+FFFF
        {"hello", TextFx::SmallCaps, 5, false},
        {"hello", TextFx::Fullwidth, 5, false},
        {"\xF0\x9F\x98\x80", TextFx::Normal, 2, false},
        {std::string(60, 'a'), TextFx::Normal, 60, false},
        {std::string(61, 'a'), TextFx::Normal, 61, true},
        {std::string(30, 'a') + "b", TextFx::Bold, 62, true},
        {"", TextFx::Bold, 0, false},
    };
    for (const Case& c : cases) {
        const MessageLength l = message_length(c.text, c.fx);
        EXPECT_EQ(l.units, c.units) << c.text;
        EXPECT_EQ(l.long_warning, c.warning) << c.text;
    }
}

// The estimate is the update count times the interval, with the interval raised to at least 1.5 s:
// 4 updates at 1.0 s give 4 x 1.5 = 6, not 4. Halves round to the even second, so 1.5 shows as 2
// and 12.5 as 12.
TEST(MessagesPage, RotationEstimateNeverBelowTheSendFloor) {
    struct Case {
        std::uint32_t every;
        float interval;
        const char* text;
    };
    const Case cases[] = {
        {3, 2.0f, "updates (about 6s)"}, {4, 1.0f, "updates (about 6s)"}, {1, 1.5f, "updates (about 2s)"},
        {60, 10.0f, "updates (about 600s)"}, {5, 2.5f, "updates (about 12s)"},  // 12.5 to even
    };
    for (const Case& c : cases) EXPECT_EQ(rotation_estimate(c.every, c.interval), c.text) << c.every;
}

// A message counts as blank when it holds nothing but whitespace, the ideographic space U+3000
// included. The chosen message comes back untrimmed, and the default greeting stands in when the
// list is empty or all blank.
TEST(MessagesPage, StyleSampleIsTheFirstMessageWithText) {
    using V = std::vector<std::string>;
    EXPECT_EQ(style_sample(V{}), "Hey there!");
    EXPECT_EQ(style_sample(V{"", "  ", "\u3000"}), "Hey there!");
    EXPECT_EQ(style_sample(V{" ", "  hi  ", "there"}), "  hi  ");
    EXPECT_EQ(style_sample(V{"first", "second"}), "first");
}

// Shrinking drops ids from the tail, and growing hands out new ones from a counter that does not
// go back. After 1, 2, 3 is cut to two rows, the next two rows get 4 and 5.
TEST(MessagesPage, RowIdsFollowTheMessages) {
    MessagesBuffers b;
    sync_row_ids(b, 3);
    EXPECT_EQ(b.row_ids, (std::vector<std::uint32_t>{1, 2, 3}));
    sync_row_ids(b, 2);
    EXPECT_EQ(b.row_ids, (std::vector<std::uint32_t>{1, 2}));
    sync_row_ids(b, 4);
    EXPECT_EQ(b.row_ids, (std::vector<std::uint32_t>{1, 2, 4, 5}));  // ids are never reused
}

class MessagesCards : public ::testing::Test {
protected:
    test::PageScene p;
    // Refers into p, so p must stay declared above it. Tests change the config between frames, and
    // the next draw sees it.
    Config& config = p.config;
    MessagesBuffers buffers;

    MessagesCards() {
        p.page = Page::Messages;
        p.cards = [this](const PageView& v, CardColumn& c) { messages_page(v, config, buffers, p.actions, c); };
    }

    // The trash button of the row whose number badge reads `number`.
    ImVec2 trash_of(int number) {
        const DrawnText* badge = p.text(std::to_string(number), 11.5f);
        EXPECT_NE(badge, nullptr);
        float x = 0;
        for (const DrawnText& t : p.gui.texts()) {
            // Icons carry no row number, so the row is matched by height: the trash glyph must lie
            // within 14 px of the badge. x stays 0 if none does, which the check below reports.
            if (t.text == glyph_text(0xE4A6) && std::abs(t.pos.y - badge->pos.y) < 14) x = t.pos.x;
        }
        EXPECT_GT(x, 0);
        return ImVec2(x + 6, badge->pos.y + 6);
    }
};

TEST_F(MessagesCards, DeletingTheOnlyMessageShowsTheEmptyTextAtOnce) {
    config.messages = {"only"};
    p.run(0.6);
    EXPECT_EQ(p.text("No messages yet."), nullptr);
    const ImVec2 trash = trash_of(1);
    p.gui.move_mouse(trash);
    p.frame();
    // Press and release go into separate frames, so that the state right after the click's own
    // frame can be checked: the row is gone and the empty text already stands in its place.
    p.gui.press(trash);
    p.frame();
    p.gui.release();
    p.frame();  // the click lands in this frame
    EXPECT_TRUE(config.messages.empty());
    EXPECT_NE(p.text("No messages yet."), nullptr);
    p.frame();  // the buttons move up into the deleted row's place

    const DrawnText* add = p.text(glyph_text(0xE3D4) + "  Add message");
    ASSERT_NE(add, nullptr);
    p.click(add->pos + ImVec2(4, 6));
    EXPECT_EQ(config.messages, std::vector<std::string>{""});
    p.frame();
    EXPECT_NE(p.text("1", 11.5f), nullptr);
    EXPECT_EQ(p.text("No messages yet."), nullptr);
}

TEST_F(MessagesCards, RowsKeepTheirIdsWhenOneAboveGoesAndResetRestoresTheDefaults) {
    config.messages = {"one", "two", "three"};
    p.run(0.6);
    // A copy, since the delete changes buffers.row_ids. Expecting ids[1] and ids[2] afterwards
    // shows that the deleted row's own id goes; cutting the tail would leave ids[0] and ids[1] and
    // hand each row its neighbour's state.
    const std::vector<std::uint32_t> ids = buffers.row_ids;
    p.click(trash_of(1));
    EXPECT_EQ(config.messages, (std::vector<std::string>{"two", "three"}));
    EXPECT_EQ(buffers.row_ids, (std::vector<std::uint32_t>{ids[1], ids[2]}));
    p.frame();

    const DrawnText* reset = p.text(glyph_text(0xE038) + "  Reset");
    ASSERT_NE(reset, nullptr);
    p.click(reset->pos + ImVec2(4, 6));
    EXPECT_EQ(config.messages, (std::vector<std::string>{"Hey there!", "Just vibing", "Come say hi"}));
}

TEST_F(MessagesCards, CounterSampleAndEstimate) {
    // In Bold, "hello" counts 10 and stays faint, while 61 letters count 122 and turn amber. The
    // blank first row is passed over for the sample, and 4 updates at the 1.5 s floor make 6 s.
    config.messages = {"   ", "hello", std::string(61, 'x')};
    config.text_fx = TextFx::Bold;
    config.interval_secs = 1.0f;
    config.rotate_every = 4;
    p.run(0.6);
    const DrawnText* ten = p.text("10", 11.5f);
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->colour, to_imgui(p.theme.text_faint));
    const DrawnText* long_one = p.text("122", 11.5f);
    ASSERT_NE(long_one, nullptr);
    EXPECT_EQ(long_one->colour, to_imgui(p.theme.amber));
    EXPECT_NE(p.text("updates (about 6s)"), nullptr);
    const DrawnText* sample = p.text("\U0001D421\U0001D41E\U0001D425\U0001D425\U0001D428", 15);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->colour, to_imgui(white));

    config.messages = {" ", ""};
    p.frame();
    // With only blank messages left, the sample falls back to "Hey there!" in bold letters. The
    // space and the exclamation mark stay plain.
    EXPECT_NE(p.text("\U0001D407\U0001D41E\U0001D432 \U0001D42D\U0001D421\U0001D41E\U0001D42B\U0001D41E!", 15), nullptr);
}

class MessagesInTheApp : public test::AppFixture {};

TEST_F(MessagesInTheApp, AnEditKeepsEmojiAndBoldLettersByteForByte) {
    const std::string held = "\xF0\x9F\x98\x80 \U0001D401\U0001D428\U0001D425\U0001D41D ok";
    start("messages");
    // The lock lasts only for this statement, so it is no longer held when run() draws frames.
    app->shared()->lock()->config.messages = {held, "two"};
    run(0.8);
    focused = true;
    const DrawnText* badge = text("1", 11.5f);
    ASSERT_NE(badge, nullptr);
    // Click inside the first edit, right of its text, so the caret goes to the end.
    const ImVec2 inside(badge->pos.x + 260, badge->pos.y + 6);
    click(inside);
    gui.type("!");
    frame();
    frame();
    EXPECT_EQ(app->shared()->lock()->config.messages[0], held + "!");
    // Reads the settings back from disk: the edit must be saved without any explicit save here,
    // and the untouched second message must survive with it.
    EXPECT_EQ(load_config(CookieProtection{}, settings_file()).messages,
              (std::vector<std::string>{held + "!", "two"}));
}

}  // namespace
}  // namespace orvane
