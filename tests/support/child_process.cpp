/*
 * Runs a real program for a test and gathers what it prints. The constructor sends the child's
 * stdout and stderr into one pipe, and a reader thread appends the bytes to output_ under mutex_,
 * where output() and wait_for_output() look. A positive pid_ means a child not yet reaped; wait()
 * and stop() reap it, set pid_ to -1 and join the reader, after which the output is complete.
 */
#include "support/child_process.h"

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstring>

extern char** environ;

namespace orvane::test {

namespace {
// The pointers lead into the strings of v, so v must outlive the result and stay unchanged; the
// closing null is the end mark that posix_spawnp needs.
std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Binding to port 0, left by the zeroed address, makes the kernel pick a port, and getsockname
// reads it back. The socket is closed before returning, so the port is not held for the caller.
int free_port(int type) {
    const int fd = socket(AF_INET, type, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}
}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, std::vector<std::string> extra_env) {
    int pipefd[2];
    // Close-on-exec keeps the pipe's own descriptors out of spawned programs; the copies made on 1
    // and 2 stay open. On failure there is no child and no reader, and stop() has nothing to do.
    if (pipe2(pipefd, O_CLOEXEC) != 0) return;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (auto& e : extra_env) env.push_back(e);
    // Taken only once env is complete, since a later push_back could move the strings and leave
    // the pointers dangling.
    auto args = c_strings(argv);
    auto envp = c_strings(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);  // its own group, so stop() ends its children too
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // A failed spawn leaves pid_ unspecified, so it is set back to -1. The reader still starts,
    // but meets the end of the pipe at once.
    if (posix_spawnp(&pid_, args[0], &actions, &attr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // While this process held a write end, the reader would never see the end of the pipe and
    // joining it would hang.
    close(pipefd[1]);
    out_fd_ = pipefd[0];
    reader_ = std::thread([this] {
        char buf[4096];
        for (;;) {
            const ssize_t n = read(out_fd_, buf, sizeof buf);
            if (n <= 0) break;
            // Locked only after read() returns, so a silent child does not block output().
            std::lock_guard lock(mutex_);
            output_.append(buf, static_cast<std::size_t>(n));
        }
    });
}

ChildProcess::~ChildProcess() { stop(); }

void ChildProcess::stop() {
    if (pid_ > 0) {
        // A negative number signals the whole group, whose id is the child's pid. The second call
        // reaches the child even if it has changed groups.
        kill(-pid_, SIGTERM);
        kill(pid_, SIGTERM);
        int status;
        // Allows 100 rounds of 20 ms, about 2 s, for a clean exit before SIGKILL.
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }
    // The reader must finish before the descriptor is closed, as it still reads from it.
    if (reader_.joinable()) reader_.join();
    if (out_fd_ >= 0) {
        close(out_fd_);
        out_fd_ = -1;
    }
}

std::string ChildProcess::output() {
    std::lock_guard lock(mutex_);
    return output_;
}

bool ChildProcess::wait_for_output(const std::string& text, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (output().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look catches text that came during the final sleep, and gives a zero timeout its
    // one check.
    return output().find(text) != std::string::npos;
}

int ChildProcess::wait(std::chrono::milliseconds timeout) {
    // A child already reaped also gives -1, so the exit code can be had only once.
    if (pid_ <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (reader_.joinable()) reader_.join();  // the pipe closes once the child is gone
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop();
    return -1;
}

bool process_runs(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* file = std::fopen(path, "r");
    if (!file) return false;
    char line[512] = {};
    // One byte is held back so that the line always ends in a zero for strrchr.
    const std::size_t n = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    // "PID (NAME) STATE ...": the name may hold blanks and parentheses, the state follows its last ")".
    const char* name_end = std::strrchr(line, ')');
    // In "12 (a) b) S 1" the last ")" is followed by a blank and S, so the process runs; Z marks
    // one that has ended but is not reaped. Testing the blank first keeps name_end[2] from being
    // read past the end of the text.
    return n > 0 && name_end && name_end[1] == ' ' && name_end[2] != 'Z' && name_end[2] != '\0';
}

int run_command(const std::vector<std::string>& argv, std::string* output) {
    ChildProcess child(argv);
    if (!child.started()) return -1;
    const int code = child.wait(std::chrono::seconds(60));
    // wait() has joined the reader on either way out, so nothing the child wrote is still on its
    // way.
    if (output) *output = child.output();
    return code;
}

int free_udp_port() { return free_port(SOCK_DGRAM); }
int free_tcp_port() { return free_port(SOCK_STREAM); }

}  // namespace orvane::test
