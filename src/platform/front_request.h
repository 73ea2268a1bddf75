#pragma once
// A later start of the program asks the running copy to bring its window to the front with a signal
// (SIGUSR1) sent to the process id in the settings folder's lock file (instance_lock.h). The running
// copy keeps that signal blocked in every thread and takes it on a thread of its own with
// sigwaitinfo: no signal handler ever cuts into a worker's system call, and a stray signal only
// brings the window forward.
#include <sys/types.h>

#include <functional>

#include "base/result.h"

namespace orvane {

// Blocks the signal in the calling thread; every thread started from it afterwards inherits that.
// Call it first in main, before any thread starts (GLFW's, the drivers' and the workers' come later).
Status hold_front_requests();

// Starts "front-request", which calls `on_request` on that thread each time the signal comes.
Status spawn_front_request_waiter(std::function<void()> on_request);

// Asks the copy with this id to come to the front; the error says why the signal was not sent.
Status send_front_request(pid_t pid);

}  // namespace orvane
