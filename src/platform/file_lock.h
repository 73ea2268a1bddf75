#pragma once
// Advisory locks on whole files and folders (flock). Such a lock belongs to the open file, not to the
// process's other descriptors of it: closing some other descriptor of the same file never drops it,
// as it would drop a POSIX record lock. The kernel lets go of it when the process ends in any way, a
// crash or kill -9 too, so none is ever left stale. Files are opened close-on-exec: no program the
// process starts (xdg-open, a browser) keeps a lock alive after it.
#include <cstdint>
#include <filesystem>

#include "base/result.h"

namespace orvane {

class FileLock {
public:
    FileLock() = default;  // holds nothing
    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();  // closing the file lets go of the lock

    bool held() const { return fd_ >= 0; }
    int fd() const { return fd_; }  // the locked file (open for reading and writing) or folder

private:
    friend Result<FileLock> lock_open_file(int fd, const std::filesystem::path& path, bool wait);
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Opens `path` (made readable and writable by the user alone when missing) and locks it for this open
// file alone. Only a file of the user's own is taken: a regular file, owned by the user, with no
// other name (a hard link would lead to a file of someone else's); a symbolic link, a folder, a FIFO
// or another user's file in its place is refused with an error that says which, and left as it is.
// Without `wait`, a lock that another open file holds gives a FileLock that holds nothing; with it,
// the call waits until the holder lets go. The error says why the file could not be opened or locked.
Result<FileLock> lock_file(const std::filesystem::path& path, bool wait);

// Locks the folder itself, opened as a folder (a link to one is followed): nothing in it is made or
// written. Never waits: a lock that another open file holds gives a FileLock that holds nothing.
Result<FileLock> lock_folder(const std::filesystem::path& folder);

// Locks `fd`, an open file or folder that the lock then owns (closed on failure).
Result<FileLock> lock_open_file(int fd, const std::filesystem::path& path, bool wait);

}  // namespace orvane
