#include "base/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace quartalo::base {
namespace {

int fd_of(FileHandle const& file) { return static_cast<int>(file.native()); }

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (is_open()) ::close(static_cast<int>(m_native));
        m_native = other.m_native;
        other.m_native = k_none;
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (is_open()) ::close(static_cast<int>(m_native));
}

FileHandle open_for_reading(std::string const& path, OsError& error) {
    int fd;
    do {
        // Non-blocking, so that a pipe carrying a table's name reads as an
        // empty file instead of waiting forever for a writer. Regular files
        // ignore the flag.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    return fd < 0 ? FileHandle() : FileHandle::adopt(fd);
}

IoOutcome read_full(FileHandle const& file, std::span<char> into) {
    IoOutcome out;
    while (out.count < into.size()) {
        ssize_t n = ::read(fd_of(file), into.data() + out.count, into.size() - out.count);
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

IoOutcome pread_full(FileHandle const& file, std::span<char> into, std::uint64_t offset) {
    IoOutcome out;
    constexpr auto max_offset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    while (out.count < into.size()) {
        std::uint64_t at = offset + out.count;
        // An offset beyond what off_t holds lies past the end of any file.
        if (at < offset || at > max_offset) break;
        ssize_t n = ::pread(fd_of(file), into.data() + out.count, into.size() - out.count, static_cast<off_t>(at));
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

OsError seek_to(FileHandle const& file, std::uint64_t offset) {
    constexpr auto max_offset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    if (offset > max_offset) return EINVAL;
    return ::lseek(fd_of(file), static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

std::string error_text(OsError error) {
    char buffer[256];
    // The GNU variant may return a static text instead of filling the buffer.
    char const* text = ::strerror_r(error, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string("error ") + std::to_string(error);
}

std::string error_text_with_code(OsError error) {
    return error_text(error) + " (os error " + std::to_string(error) + ")";
}

}  // namespace quartalo::base
