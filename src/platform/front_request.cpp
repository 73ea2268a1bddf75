/*
 * Sends and receives one signal between copies of the program, as a request and as its answer.
 * Both sending calls go through signal_program_copy; the receiving side takes the signal
 * synchronously, either for ever on the waiter thread or up to a deadline in wait_front_answer.
 * The signal has to be blocked before either waits for it. The two receivers take the same signal,
 * so running both at once in one process would make them compete for it.
 */
#include "platform/front_request.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/program_copy.h"
#include "platform/thread.h"

namespace orvane {

namespace {

constexpr int front_signal = SIGUSR1;

sigset_t front_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, front_signal);
    return set;
}

// The signal to `pid`, through a handle on the process taken before the check: the id cannot pass
// to another process between the check and the signal. (Called by number: Debian 12's C library
// declares the two calls without C linkage.)
Status signal_program_copy(pid_t pid) {
    const std::string who = "process " + std::to_string(pid);
    // kill-style ids of 0 and below name no single process, and a copy never signals itself.
    if (pid <= 0 || pid == ::getpid()) return make_error(who + ": not another process");
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) return make_error(who + ": " + std::strerror(errno));
    Status sent = ok_status();
    // The order matters: the handle is already held, so if the process ends after this check the
    // send fails rather than reaching a successor with the same id.
    if (!runs_this_program(pid)) {
        sent = make_error(who + ": not a copy of this program");
    } else if (::syscall(SYS_pidfd_send_signal, handle, front_signal, nullptr, 0) != 0) {
        // The reason is read before close below, which may change errno.
        sent = make_error(who + ": " + std::strerror(errno));
    }
    ::close(handle);
    return sent;
}

}  // namespace

Status hold_front_requests() {
    const sigset_t set = front_signal_set();
    if (const int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr); rc != 0) return make_error(std::strerror(rc));
    return ok_status();
}

Status spawn_front_request_waiter(std::function<void(pid_t from)> on_request) {
    return spawn_named_thread("front-request", [on_request = std::move(on_request)] {
        const sigset_t set = front_signal_set();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);  // already, when hold_front_requests came first
        for (;;) {
            siginfo_t info{};
            // An interrupted wait returns -1 and simply goes round again. SIGUSR1 does not queue,
            // so requests that arrive while one is pending merge into a single call.
            if (sigwaitinfo(&set, &info) == front_signal) on_request(info.si_pid > 0 ? info.si_pid : 0);
        }
    });
}

Status send_front_request(pid_t pid) { return signal_program_copy(pid); }

Status answer_front_request(pid_t pid) { return signal_program_copy(pid); }

bool wait_front_answer(const std::vector<pid_t>& asked, std::chrono::milliseconds timeout) {
    const sigset_t set = front_signal_set();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Worked out anew on each round, so dropped signals do not extend the wait. Clamped at 0
        // because a negative time is invalid; 0 still takes a signal that is already pending.
        const auto left = std::max(std::chrono::nanoseconds(0), deadline - std::chrono::steady_clock::now());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        // With 1500 ms left this is 1 second and 500,000,000 nanoseconds.
        const timespec wait{static_cast<time_t>(seconds.count()), static_cast<long>((left - seconds).count())};
        siginfo_t info{};
        if (sigtimedwait(&set, &info, &wait) == front_signal &&
            std::find(asked.begin(), asked.end(), info.si_pid) != asked.end()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
}

}  // namespace orvane
