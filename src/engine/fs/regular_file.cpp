/*
 * Reads and writes whole files through POSIX descriptors, judging the type on the open descriptor
 * instead of the path, so what was checked is what gets used. ReadRegularFile sizes its buffer
 * from fstat but counts only the bytes read returns. Both open functions share
 * OpenRegularForWriting, and WriteRegularFile builds on the emptying one with WriteAll and a
 * checked close. Failures come back as values with a text.
 */
#include "engine/fs/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {
namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

std::string NotRegular(mode_t mode) {
    return "it is " + KindOf(mode) + ", not a regular file";
}

// Empty when `fd` is a regular file, else why it is refused.
std::string CheckRegular(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::strerror(errno);
    return S_ISREG(info.st_mode) ? std::string() : NotRegular(info.st_mode);
}

FileRead Failed(FileReadError error, std::string reason) {
    FileRead result;
    result.error = error;
    result.reason = std::move(reason);
    return result;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::Release() {
    return std::exchange(fd_, -1);
}

// The descriptor is released first, so the destructor cannot close the same number again after it
// may have been given to another file; this holds even when close fails.
int FileDescriptor::Close() {
    return ::close(Release());
}

FileRead ReadRegularFile(const std::filesystem::path& file, size_t maxBytes) {
    // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        // ENOTDIR counts as missing too: for a path such as a/b where a is a plain file, b cannot
        // exist.
        int error = errno;
        bool missing = error == ENOENT || error == ENOTDIR;
        return Failed(missing ? FileReadError::Missing : FileReadError::Unreadable,
                      std::strerror(error));
    }
    if (std::string refused = CheckRegular(fd.get()); !refused.empty())
        return Failed(FileReadError::NotRegular, refused);

    struct stat info {};
    ::fstat(fd.get(), &info);
    const auto tooLarge = [maxBytes] {
        return Failed(FileReadError::TooLarge,
                      "it is larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) return tooLarge();

    FileRead result;
    result.bytes.resize(static_cast<size_t>(info.st_size));
    size_t used = 0;
    // The file may grow while it is read; one byte past the cap is enough to know.
    for (;;) {
        // A full buffer grows to twice its use, at least 4096, but not past maxBytes + 1. With a
        // cap of 10000, 5000 bytes read give a buffer of 10000 and, if that fills, one of 10001;
        // filling that proves the file too large. Growing also covers a file whose reported size
        // is 0.
        if (used == result.bytes.size()) {
            if (used > maxBytes) return tooLarge();
            result.bytes.resize(std::min(maxBytes + 1, std::max<size_t>(used * 2, 4096)));
        }
        ssize_t got = ::read(fd.get(), result.bytes.data() + used, result.bytes.size() - used);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return Failed(FileReadError::Unreadable, std::strerror(errno));
        }
        used += static_cast<size_t>(got);
    }
    if (used > maxBytes) return tooLarge();
    result.bytes.resize(used);
    return result;
}

namespace {

// `mode` adds open flags (O_APPEND or 0), not permissions; those are the 0644. The caller owns the
// descriptor returned.
int OpenRegularForWriting(const std::filesystem::path& file, int mode, std::string& reason) {
    // A FIFO without a reader makes this open fail at once (ENXIO) instead of waiting.
    FileDescriptor fd(
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | mode, 0644));
    if (fd.get() < 0) {
        int error = errno;
        struct stat info {};
        // ENXIO alone does not say what stands in the way, so the path is looked up to name it;
        // errno was saved because stat may overwrite it.
        bool special = error == ENXIO && ::stat(file.c_str(), &info) == 0;
        reason = special ? NotRegular(info.st_mode) : std::strerror(error);
        return -1;
    }
    if (std::string refused = CheckRegular(fd.get()); !refused.empty()) {
        reason = refused;
        return -1;
    }
    // Regular files never block; the flag is cleared so writes behave as usual.
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd.Release();
}

}  // namespace

int OpenRegularForAppend(const std::filesystem::path& file, std::string& reason) {
    return OpenRegularForWriting(file, O_APPEND, reason);
}

int OpenRegularForWrite(const std::filesystem::path& file, std::string& reason) {
    // Emptied only once it is known to be a regular file.
    int fd = OpenRegularForWriting(file, 0, reason);
    if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
        // Taken before the close, which may set errno itself.
        reason = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteRegularFile(const std::filesystem::path& file, std::string_view data,
                      std::string& reason) {
    FileDescriptor fd(OpenRegularForWrite(file, reason));
    if (fd.get() < 0) return false;
    // A failed write skips this close, so errno is still the write's; the destructor closes the
    // descriptor afterwards.
    if (!WriteAll(fd.get(), data) || fd.Close() != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // A write may take only part: if it accepts 4 of 10 bytes, the next turn offers the other
        // 6.
        ssize_t wrote = ::write(fd, data.data(), data.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

}  // namespace engine
