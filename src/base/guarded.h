#pragma once
// One mutex per shared record. A record is reached only through a lock handle, and snapshots are
// copied out while it is held.
#include <mutex>
#include <utility>

namespace orvane {

template <typename T>
class Guarded {
public:
    class Handle {
    public:
        Handle(std::mutex& m, T& value) : lock_(m), value_(&value) {}
        T* operator->() { return value_; }
        T& operator*() { return *value_; }

    private:
        std::unique_lock<std::mutex> lock_;
        T* value_;
    };

    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    Handle lock() { return Handle(mutex_, value_); }

    // A copy of the whole record, taken under the lock.
    T snapshot() {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    std::mutex mutex_;
    T value_{};
};

}  // namespace orvane
