// A later start while another copy holds the settings folder's lock, across real processes: a copy
// that answers is left running and the start ends; a copy that was closing lets the start run once
// it has gone; a holder that is no copy of the program, or one that never answers, is never taken
// for a copy that came forward. Every process here is the same tool, as copies of the program are.
#include "platform/running_copy.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

using namespace orvane;
using orvane::test::ChildProcess;
using orvane::test::process_runs;
using orvane::test::TempDir;
using namespace std::chrono_literals;

namespace {

// A copy that holds the folder's lock, ready for requests ("answer" or "close-after MS").
std::unique_ptr<ChildProcess> running_copy(const std::filesystem::path& tool, const std::filesystem::path& folder,
                                           std::vector<std::string> mode) {
    std::vector<std::string> argv{tool.string(), folder.string()};
    argv.insert(argv.end(), mode.begin(), mode.end());
    auto copy = std::make_unique<ChildProcess>(argv);
    EXPECT_TRUE(copy->wait_for_output("ready\n", 10s)) << copy->output();
    return copy;
}

// A later start from `tool`, given `seconds` to hear from the running copy; what it printed.
std::string later_start(const std::filesystem::path& tool, const std::filesystem::path& folder, double seconds) {
    ChildProcess start({tool.string(), folder.string(), "start", std::to_string(seconds)});
    EXPECT_EQ(start.wait(60s), 0);
    return start.output();
}

}  // namespace

TEST(RunningCopy, ACopyThatAnswersStaysAndEveryStartEnds) {
    TempDir dir;
    const auto folder = dir / "OrvaneChatbox";
    auto copy = running_copy(RUNNING_COPY_TOOL, folder, {"answer"});
    EXPECT_EQ(later_start(RUNNING_COPY_TOOL, folder, 10), "answered\n");
    EXPECT_NE(copy->output().find("front 1 from "), std::string::npos) << copy->output();

    // Requests that come together reach the copy as one signal: each start is answered all the same.
    std::vector<std::unique_ptr<ChildProcess>> starts;
    for (int i = 0; i < 4; ++i) {
        starts.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{RUNNING_COPY_TOOL, folder.string(), "start", "20"}));
    }
    for (auto& start : starts) {
        EXPECT_EQ(start->wait(60s), 0);
        EXPECT_EQ(start->output(), "answered\n");
    }
    EXPECT_TRUE(process_runs(copy->pid()));
}

// A copy whose window was closed just before the start asked: it hears the request but never
// answers, and ends 0.3 s later. The start then holds the lock and runs.
TEST(RunningCopy, ACopyThatWasClosingLetsTheStartRun) {
    TempDir dir;
    const auto folder = dir / "OrvaneChatbox";
    auto copy = running_copy(RUNNING_COPY_TOOL, folder, {"close-after", "300"});
    EXPECT_EQ(later_start(RUNNING_COPY_TOOL, folder, 20), "runs\n");
    EXPECT_NE(copy->output().find("closing"), std::string::npos) << copy->output();
    EXPECT_EQ(copy->wait(10s), 0);
}

// Neither a holder of another program (a lock and its id in the file) nor a copy that never answers
// (hung, or of a version that does not answer) lets the start end as if a window came forward; the
// program then shows its message. The other program is never signalled.
TEST(RunningCopy, AHolderThatDoesNotAnswerLeavesTheStartWaiting) {
    TempDir dir;
    const auto folder = dir / "OrvaneChatbox";
    std::filesystem::create_directories(folder);
    ChildProcess foreign({"bash", "-c", "exec 9<>\"$0\" && flock 9 && echo $$ >&9 && echo locked && exec sleep 600",
                          (folder / instance_lock_file_name).string()});
    ASSERT_TRUE(foreign.wait_for_output("locked", 10s)) << foreign.output();
    EXPECT_EQ(later_start(RUNNING_COPY_TOOL, folder, 1.5), "unanswered\n");
    EXPECT_TRUE(process_runs(foreign.pid()));
    foreign.stop();

    ChildProcess silent({RUNNING_COPY_TOOL, folder.string(), "stay"});
    ASSERT_TRUE(silent.wait_for_output("taken ", 10s)) << silent.output();
    EXPECT_EQ(later_start(RUNNING_COPY_TOOL, folder, 1.5), "unanswered\n");
    EXPECT_TRUE(process_runs(silent.pid()));
}

// A copy started before the program was replaced on disk (an upgrade while it ran) is a copy of the
// program that replaced it at the same path; the same program at another path is not.
TEST(RunningCopy, ACopyOfAReplacedProgramIsStillACopy) {
    TempDir dir;
    const auto folder = dir / "OrvaneChatbox";
    const auto installed = dir / "bin" / "running_copy_tool";
    std::filesystem::create_directories(installed.parent_path());
    std::filesystem::copy_file(RUNNING_COPY_TOOL, installed);
    auto copy = running_copy(installed, folder, {"answer"});

    // An upgrade writes the new program beside the old one and renames it over it.
    std::filesystem::copy_file(RUNNING_COPY_TOOL, dir / "bin" / "new");
    std::filesystem::rename(dir / "bin" / "new", installed);
    EXPECT_EQ(later_start(installed, folder, 10), "answered\n");

    const auto elsewhere = dir / "elsewhere" / "running_copy_tool";
    std::filesystem::create_directories(elsewhere.parent_path());
    std::filesystem::copy_file(RUNNING_COPY_TOOL, elsewhere);
    EXPECT_EQ(later_start(elsewhere, folder, 1.5), "unanswered\n");
    EXPECT_TRUE(process_runs(copy->pid()));
    EXPECT_EQ(copy->output().find("front 2"), std::string::npos) << copy->output();
}
