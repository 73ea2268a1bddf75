// Front requests in a process of their own: each one reaches the waiting thread, and none cuts a
// worker's wait short or ends the process (the signal's default action would).
#include "platform/front_request.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>

#include "support/child_process.h"

using namespace orvane;
using orvane::test::ChildProcess;
using namespace std::chrono_literals;

TEST(FrontRequest, EachRequestReachesTheWaiterAndNoWorkerIsCutShort) {
    ChildProcess program({FRONT_REQUEST_TOOL});
    ASSERT_TRUE(program.wait_for_output("ready\n", 10s)) << program.output();
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(send_front_request(program.pid()).ok());
        EXPECT_TRUE(program.wait_for_output("front " + std::to_string(n) + "\n", 10s)) << program.output();
    }
    EXPECT_EQ(program.output().find("interrupted"), std::string::npos) << program.output();
    EXPECT_EQ(::kill(program.pid(), 0), 0);  // still running
}
