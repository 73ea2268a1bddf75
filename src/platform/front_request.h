#pragma once
// A later start of the program asks the running copy to bring its window to the front with a signal
// (SIGUSR1) sent to the copy that holds the settings folder's lock (instance_lock.h). The running
// copy keeps that signal blocked in every thread and takes it on a thread of its own with
// sigwaitinfo: no signal handler ever cuts into a worker's system call, and a stray signal only
// brings the window forward. Once its window has come forward, and only while it goes on running, the
// copy answers with the same signal, which the later start, holding it too, waits for: a start that
// asked a copy that was closing hears nothing and runs itself once that copy has gone.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <vector>

#include "base/result.h"

namespace orvane {

// Blocks the signal in the calling thread; every thread started from it afterwards inherits that.
// Call it first in main, before any thread starts (GLFW's, the drivers' and the workers' come later).
Status hold_front_requests();

// Starts "front-request", which calls `on_request` on that thread each time the signal comes, with
// the process id of its sender (0 when the system names none).
Status spawn_front_request_waiter(std::function<void(pid_t from)> on_request);

// Asks the copy with this id to come to the front, and answers a start that asked, with the signal.
// It goes only to a process that runs this program (program_copy.h), checked through a handle on
// the process so that an id freed and taken by another program in between is never signalled. The
// error says why the signal was not sent.
Status send_front_request(pid_t pid);
Status answer_front_request(pid_t pid);

// Waits up to `timeout` for an answer from one of `asked`; signals from other processes are taken
// and dropped. The calling thread must hold the signal (hold_front_requests).
bool wait_front_answer(const std::vector<pid_t>& asked, std::chrono::milliseconds timeout);

}  // namespace orvane
