#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace orvane {

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

Result<FileLock> lock_open_file(int fd, const std::filesystem::path& path, bool wait) {
    FileLock lock(fd);
    int rc = 0;
    while ((rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    if (rc == 0) return lock;
    if (errno == EWOULDBLOCK) return FileLock();
    return make_error("lock " + path.string() + ": " + std::strerror(errno));
}

namespace {

// Why an open file is not one of the user's own to lock and write, "" when it is. (A folder never
// gets here: opening one for writing fails.)
std::string not_own_file(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::strerror(errno);
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO";
    if (!S_ISREG(st.st_mode)) return "it is no regular file";
    if (st.st_uid != ::geteuid()) return "it belongs to another user";
    if (st.st_nlink != 1) return "it has another name (a hard link)";
    return {};
}

}  // namespace

Result<FileLock> lock_file(const std::filesystem::path& path, bool wait) {
    // No link is followed, and opening a FIFO never waits for a writer; nothing is truncated here.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int error = errno;
        std::string why = std::strerror(error);
        if (error == ELOOP) why = "it is a symbolic link";
        if (error == EISDIR) why = "it is a folder";
        return make_error("open " + path.string() + ": " + why);
    }
    if (const std::string why = not_own_file(fd); !why.empty()) {
        ::close(fd);
        return make_error("open " + path.string() + ": " + why);
    }
    // Back to blocking reads and writes for the holder.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return lock_open_file(fd, path, wait);
}

Result<FileLock> lock_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return make_error("open " + folder.string() + ": " + std::strerror(errno));
    return lock_open_file(fd, folder, false);
}

}  // namespace orvane
