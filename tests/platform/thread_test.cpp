/*
 * Checks that a worker thread gets its name and contains its own exceptions, and that the helpers
 * for running other programs report exit code, output and a failed start.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/thread.h"
#include "support/child_process.h"

using namespace orvane;

TEST(Thread, NamedDetachedWorker) {
    std::atomic<bool> done{false};
    std::string name;
    std::mutex m;
    ASSERT_TRUE(spawn_named_thread("osc-sender", [&] {
        // Linux thread names have at most 15 characters and a NUL.
        char buf[16] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        {
            std::lock_guard lock(m);
            name = buf;
        }
        // Set after the name is stored, so whoever sees `done` finds the name filled in.
        done = true;
        throw 1;  // never escapes the worker
    }).ok());
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(done);
    std::lock_guard lock(m);
    EXPECT_EQ(name, "osc-sender");
}

TEST(TestSupport, RunsPeerPrograms) {
    std::string out;
    EXPECT_EQ(orvane::test::run_command({"sh", "-c", "echo hello; exit 3"}, &out), 3);
    EXPECT_EQ(out, "hello\n");
    EXPECT_EQ(orvane::test::run_command({"/dev/null/program"}), -1);
    EXPECT_GT(orvane::test::free_udp_port(), 0);
}
