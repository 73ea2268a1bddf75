#pragma once
// A real peer program (oscdump, mpv, a keyring ...) run by a test: started with an argument vector,
// its standard output collected, killed when the test ends.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace orvane::test {

class ChildProcess {
public:
    // Starts argv[0] (searched on PATH). extra_env entries are "NAME=value".
    explicit ChildProcess(std::vector<std::string> argv, std::vector<std::string> extra_env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }  // until the child has ended and been waited for
    // Everything the child wrote to stdout and stderr so far.
    std::string output();
    // Waits until the output contains `text` or the time runs out.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds timeout);
    // Waits for the child to end by itself; its exit code, or -1 when it was killed or the time ran out
    // (then it is stopped).
    int wait(std::chrono::milliseconds timeout);
    void stop();

private:
    pid_t pid_ = -1;
    int out_fd_ = -1;
    std::mutex mutex_;
    std::string output_;
    std::thread reader_;
};

// Whether the process runs: neither ended nor ended and waiting to be reaped (a child that was
// killed but not yet waited for still answers kill(pid, 0)).
bool process_runs(pid_t pid);

// Runs a command to the end (at most 60 s) and returns its exit status (-1 when it could not start
// or did not end) and its output.
int run_command(const std::vector<std::string>& argv, std::string* output = nullptr);

// A free port on 127.0.0.1 that the OS picked (UDP or TCP).
int free_udp_port();
int free_tcp_port();

}  // namespace orvane::test
