/*
 * Reads regular files through one shared path: open_regular gives a descriptor and the size at
 * that moment, an Fd closes it on every way out, and read_up_to fills the buffer. The readers rely
 * on that size to different degrees. read_regular_file fails when the content does not match it,
 * read_from_offset places its start by it, and read_file_head uses it only to choose how much to
 * ask for.
 */
#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvane {

namespace {
// Owns one descriptor; copying is off because two owners would close it twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Opens a regular file for reading; its size in *size.
Result<int> open_regular(const std::filesystem::path& path, off_t* size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return make_error(std::string("open: ") + std::strerror(errno));
    struct stat st {};
    // The check is made on the open descriptor, not the path, so the file checked is the file read
    // even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return make_error("not a regular file");
    }
    *size = st.st_size;
    return fd;
}

// Reads up to `limit` bytes from the start into `out`.
template <typename Buffer>
Status read_up_to(int fd, std::size_t limit, Buffer& out) {
    // Sized for the limit first and cut to what came afterwards, so the caller sees no filler
    // bytes.
    out.resize(limit);
    std::size_t got = 0;
    while (got < limit) {
        // One read may give fewer bytes than asked, so it goes on until the limit or the end of
        // the file.
        const ssize_t n = ::read(fd, out.data() + got, limit - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return make_error(std::string("read: ") + std::strerror(errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return ok_status();
}
}  // namespace

Result<AppendedBytes> read_from_offset(const std::filesystem::path& path, std::uint64_t offset,
                                       std::size_t max_bytes) {
    off_t size = 0;
    auto fd = open_regular(path, &size);
    if (!fd) return make_error(fd.error());
    Fd guard(*fd);
    AppendedBytes out;
    // With a size of 100, offset 150 starts again at 0, while offset 100 stays and gives no bytes.
    out.seek = static_cast<std::uint64_t>(size) < offset ? 0 : offset;
    if (::lseek(guard.get(), static_cast<off_t>(out.seek), SEEK_SET) < 0) return out;
    // Cannot wrap: seek is either 0 or an offset no larger than the size.
    const std::uint64_t left = static_cast<std::uint64_t>(size) - out.seek;
    if (!read_up_to(guard.get(), static_cast<std::size_t>(std::min<std::uint64_t>(left, max_bytes)), out.bytes))
        out.bytes.clear();
    return out;
}

Result<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& path, std::size_t min_bytes,
                                                    std::size_t max_bytes) {
    off_t size = 0;
    auto fd = open_regular(path, &size);
    if (!fd) return make_error(fd.error());
    Fd guard(*fd);
    if (size < 0 || static_cast<std::uintmax_t>(size) < min_bytes || static_cast<std::uintmax_t>(size) > max_bytes)
        return make_error("file size out of bounds");
    std::vector<std::uint8_t> bytes;
    if (auto st = read_up_to(guard.get(), static_cast<std::size_t>(size), bytes); !st) return make_error(st.error());
    // One byte past the expected end shows that the file grew; a short `bytes` shows that it
    // shrank.
    std::vector<std::uint8_t> extra;
    if (auto st = read_up_to(guard.get(), 1, extra); !st) return make_error(st.error());
    if (bytes.size() != static_cast<std::size_t>(size) || !extra.empty()) return make_error("file changed while reading");
    return bytes;
}

Result<std::string> read_file_head(const std::filesystem::path& path, std::size_t max_bytes) {
    off_t size = 0;
    auto fd = open_regular(path, &size);
    if (!fd) return make_error(fd.error());
    Fd guard(*fd);
    std::string text;
    // Files that report no size (pseudo files) are read up to the limit.
    const std::size_t want =
        size > 0 && static_cast<std::uintmax_t>(size) < max_bytes ? static_cast<std::size_t>(size) : max_bytes;
    if (auto st = read_up_to(guard.get(), want, text); !st) return make_error(st.error());
    return text;
}

}  // namespace orvane
