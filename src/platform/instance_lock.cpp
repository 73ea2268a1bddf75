#include "platform/instance_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/file_read.h"

namespace orvane {

Result<FileLock> take_instance_lock(const std::filesystem::path& folder) {
    if (auto made = create_folders(folder, 0700); !made) return make_error(made.error());
    auto lock = lock_file(folder / instance_lock_file_name, false);
    if (!lock || !lock->held()) return lock;
    // The id of a copy that ended before is replaced; a holder that cannot write it still holds the
    // lock, and a later start then only says that a copy runs.
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(lock->fd(), 0) == 0) (void)::pwrite(lock->fd(), id.data(), id.size(), 0);
    return lock;
}

namespace {

// Whether the process `pid` has the file with this device and inode open.
bool has_open(const std::filesystem::path& proc_root, pid_t pid, const struct stat& file) {
    std::error_code ec;
    std::filesystem::directory_iterator fds(proc_root / std::to_string(pid) / "fd", ec);
    for (; !ec && fds != std::filesystem::directory_iterator(); fds.increment(ec)) {
        struct stat st {};
        if (::stat(fds->path().c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) return true;
    }
    return false;
}

}  // namespace

std::optional<pid_t> instance_lock_holder(const std::filesystem::path& folder, const std::filesystem::path& proc_root) {
    const std::filesystem::path path = folder / instance_lock_file_name;
    struct stat file {};
    if (::lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return std::nullopt;
    const auto text = read_file_head(path, 32);
    if (!text) return std::nullopt;
    pid_t pid = 0;
    const char* end = text->data() + text->size();
    const auto [at, err] = std::from_chars(text->data(), end, pid);
    if (err != std::errc() || pid <= 0 || pid == ::getpid() || (at != end && *at != '\n')) return std::nullopt;
    if (!has_open(proc_root, pid, file)) return std::nullopt;
    return pid;
}

}  // namespace orvane
