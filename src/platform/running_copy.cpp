#include "platform/running_copy.h"

#include <algorithm>
#include <thread>

#include "platform/front_request.h"

namespace orvane {

RunningCopyRequest::Outcome RunningCopyRequest::step(std::chrono::milliseconds wait) {
    InstanceLock lock = take_instance_lock(folder_);
    if (!lock.elsewhere) {
        lock_ = std::move(lock);
        return Outcome::Free;
    }
    const auto now = std::chrono::steady_clock::now();
    if (const auto holder = instance_lock_holder(folder_)) {
        const bool known = std::find(asked_.begin(), asked_.end(), *holder) != asked_.end();
        if ((!known || now - last_ask_ >= ask_again_after) && send_front_request(*holder)) {
            if (!known) asked_.push_back(*holder);
            last_ask_ = now;
        }
    }
    if (asked_.empty()) {
        // A holder that is no copy of ours, or one not found yet: only its end can let this start go on.
        std::this_thread::sleep_for(wait);
        return Outcome::Waiting;
    }
    return wait_front_answer(asked_, wait) ? Outcome::Answered : Outcome::Waiting;
}

}  // namespace orvane
