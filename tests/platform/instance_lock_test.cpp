// The settings folder's lock across real processes: held while its holder runs, let go however the
// holder ends (kill -9 too, and while a program it started lives on), and found by the id its holder
// wrote.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/child_process.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

using namespace orvane;
using orvane::test::ChildProcess;
using orvane::test::TempDir;
using namespace std::chrono_literals;

namespace {

// The number after `word` in the tool's output ("taken 123"), 0 when it has not printed it.
pid_t printed(ChildProcess& tool, const std::string& word) {
    if (!tool.wait_for_output(word + " ", 10s)) return 0;
    const std::string out = tool.output();
    return static_cast<pid_t>(std::stol(out.substr(out.find(word + " ") + word.size() + 1)));
}

std::string lock_text(const std::filesystem::path& folder) {
    return orvane::test::read_file(folder / instance_lock_file_name);
}

}  // namespace

TEST(InstanceLock, HeldWhileItsHolderRunsAndFreeHoweverItEnds) {
    enum class End { Runs, ItsOwn, Term, Kill };
    const struct {
        const char* name;
        const char* mode;
        End end;
    } cases[] = {
        {"held while the holder runs", "stay", End::Runs},
        // a POSIX record lock would be gone now
        {"another descriptor of the file closed", "reopen", End::Runs},
        {"the holder ended by itself", "exit", End::ItsOwn},
        {"the holder stopped", "stay", End::Term},
        {"the holder killed with -9", "stay", End::Kill},
        {"the holder killed with -9, a program it started lives on", "spawn", End::Kill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto folder = dir / "OrvaneChatbox";
        ChildProcess holder({INSTANCE_LOCK_TOOL, folder.string(), c.mode});
        const pid_t holder_pid = printed(holder, "taken");
        ASSERT_GT(holder_pid, 0) << holder.output();
        if (std::string(c.mode) == "reopen") {
            ASSERT_TRUE(holder.wait_for_output("reopened", 10s));
        }
        EXPECT_EQ(lock_text(folder), std::to_string(holder_pid) + "\n");
        if (std::string(c.mode) == "spawn") {
            ASSERT_GT(printed(holder, "child"), 0);
        }

        switch (c.end) {
            case End::Runs: break;
            case End::ItsOwn: EXPECT_EQ(holder.wait(10s), 0); break;
            case End::Term: ::kill(holder_pid, SIGTERM); break;
            case End::Kill: ::kill(holder_pid, SIGKILL); break;
        }

        if (c.end == End::Runs) {
            // A second start finds the holder and writes nothing.
            struct stat before {};
            ASSERT_EQ(::stat((folder / instance_lock_file_name).c_str(), &before), 0);
            ChildProcess second({INSTANCE_LOCK_TOOL, folder.string(), "exit"});
            EXPECT_EQ(printed(second, "held"), holder_pid);
            auto lock = take_instance_lock(folder);
            ASSERT_TRUE(lock.ok()) << lock.error();
            EXPECT_FALSE(lock->held());
            EXPECT_EQ(instance_lock_holder(folder), holder_pid);
            struct stat after {};
            ASSERT_EQ(::stat((folder / instance_lock_file_name).c_str(), &after), 0);
            EXPECT_EQ(lock_text(folder), std::to_string(holder_pid) + "\n");
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            continue;
        }
        // The process is gone (reaped or not): its lock with it, though its id stays in the file.
        FileLock taken;
        EXPECT_TRUE(orvane::test::eventually(
            [&] {
                auto lock = take_instance_lock(folder);
                if (lock && lock->held()) taken = std::move(*lock);
                return taken.held();
            },
            10s));
        EXPECT_EQ(lock_text(folder), std::to_string(::getpid()) + "\n");
        EXPECT_EQ(instance_lock_holder(folder), std::nullopt);  // this process is no other copy
    }
}

TEST(InstanceLock, TheHolderIsOnlyAProcessThatHasTheFileOpen) {
    TempDir dir;
    const auto folder = dir / "OrvaneChatbox";
    ChildProcess holder({INSTANCE_LOCK_TOOL, folder.string(), "stay"});
    const pid_t holder_pid = printed(holder, "taken");
    ASSERT_GT(holder_pid, 0) << holder.output();
    // A live process with another folder's lock, and one that has ended.
    ChildProcess stranger({INSTANCE_LOCK_TOOL, (dir / "Other").string(), "stay"});
    const pid_t stranger_pid = printed(stranger, "taken");
    ChildProcess ended({INSTANCE_LOCK_TOOL, (dir / "Ended").string(), "exit"});
    const pid_t ended_pid = printed(ended, "taken");
    ASSERT_EQ(ended.wait(10s), 0);
    ASSERT_GT(stranger_pid, 0);
    ASSERT_GT(ended_pid, 0);

    const std::string holder_id = std::to_string(holder_pid);
    const struct {
        const char* name;
        std::string text;
        bool found;
    } cases[] = {
        {"the holder's id", holder_id + "\n", true},
        {"without the line's end", holder_id, true},
        // ids left behind by a copy that ended, now another program's or no one's
        {"a live process without the file", std::to_string(stranger_pid) + "\n", false},
        {"an id no process has", std::to_string(ended_pid) + "\n", false},
        {"this process", std::to_string(::getpid()) + "\n", false},
        {"empty: the holder has not written yet", "", false},
        {"not a number", "abc\n", false},
        {"a number and more", holder_id + "x\n", false},
        {"zero", "0\n", false},
        {"negative", "-1\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder's file (the same file, so the lock stays the holder's) with the case's text.
        orvane::test::write_file(folder / instance_lock_file_name, c.text);
        EXPECT_EQ(instance_lock_holder(folder), c.found ? std::optional<pid_t>(holder_pid) : std::nullopt);
    }
}
