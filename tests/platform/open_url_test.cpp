/*
 * Checks which addresses may reach the desktop's opener and in what state the opener process
 * starts. The fixture puts a script named xdg-open first on PATH and hands it an output folder
 * through the environment. The script writes down its arguments, descriptors and signal mask
 * there, and the tests poll for those files. Both variables belong to the whole process, so they
 * are set and undone around each test.
 */
#include "platform/open_url.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

TEST(OpenUrl, OnlyWebAddresses) {
    struct Case {
        std::string address;
        bool ok;
    };
    const Case cases[] = {
        {"https://vrchat.com/home/avatar/avtr_1", true},
        {"http://127.0.0.1:8080/", true},
        {"HTTPS://VRCHAT.COM/", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"--help", false},
        {" https://vrchat.com/", false},
        {"", false},
        {std::string("https://a\0b", 11), false},
    };
    for (const Case& c : cases) EXPECT_EQ(openable_url(c.address), c.ok) << c.address;
}

// A fake xdg-open first on PATH: it records its arguments and its open descriptors, then ends.
class FakeOpener : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path script = dir / "bin" / "xdg-open";
        test::write_file(script,
                         "#!/bin/sh\n"
                         "out=\"$ORVANE_FAKE_OPEN_OUT\"\n"
                         // read by the shell itself: a shell that is forking a command blocks signals
                         "while read -r line; do case $line in SigBlk*) echo \"$line\";; esac; done "
                         "< /proc/$$/status > \"$out/sigblk\"\n"
                         "ls /proc/$$/fd > \"$out/fds.part\"\n"
                         "echo \"$#\" > \"$out/count.part\"\n"
                         "printf '%s' \"$1\" > \"$out/arg.part\"\n"
                         "mv \"$out/fds.part\" \"$out/fds\"; mv \"$out/count.part\" \"$out/count\"\n"
                         "mv \"$out/arg.part\" \"$out/arg\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // The old PATH is kept behind the fake's folder as well as saved, since the script itself
        // has to find ls and mv.
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", ((dir / "bin").string() + ":" + old_path_).c_str(), 1);
        ::setenv("ORVANE_FAKE_OPEN_OUT", dir.path().c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", old_path_.c_str(), 1);
        ::unsetenv("ORVANE_FAKE_OPEN_OUT");
    }
    // What the fake recorded, once it has finished (or nothing after 5 s).
    std::optional<std::string> recorded(const std::string& name) {
        for (int i = 0; i < 500; ++i) {
            // `arg` is the last file the script renames into place, so once it exists every other
            // record is complete. Reading `name` as soon as that file itself appeared could work
            // for one record and race for the next.
            if (std::filesystem::exists(dir / "arg")) return test::read_file(dir / name);
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    test::TempDir dir;
    std::string old_path_;
};

TEST_F(FakeOpener, TheWholeAddressIsOneArgumentAndNothingOfItRuns) {
    // A shell between the program and the opener would split this at the spaces, `&` and `;`, and
    // expand $HOME, the backquotes and `*`. Getting the same text back as a single argument shows
    // that none took part.
    const std::string address = "https://vrchat.com/home/search/users/a&b;touch $HOME/pwned `id` $(id) \"q\" *";
    auto pid = start_url_opener(address);
    ASSERT_TRUE(pid) << pid.error();
    ASSERT_EQ(recorded("arg"), address);
    EXPECT_EQ(recorded("count"), "1\n");
}

TEST_F(FakeOpener, OurDescriptorsStayOursAndTheChildIsReaped) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);  // deliberately without close-on-exec
    auto pid = start_url_opener("https://vrchat.com/");
    ASSERT_TRUE(pid) << pid.error();
    const auto listing = recorded("fds");
    ::close(fds[0]);
    ::close(fds[1]);
    ASSERT_TRUE(listing);
    // ls writes one descriptor per line; the newline on both sides keeps 5 from matching inside
    // 15.
    EXPECT_EQ(listing->find("\n" + std::to_string(fds[0]) + "\n"), std::string::npos) << *listing;
    EXPECT_EQ(listing->find("\n" + std::to_string(fds[1]) + "\n"), std::string::npos) << *listing;

    // Neither running nor left as a zombie.
    const std::string proc = "/proc/" + std::to_string(*pid);
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        // A zombie keeps its /proc entry until its parent waits for it, so a vanished entry means
        // both ended and reaped.
        gone = !std::filesystem::exists(proc);
        if (!gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone);
}

TEST_F(FakeOpener, TheBrowserStartsWithNoSignalBlocked) {
    // The program keeps its front request blocked in every thread; the browser would inherit that.
    sigset_t front, old;
    sigemptyset(&front);
    sigaddset(&front, SIGUSR1);
    // A blocked signal mask passes through fork and exec, so the child would start with SIGUSR1
    // blocked unless start_url_opener clears it.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &front, &old), 0);
    auto pid = start_url_opener("https://vrchat.com/");
    // Put back before any assertion can leave the test, or later tests on this thread would run
    // with SIGUSR1 blocked.
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_TRUE(pid) << pid.error();
    // The mask is in hex, one bit per signal: with SIGUSR1 as number 10, an inherited block would
    // read 0000000000000200.
    EXPECT_EQ(recorded("sigblk"), "SigBlk:\t0000000000000000\n");
}

TEST_F(FakeOpener, OtherAddressesStartNothing) {
    EXPECT_FALSE(start_url_opener("file:///etc/passwd"));
    open_url("javascript:alert(1)");
    // An absence cannot be polled for, so a wrongly started script gets 50 ms to leave its record.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(std::filesystem::exists(dir / "arg"));
}

TEST(OpenUrl, MissingOpenerIsAnError) {
    // An empty folder as the whole PATH hides an xdg-open that the machine may really have.
    test::TempDir empty;
    const std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", empty.path().c_str(), 1);
    auto pid = start_url_opener("https://vrchat.com/");
    ::setenv("PATH", old.c_str(), 1);
    ASSERT_FALSE(pid);
    EXPECT_NE(pid.error().find("xdg-open"), std::string::npos);
    open_url("https://vrchat.com/");  // reports nothing
}

}  // namespace
}  // namespace orvane
