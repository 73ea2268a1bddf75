#include "platform/instance_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/program_copy.h"

namespace orvane {

InstanceLock take_instance_lock(const std::filesystem::path& folder) {
    InstanceLock lock;
    if (auto made = create_folders(folder, 0700); !made) {
        lock.folder_problem = lock.file_problem = made.error();
        return lock;
    }
    if (auto taken = lock_folder(folder); !taken) {
        lock.folder_problem = taken.error();
    } else if (!taken->held()) {
        lock.elsewhere = true;
        return lock;
    } else {
        lock.folder = std::move(*taken);
    }
    const std::filesystem::path path = folder / instance_lock_file_name;
    if (auto taken = lock_file(path, false); !taken) {
        lock.file_problem = taken.error();
    } else if (!taken->held()) {
        lock.folder = FileLock();
        lock.elsewhere = true;
        return lock;
    } else {
        lock.file = std::move(*taken);
        // The id of a copy that ended before is replaced; a holder that cannot write it still holds the
        // lock, and is found by its locks all the same.
        const std::string id = std::to_string(::getpid()) + "\n";
        if (::ftruncate(lock.file.fd(), 0) == 0) (void)::pwrite(lock.file.fd(), id.data(), id.size(), 0);
    }
    return lock;
}

std::string unseen_copy_notice(const InstanceLock& lock) {
    if (!lock.none()) return {};
    return "Can't lock the settings folder (" + std::string(failure_reason(lock.folder_problem)) +
           "): starting the program again would run a second copy";
}

namespace {

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool known = false;
};

FileId file_id(const std::filesystem::path& path, bool follow) {
    struct stat st {};
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return {};
    return {st.st_dev, st.st_ino, true};
}

// Whether the open file `fd` of the process holds a lock of flock's kind: the system lists each lock
// that an open file holds in its fdinfo, as "lock:\t1: FLOCK  ADVISORY  WRITE ...".
bool holds_flock(const std::filesystem::path& process, const std::string& fd) {
    std::ifstream info(process / "fdinfo" / fd);
    for (std::string line; std::getline(info, line);) {
        if (line.starts_with("lock:") && line.find(" FLOCK ") != std::string::npos) return true;
    }
    return false;
}

// Whether the process holds a lock on one of `files` through one of its open files.
bool holds_lock_on(const std::filesystem::path& process, const FileId (&files)[2]) {
    std::error_code ec;
    std::filesystem::directory_iterator fds(process / "fd", ec);
    for (; !ec && fds != std::filesystem::directory_iterator(); fds.increment(ec)) {
        const FileId open = file_id(fds->path(), true);
        for (const FileId& file : files) {
            if (open.known && file.known && open.dev == file.dev && open.ino == file.ino &&
                holds_flock(process, fds->path().filename().string())) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::optional<pid_t> instance_lock_holder(const std::filesystem::path& folder) {
    const FileId files[2] = {file_id(folder, true), file_id(folder / instance_lock_file_name, false)};
    if (!files[0].known && !files[1].known) return std::nullopt;
    std::error_code ec;
    std::filesystem::directory_iterator processes("/proc", ec);
    for (; !ec && processes != std::filesystem::directory_iterator(); processes.increment(ec)) {
        const std::string name = processes->path().filename().string();
        char* end = nullptr;
        const long pid = std::strtol(name.c_str(), &end, 10);
        if (name.empty() || *end != '\0' || pid <= 0 || pid == ::getpid()) continue;
        // The cheap test first: most processes are other programs, or another user's.
        if (!runs_this_program(static_cast<pid_t>(pid))) continue;
        if (holds_lock_on(processes->path(), files)) return static_cast<pid_t>(pid);
    }
    return std::nullopt;
}

}  // namespace orvane
