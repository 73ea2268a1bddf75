// Saving the settings from the window, against real files: what start-up could not read is kept
// beside itself before the first save replaces it, and a save that fails says so once and is tried
// again until one succeeds.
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

TEST_F(SettingsSaving, ALinkedFileIsNamedByAPlainPathInTheNotice) {
    // Settings kept in a dotfiles folder, linked with a relative link.
    test::write_file(dir / "dotfiles/orvane.json", R"({"port": 91000})");
    std::filesystem::create_directories(settings_file().parent_path());
    std::filesystem::create_symlink("../dotfiles/orvane.json", settings_file());
    start();
    change_port(9200);
    const auto kept_file = std::filesystem::weakly_canonical(dir.path()) / "dotfiles/orvane.json.damaged";
    EXPECT_EQ(test::read_file(kept_file), R"({"port": 91000})");
    ASSERT_EQ(toast_texts(), std::vector<std::string>{"Your settings file could not be read: it is kept as " +
                                                      kept_file.string()});
    EXPECT_EQ(load_config(CookieProtection(), settings_file()).port, 9200);  // through the link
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

TEST_F(SettingsSaving, AFailedSaveSaysWhyOnceAndIsTriedAgainEveryTwoSeconds) {
    std::filesystem::create_directories(settings_file());  // a folder where the file should be
    start();
    change_port(9200);
    ASSERT_EQ(toast_texts(), std::vector<std::string>{"Could not save settings: Is a directory"});
    EXPECT_EQ(app->toasts()[0].colour, app->theme().red);
    EXPECT_TRUE(std::filesystem::is_directory(settings_file()));  // a folder is nothing to keep aside

    // More changes and frames within the streak: no second notice, no attempt before 2 s.
    change_port(9300);
    run(0.5);
    EXPECT_EQ(app->toasts().size(), 1u);
    std::filesystem::remove(settings_file());
    test::advance_clock(std::chrono::milliseconds(1900));
    frame();
    EXPECT_FALSE(saved());
    test::advance_clock(std::chrono::milliseconds(100));
    frame();  // tried again without any new change, and it works: nothing is said
    ASSERT_TRUE(saved());
    EXPECT_EQ(load_config(CookieProtection(), settings_file()).port, 9300);
    EXPECT_EQ(app->toasts().size(), 1u);

    // A later failure starts a new streak with its own notice.
    std::filesystem::remove(settings_file());
    std::filesystem::create_directories(settings_file());
    change_port(9400);
    EXPECT_EQ(app->toasts().size(), 2u);
}

TEST_F(SettingsSaving, AFolderThatCannotBeMadeIsReported) {
    test::write_file(dir / "OrvaneChatbox", "a file where the folder should be");
    start();
    change_port(9200);
    EXPECT_EQ(toast_texts(),
              std::vector<std::string>{"Could not save settings: " + (dir / "OrvaneChatbox").string() + " is not a folder"});
}

}  // namespace
}  // namespace orvane
