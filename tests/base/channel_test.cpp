/*
 * Checks the channel's promises to a receiver: values arrive in sending order, an empty channel
 * times out while a sender lives, and it reports Closed once the last sender is gone and the queue
 * is drained. A wait of 0 ms serves as a poll for values that must already be there.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/channel.h"

using namespace orvane;
using namespace std::chrono_literals;

TEST(Channel, DeliversInOrderThenTimesOut) {
    auto [tx, rx] = make_channel<int>();
    for (int i = 1; i <= 3; ++i) tx.send(i);
    for (int i = 1; i <= 3; ++i) {
        auto got = rx.recv_for(0ms);
        ASSERT_EQ(got.status, RecvStatus::Value);
        EXPECT_EQ(*got.value, i);
    }
    EXPECT_EQ(rx.recv_for(10ms).status, RecvStatus::Timeout);
    EXPECT_FALSE(rx.try_recv());
}

TEST(Channel, ClosesWhenTheLastSenderGoesButDeliversWhatWasQueued) {
    auto [tx, rx] = make_channel<int>();
    {
        Sender<int> copy = tx;
        copy.send(7);
        tx = Sender<int>(copy);  // still one sender alive after `copy` ends
    }
    EXPECT_EQ(rx.recv_for(0ms).status, RecvStatus::Value);
    // Timeout and not Closed: copy has ended, but the sender assigned to tx still counts.
    EXPECT_EQ(rx.recv_for(0ms).status, RecvStatus::Timeout);
    tx.send(8);
    { auto gone = std::move(tx); }
    auto got = rx.recv_for(0ms);
    ASSERT_EQ(got.status, RecvStatus::Value);
    EXPECT_EQ(*got.value, 8);
    EXPECT_EQ(rx.recv_for(10s).status, RecvStatus::Closed);  // at once, not after 10 s
}

TEST(Channel, SendFromAnotherThreadWakesTheReceiver) {
    auto [tx, rx] = make_channel<std::string>();
    std::thread sender([tx = tx] {
        // The delay makes it likely that the receiver is already waiting when the value comes.
        std::this_thread::sleep_for(20ms);
        tx.send("next");
    });
    auto got = rx.recv_for(10s);
    sender.join();
    ASSERT_EQ(got.status, RecvStatus::Value);
    EXPECT_EQ(*got.value, "next");
}
