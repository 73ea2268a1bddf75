// Front requests between processes of one program: each one reaches the waiting thread, none cuts a
// worker's wait short or ends the process (the signal's default action would), and none goes to a
// process of another program.
#include "platform/front_request.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/temp_dir.h"

using namespace orvane;
using orvane::test::ChildProcess;
using namespace std::chrono_literals;
using orvane::test::process_runs;

TEST(FrontRequest, EachRequestReachesTheWaiterAndNoWorkerIsCutShort) {
    orvane::test::TempDir dir;
    ChildProcess program({RUNNING_COPY_TOOL, (dir / "OrvaneChatbox").string(), "answer"});
    ASSERT_TRUE(program.wait_for_output("ready\n", 10s)) << program.output();
    for (int n = 1; n <= 3; ++n) {
        ChildProcess start({RUNNING_COPY_TOOL, "ask", std::to_string(program.pid())});
        EXPECT_EQ(start.wait(10s), 0);
        EXPECT_EQ(start.output(), "sent\n");
        EXPECT_TRUE(program.wait_for_output("front " + std::to_string(n) + " from ", 10s)) << program.output();
    }
    EXPECT_EQ(program.output().find("interrupted"), std::string::npos) << program.output();
    EXPECT_TRUE(process_runs(program.pid()));
}

// The signal would end a program that does not take it: it goes only to copies of this program.
TEST(FrontRequest, NoRequestGoesToAnotherProgram) {
    orvane::test::TempDir dir;
    ChildProcess copy({RUNNING_COPY_TOOL, (dir / "OrvaneChatbox").string(), "answer"});
    ASSERT_TRUE(copy.wait_for_output("ready\n", 10s)) << copy.output();
    ChildProcess other({"sleep", "600"});
    ASSERT_TRUE(other.started());

    // This test program is no copy of the tool, and `sleep` no copy of either.
    const Status to_copy = send_front_request(copy.pid());
    ASSERT_FALSE(to_copy.ok());
    EXPECT_NE(to_copy.error().find("not a copy of this program"), std::string::npos) << to_copy.error();
    ChildProcess start({RUNNING_COPY_TOOL, "ask", std::to_string(other.pid())});
    EXPECT_EQ(start.wait(10s), 0);
    EXPECT_NE(start.output().find("refused"), std::string::npos) << start.output();
    EXPECT_FALSE(send_front_request(0).ok());
    EXPECT_FALSE(send_front_request(::getpid()).ok());

    std::this_thread::sleep_for(200ms);  // a signal sent would have ended `sleep` by now
    EXPECT_TRUE(process_runs(other.pid()));
    EXPECT_EQ(copy.output().find("front"), std::string::npos) << copy.output();
}
