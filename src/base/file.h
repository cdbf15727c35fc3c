#pragma once

// The file operations the back end needs, behind an owning handle. One source
// per operating system implements them (file_posix.cpp here); CMake picks it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quartalo::base {

/// An operating-system error code: errno on POSIX systems.
using OsError = int;

/// An open file, closed when the handle goes. Move-only.
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(FileHandle&& other) noexcept : m_native(other.m_native) { other.m_native = k_none; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(FileHandle const&) = delete;
    FileHandle& operator=(FileHandle const&) = delete;
    ~FileHandle();

    bool is_open() const { return m_native != k_none; }

    /// Takes ownership of a native descriptor or handle, as the implementations open them.
    static FileHandle adopt(std::intptr_t native) { return FileHandle(native); }
    /// The native descriptor or handle, for the implementations only.
    std::intptr_t native() const { return m_native; }

private:
    static constexpr std::intptr_t k_none = -1;
    explicit FileHandle(std::intptr_t native) : m_native(native) {}
    std::intptr_t m_native = k_none;
};

/// How far a read or write went: the bytes moved, and the error that stopped it, 0 when none did.
struct IoOutcome {
    std::size_t count = 0;
    OsError error = 0;
};

/// Opens a file for reading only, letting others read and write it meanwhile.
/// A pipe opens without waiting for a writer. On failure the handle is empty and `error` is set.
FileHandle open_for_reading(std::string const& path, OsError& error);

/// Reads until `into` is full, the file ends or a read fails.
IoOutcome read_full(FileHandle const& file, std::span<char> into);

/// Like read_full, from an absolute offset, leaving the file position alone.
IoOutcome pread_full(FileHandle const& file, std::span<char> into, std::uint64_t offset);

/// Moves the file position to `offset` from the start; 0 on success.
OsError seek_to(FileHandle const& file, std::uint64_t offset);

/// The operating system's description of an error code, in its own words.
std::string error_text(OsError error);

/// The description followed by " (os error {code})", as the write failures show it.
std::string error_text_with_code(OsError error);

}  // namespace quartalo::base
