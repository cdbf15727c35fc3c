#pragma once

// The few POSIX file operations the reader needs, behind an owning handle.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quartalo::dbf::detail {

/// Text given for a fixed-size read that meets the end of the file.
inline constexpr std::string_view end_of_file_text = "unexpected end of file";

/// An open file descriptor, closed when the handle goes. Move-only.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    FileHandle(FileHandle&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(FileHandle const&) = delete;
    FileHandle& operator=(FileHandle const&) = delete;
    ~FileHandle();

    /// The descriptor, -1 when the handle holds none.
    int fd() const { return m_fd; }
    bool is_open() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

/// How far a read went: the bytes obtained, and errno when it stopped on a failure.
struct ReadOutcome {
    std::size_t count = 0;
    int error = 0;
};

/// Opens a file for reading only; on failure the handle is empty and `error` holds errno.
FileHandle open_read_only(std::string const& path, int& error);

/// Reads until `into` is full, the file ends or a read fails.
ReadOutcome read_full(int fd, std::span<char> into);

/// Like read_full, from an absolute offset, leaving the file position alone.
ReadOutcome pread_full(int fd, std::span<char> into, std::uint64_t offset);

/// The operating system's description of an errno value.
std::string error_text(int error);

}  // namespace quartalo::dbf::detail
