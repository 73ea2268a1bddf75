/*
 * Replaces files so that a reader finds either the old content or the new, and offers the helpers
 * around that: making folders, following links and moving a file aside. replace_file writes a
 * temporary file beside the target, flushes it, renames it over the target and then syncs the
 * folder. That order matters, since a rename before the flush could leave an incomplete file after
 * a crash.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orvane {

namespace {

Error errno_error(const std::string& what, int err) { return make_error(what + ": " + std::strerror(err)); }

Status write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno_error("write", errno);
        }
        // write may take fewer bytes than asked, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ok_status();
}

void sync_folder(const std::filesystem::path& folder) {
    // Makes the rename itself durable; a file system that cannot sync folders is no error.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string_view failure_reason(std::string_view error) {
    // Takes the part after the last ": ", so "write: No space left on device" gives "No space left
    // on device".
    const std::size_t at = error.rfind(": ");
    return at == std::string_view::npos ? error : error.substr(at + 2);
}

Status create_folders(const std::filesystem::path& folder, mode_t mode) {
    if (folder.empty()) return ok_status();
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        // EEXIST is also returned for a plain file, which the stat after the loop catches for the
        // last part.
        if (::mkdir(partial.c_str(), mode) == 0 || errno == EEXIST) continue;
        // Saved first because the stat below overwrites errno.
        const int err = errno;
        struct stat st {};
        if (::stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;  // e.g. an unwritable "/home"
        return errno_error("mkdir " + partial.string(), err);
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno_error("stat " + folder.string(), errno);
    if (!S_ISDIR(st.st_mode)) return make_error(folder.string() + " is not a folder");
    return ok_status();
}

std::filesystem::path replace_target(const std::filesystem::path& path) {
    constexpr int max_links = 40;  // as the kernel follows
    std::filesystem::path at = path;
    for (int links = 0; links <= max_links; ++links) {
        struct stat st {};
        // A link whose target is missing gives the target, so the file is created there and the
        // link survives. A path that is itself missing is returned as it came.
        if (::lstat(at.c_str(), &st) != 0) return links > 0 && errno == ENOENT ? at : path;
        if (!S_ISLNK(st.st_mode)) return links > 0 && S_ISREG(st.st_mode) ? at : path;
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(at, ec);
        if (ec) return path;
        // A relative target counts from the folder of the link and not from the working directory.
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return path;
}

Result<std::filesystem::path> rename_aside(const std::filesystem::path& path, std::string_view suffix) {
    for (int n = 1; n <= 1000; ++n) {
        std::filesystem::path to = path;
        to += suffix;
        // With the suffix ".old" the names tried are "a.old", "a.old-2", "a.old-3" and so on.
        if (n > 1) to += "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return errno_error("rename " + path.string(), errno);
        // A file system that cannot refuse to replace: look first.
        struct stat st {};
        if (::lstat(to.c_str(), &st) == 0) continue;
        if (errno != ENOENT) return errno_error("stat " + to.string(), errno);
        if (::rename(path.c_str(), to.c_str()) == 0) return to;
        return errno_error("rename " + path.string(), errno);
    }
    return make_error("rename " + path.string() + ": no free name beside it");
}

Status replace_file(const std::filesystem::path& link_or_file, std::string_view bytes, mode_t mode) {
    const std::filesystem::path path = replace_target(link_or_file);
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    // The temporary file is in the target's own folder because rename works only within one file
    // system.
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errno_error("create " + temp, errno);

    Status status = ok_status();
    // mkostemp creates the file for its owner only. fchmod sets the exact mode, which the umask
    // does not reduce.
    if (::fchmod(fd, mode) != 0) status = errno_error("chmod", errno);
    if (status) status = write_all(fd, bytes);
    if (status && ::fsync(fd) != 0) status = errno_error("fsync", errno);
    // close runs even after a failure, but its error is kept only when no earlier step failed.
    if (::close(fd) != 0 && status) status = errno_error("close", errno);
    if (status && ::rename(temp.c_str(), path.c_str()) != 0) status = errno_error("rename", errno);
    if (!status) {
        ::unlink(temp.c_str());
        return status;
    }
    sync_folder(folder);
    return ok_status();
}

}  // namespace orvane
