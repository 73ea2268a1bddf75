#pragma once
// An unbounded first-in first-out channel between threads. Sending never blocks; the receiver waits
// with a time limit. The channel is closed for the receiver once every sender is gone.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvane {

namespace detail {
template <typename T>
struct ChannelCore {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    bool closed = false;

    void close() {
        {
            std::lock_guard lock(mutex);
            closed = true;
        }
        ready.notify_all();
    }
};

// Held by every copy of a Sender; its end closes the channel.
template <typename T>
struct SenderToken {
    explicit SenderToken(std::shared_ptr<ChannelCore<T>> c) : core(std::move(c)) {}
    SenderToken(const SenderToken&) = delete;
    SenderToken& operator=(const SenderToken&) = delete;
    ~SenderToken() { core->close(); }
    std::shared_ptr<ChannelCore<T>> core;
};
}  // namespace detail

template <typename T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::SenderToken<T>> token) : token_(std::move(token)) {}

    void send(T value) const {
        auto& core = *token_->core;
        {
            std::lock_guard lock(core.mutex);
            core.queue.push_back(std::move(value));
        }
        core.ready.notify_one();
    }

private:
    std::shared_ptr<detail::SenderToken<T>> token_;
};

enum class RecvStatus { Value, Timeout, Closed };

template <typename T>
struct Received {
    RecvStatus status;
    std::optional<T> value;  // set when status is Value
};

template <typename T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {}

    // The oldest queued value, waiting up to `timeout` for one. Values sent before the last sender
    // went away are still delivered before Closed.
    template <typename Rep, typename Period>
    Received<T> recv_for(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(core_->mutex);
        core_->ready.wait_for(lock, timeout, [&] { return !core_->queue.empty() || core_->closed; });
        if (!core_->queue.empty()) {
            Received<T> r{RecvStatus::Value, std::move(core_->queue.front())};
            core_->queue.pop_front();
            return r;
        }
        return {core_->closed ? RecvStatus::Closed : RecvStatus::Timeout, std::nullopt};
    }

    std::optional<T> try_recv() {
        std::lock_guard lock(core_->mutex);
        if (core_->queue.empty()) return std::nullopt;
        T value = std::move(core_->queue.front());
        core_->queue.pop_front();
        return value;
    }

private:
    std::shared_ptr<detail::ChannelCore<T>> core_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto core = std::make_shared<detail::ChannelCore<T>>();
    auto token = std::make_shared<detail::SenderToken<T>>(core);
    return {Sender<T>(std::move(token)), Receiver<T>(core)};
}

}  // namespace orvane
