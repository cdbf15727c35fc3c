#include "dbf/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace quartalo::dbf::detail {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

FileHandle open_read_only(std::string const& path, int& error) {
    int fd;
    do {
        // Non-blocking, so that a pipe carrying a table's name reads as an
        // empty file instead of waiting forever for a writer. Regular files
        // ignore the flag.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    return FileHandle(fd);
}

ReadOutcome read_full(int fd, std::span<char> into) {
    ReadOutcome out;
    while (out.count < into.size()) {
        ssize_t n = ::read(fd, into.data() + out.count, into.size() - out.count);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.error = errno;
            break;
        }
        if (n == 0) break;
        out.count += static_cast<std::size_t>(n);
    }
    return out;
}

ReadOutcome pread_full(int fd, std::span<char> into, std::uint64_t offset) {
    ReadOutcome out;
    constexpr auto max_offset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    while (out.count < into.size()) {
        std::uint64_t at = offset + out.count;
        // An offset beyond what off_t holds lies past the end of any file.
        if (at < offset || at > max_offset) break;
        ssize_t n = ::pread(fd, into.data() + out.count, into.size() - out.count, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            out.error = errno;
            break;
        }
        if (n == 0) break;
        out.count += static_cast<std::size_t>(n);
    }
    return out;
}

std::string error_text(int error) {
    char buffer[256];
    // The GNU variant may return a static text instead of filling the buffer.
    char const* text = ::strerror_r(error, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string("error ") + std::to_string(error);
}

}  // namespace quartalo::dbf::detail
