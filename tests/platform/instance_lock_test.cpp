// The settings folder's lock: what it takes in place of each thing that may stand at running.lock,
// and across real processes: held while its holder runs, let go however the holder ends (kill -9
// too, and while a program it started lives on), and its holder told by the locks it holds.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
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

// What can be seen of a path without following it: its kind, owner, mode, links, size, time and,
// for a file, its bytes.
std::string state_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " +
                        std::to_string(st.st_nlink) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode) && (st.st_mode & 0400)) state += " " + orvane::test::read_file(path);
    return state;
}

}  // namespace

// Whatever stands at running.lock, there is one copy per settings folder: the folder itself is
// locked. Only a file of the user's own, with no other name, is locked and written; anything else
// is left exactly as it was, and what it leads to too. Only when nothing can be locked is the user
// told that a second copy would go unseen.
TEST(InstanceLock, WhatStandsAtTheLockFile) {
    enum class Taken { Both, FolderAlone, Nothing };
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        // Prepares the settings folder; gives the paths whose state must not change.
        std::function<std::vector<std::filesystem::path>(const std::filesystem::path& folder,
                                                         const std::filesystem::path& outside)>
            prepare;
        Taken taken;
        const char* problem;  // in file_problem, or in folder_problem when nothing is taken
    } cases[] = {
        {"a file of an earlier run",
         [](const auto& folder, const auto&) {
             orvane::test::write_file(folder / "running.lock", "123\n");
             return std::vector<std::filesystem::path>{};
         },
         Taken::Both, ""},
        {"nothing yet", [](const auto& folder, const auto&) {
             std::filesystem::create_directories(folder);
             return std::vector<std::filesystem::path>{};
         },
         Taken::Both, ""},
        {"the settings folder missing", [](const auto&, const auto&) { return std::vector<std::filesystem::path>{}; },
         Taken::Both, ""},
        {"a symbolic link to a file",
         [](const auto& folder, const auto& outside) {
             orvane::test::write_file(outside / "notes.txt", "the user's notes\n");
             std::filesystem::create_directories(folder);
             std::filesystem::create_symlink(outside / "notes.txt", folder / "running.lock");
             return std::vector<std::filesystem::path>{folder / "running.lock", outside / "notes.txt"};
         },
         Taken::FolderAlone, "symbolic link"},
        {"a symbolic link to nothing",
         [](const auto& folder, const auto& outside) {
             std::filesystem::create_directories(folder);
             std::filesystem::create_symlink(outside / "made-through-the-link", folder / "running.lock");
             return std::vector<std::filesystem::path>{folder / "running.lock", outside / "made-through-the-link"};
         },
         Taken::FolderAlone, "symbolic link"},
        {"a hard link to a file",
         [](const auto& folder, const auto& outside) {
             orvane::test::write_file(outside / "notes.txt", "the user's notes\n");
             std::filesystem::create_directories(folder);
             std::filesystem::create_hard_link(outside / "notes.txt", folder / "running.lock");
             return std::vector<std::filesystem::path>{outside / "notes.txt"};
         },
         Taken::FolderAlone, "hard link"},
        {"a folder",
         [](const auto& folder, const auto&) {
             orvane::test::write_file(folder / "running.lock" / "inside", "kept\n");
             return std::vector<std::filesystem::path>{folder / "running.lock", folder / "running.lock" / "inside"};
         },
         Taken::FolderAlone, "folder"},
        {"a FIFO",
         [](const auto& folder, const auto&) {
             std::filesystem::create_directories(folder);
             EXPECT_EQ(::mkfifo((folder / "running.lock").c_str(), 0600), 0);
             return std::vector<std::filesystem::path>{folder / "running.lock"};
         },
         Taken::FolderAlone, "FIFO"},
        // Root can open any file, so the file is another user's there; an ordinary user cannot give a
        // file away, and cannot open one of mode 000 either.
        {"another user's file, mode 000",
         [root](const auto& folder, const auto&) {
             orvane::test::write_file(folder / "running.lock", "456\n");
             if (root) {
                 EXPECT_EQ(::chown((folder / "running.lock").c_str(), 65534, 65534), 0);
             }
             EXPECT_EQ(::chmod((folder / "running.lock").c_str(), 0), 0);
             return std::vector<std::filesystem::path>{folder / "running.lock"};
         },
         Taken::FolderAlone, root ? "another user" : "Permission denied"},
        // Even root cannot make a folder below a file.
        {"a settings folder that cannot be made",
         [](const auto&, const auto& outside) {
             orvane::test::write_file(outside / "appdata", "a file where the folder's parent should be\n");
             return std::vector<std::filesystem::path>{outside / "appdata"};
         },
         Taken::Nothing, "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto outside = dir / "outside";
        std::filesystem::create_directories(outside);
        const auto folder = dir / "outside" / "appdata" / "OrvaneChatbox";
        const std::vector<std::filesystem::path> kept = c.prepare(folder, outside);
        std::vector<std::string> before;
        for (const auto& path : kept) before.push_back(state_of(path));
        const bool made = !std::filesystem::exists(folder);

        InstanceLock lock = take_instance_lock(folder);
        EXPECT_FALSE(lock.elsewhere);
        EXPECT_EQ(lock.folder.held(), c.taken != Taken::Nothing);
        EXPECT_EQ(lock.file.held(), c.taken == Taken::Both);
        const std::string& problem = c.taken == Taken::Nothing ? lock.folder_problem : lock.file_problem;
        if (*c.problem) {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        } else {
            EXPECT_EQ(problem, "");
        }
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(state_of(kept[i]), before[i]) << kept[i];
        if (c.taken == Taken::Both) {
            EXPECT_EQ(lock_text(folder), std::to_string(::getpid()) + "\n");
            struct stat st {};
            ASSERT_EQ(::stat(folder.c_str(), &st), 0);
            if (made) {
                EXPECT_EQ(st.st_mode & 07777, 0700u);  // for the user alone
            }
        }

        // What the user is told: nothing while there is one copy per folder.
        const std::string notice = unseen_copy_notice(lock);
        if (c.taken == Taken::Nothing) {
            EXPECT_EQ(notice,
                      "Can't lock the settings folder (Not a directory): starting the program again would run a "
                      "second copy");
        } else {
            EXPECT_EQ(notice, "");
        }

        // A second start with the folder finds it held, and changes nothing either.
        InstanceLock second = take_instance_lock(folder);
        EXPECT_EQ(second.elsewhere, c.taken != Taken::Nothing);
        EXPECT_FALSE(second.held());
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(state_of(kept[i]), before[i]) << kept[i];
        // The file of mode 000 given back to the user, so that the folder can be removed.
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / "running.lock"))) {
            ::chmod((folder / "running.lock").c_str(), 0600);
        }
    }
}

