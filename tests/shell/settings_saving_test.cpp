// Saving the settings from the window, against real files: what start-up could not read is kept
// beside itself before the first save replaces it.
#include <sys/stat.h>

#include "engine/settings_file.h"
#include "support/gui/app_fixture.h"

namespace orvane {
namespace {

class SettingsSaving : public test::AppFixture {
protected:
    std::filesystem::path kept(const char* suffix = ".damaged") const {
        std::filesystem::path p = settings_file();
        p += suffix;
        return p;
    }
    std::vector<std::string> toast_texts() const {
        std::vector<std::string> out;
        for (const Toast& t : app->toasts()) out.push_back(t.text);
        return out;
    }
    void change_port(int port) {
        app->shared()->lock()->config.port = static_cast<std::uint16_t>(port);
        frame();
    }
};

TEST_F(SettingsSaving, ATypoKeepsTheWholeFileAsideBeforeTheFirstSave) {
    const std::string typo = R"({"port": "9100", "title": "Mine", "avatars": [["avtr_1", "Saved one"]]})";
    test::write_file(settings_file(), typo);
    start();
    run(0.5);
    EXPECT_TRUE(app->shared()->lock()->config == config_defaults());  // never half a file
    EXPECT_EQ(test::read_file(settings_file()), typo);                 // nothing written without a change
    EXPECT_TRUE(app->toasts().empty());

    change_port(9200);  // the first change the user makes
    EXPECT_EQ(test::read_file(kept()), typo);
    EXPECT_EQ(load_config(CookieProtection(), settings_file()).port, 9200);
    ASSERT_EQ(app->toasts().size(), 1u);
    EXPECT_EQ(app->toasts()[0].text, "Your settings file could not be read: it is kept as " + kept().string());
    EXPECT_EQ(app->toasts()[0].colour, app->theme().amber);

    change_port(9300);  // once only
    EXPECT_EQ(app->toasts().size(), 1u);
    EXPECT_EQ(test::read_file(kept()), typo);
    EXPECT_FALSE(std::filesystem::exists(kept(".damaged-2")));
}

TEST_F(SettingsSaving, AnEarlierKeptFileIsNeverOverwritten) {
    test::write_file(kept(), "the first damaged file");
    test::write_file(settings_file(), "{\"title\": \"one invalid byte \xff\"}");
    start();
    change_port(9200);
    EXPECT_EQ(test::read_file(kept()), "the first damaged file");
    EXPECT_EQ(test::read_file(kept(".damaged-2")), "{\"title\": \"one invalid byte \xff\"}");
    ASSERT_EQ(app->toasts().size(), 1u);
    EXPECT_NE(app->toasts()[0].text.find(kept(".damaged-2").string()), std::string::npos);
}

TEST_F(SettingsSaving, AFileThatWasReadIsNeverMoved) {
    test::write_file(settings_file(), R"({"port": 9100, "title": "Mine"})");
    start();
    change_port(9200);
    EXPECT_FALSE(std::filesystem::exists(kept()));
    EXPECT_TRUE(app->toasts().empty());
    EXPECT_EQ(load_config(CookieProtection(), settings_file()).title, "Mine");
}

TEST_F(SettingsSaving, AFifoIsUnreadableAndKeptAside) {
    std::filesystem::create_directories(settings_file().parent_path());
    ASSERT_EQ(mkfifo(settings_file().c_str(), 0600), 0);
    start();  // returns: the FIFO is never waited on
    change_port(9200);
    EXPECT_TRUE(std::filesystem::is_fifo(kept()));
    EXPECT_EQ(load_config(CookieProtection(), settings_file()).port, 9200);
}

}  // namespace
}  // namespace orvane