// An earlier version of the program locks running.lock alone: a start finds it running all the same.
TEST(InstanceLock, TheFileAloneHeldElsewhereIsACopyRunning) {
    TempDir dir;
    const auto folder = dir / "OrvaneChatbox";
    std::filesystem::create_directories(folder);
    auto earlier = lock_file(folder / instance_lock_file_name, false);
    ASSERT_TRUE(earlier.ok()) << earlier.error();
    // Another open file of the same process counts as another holder for flock.
    InstanceLock lock = take_instance_lock(folder);
    EXPECT_TRUE(lock.elsewhere);
    EXPECT_FALSE(lock.held());
    // The folder's lock taken on the way was let go again.
    auto folder_lock = lock_folder(folder);
    ASSERT_TRUE(folder_lock.ok());
    EXPECT_TRUE(folder_lock->held());
}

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
        ChildProcess holder({RUNNING_COPY_TOOL, folder.string(), c.mode});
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
            const std::string before = state_of(folder / instance_lock_file_name);
            ChildProcess second({RUNNING_COPY_TOOL, folder.string(), "exit"});
            EXPECT_EQ(printed(second, "held"), holder_pid) << second.output();
            InstanceLock lock = take_instance_lock(folder);
            EXPECT_TRUE(lock.elsewhere);
            EXPECT_FALSE(lock.held());
            // This test is no copy of the program: it is never told of one.
            EXPECT_EQ(instance_lock_holder(folder), std::nullopt);
            EXPECT_EQ(state_of(folder / instance_lock_file_name), before);
            continue;
        }
        // The process is gone (reaped or not): its lock with it, though its id stays in the file.
        InstanceLock taken;
        EXPECT_TRUE(orvane::test::eventually(
            [&] {
                taken = take_instance_lock(folder);
                return taken.held();
            },
            10s));
        EXPECT_TRUE(taken.folder.held());
        EXPECT_TRUE(taken.file.held());
        EXPECT_EQ(lock_text(folder), std::to_string(::getpid()) + "\n");
    }
}

// The holder is told by the locks the system lists for its open files, whatever its file says; a
// process of another program is never named, even with the lock and its id in the file.
TEST(InstanceLock, TheHolderIsToldByItsLocks) {
    TempDir dir;
    const auto folder = dir / "OrvaneChatbox";
    ChildProcess holder({RUNNING_COPY_TOOL, folder.string(), "stay"});
    const pid_t holder_pid = printed(holder, "taken");
    ASSERT_GT(holder_pid, 0) << holder.output();
    // A copy with another folder's lock, and one that has ended.
    ChildProcess stranger({RUNNING_COPY_TOOL, (dir / "Other").string(), "stay"});
    const pid_t stranger_pid = printed(stranger, "taken");
    ChildProcess ended({RUNNING_COPY_TOOL, (dir / "Ended").string(), "exit"});
    const pid_t ended_pid = printed(ended, "taken");
    ASSERT_EQ(ended.wait(10s), 0);
    ASSERT_GT(stranger_pid, 0);
    ASSERT_GT(ended_pid, 0);

    for (const std::string& text : {std::to_string(holder_pid) + "\n", std::string(), std::string("abc\n"),
                                   std::to_string(stranger_pid) + "\n", std::to_string(ended_pid) + "\n"}) {
        SCOPED_TRACE("the file holds \"" + text + "\"");
        orvane::test::write_file(folder / instance_lock_file_name, text);  // the same file: the lock stays
        ChildProcess second({RUNNING_COPY_TOOL, folder.string(), "exit"});
        EXPECT_EQ(printed(second, "held"), holder_pid) << second.output();
    }
    holder.stop();

    // Another program holds the file's lock, with its id written in it: it is no copy to be named.
    ChildProcess foreign({"bash", "-c", "exec 9<>\"$0\" && flock 9 && echo $$ >&9 && echo locked && exec sleep 600",
                          (folder / instance_lock_file_name).string()});
    ASSERT_TRUE(foreign.wait_for_output("locked", 10s)) << foreign.output();
    ChildProcess second({RUNNING_COPY_TOOL, folder.string(), "exit"});
    EXPECT_TRUE(second.wait_for_output("held 0\n", 10s)) << second.output();
}
