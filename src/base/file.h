#pragma once

// The file operations the back end needs, behind an owning handle. One source
// per operating system implements them (file_posix.cpp, file_win32.cpp); CMake
// picks it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quartalo::base {

/// An operating-system error code: errno on POSIX systems, GetLastError() on Windows.
using OsError = int;

/// An open file, closed when the handle goes. Move-only.
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(FileHandle&& other) noexcept : m_native(other.m_native) { other.m_native = invalid_native; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(FileHandle const&) = delete;
    FileHandle& operator=(FileHandle const&) = delete;
    ~FileHandle();

    bool is_open() const { return m_native != invalid_native; }

    /// Takes ownership of a native descriptor or handle, as the implementations open them.
    static FileHandle adopt(std::intptr_t native) { return FileHandle(native); }
    /// The native descriptor or handle, for the implementations only.
    std::intptr_t native() const { return m_native; }
    /// Gives up ownership without closing: the handle is empty afterwards.
    static std::intptr_t release(FileHandle& file) {
        std::intptr_t const native = file.m_native;
        file.m_native = invalid_native;
        return native;
    }

private:
    static constexpr std::intptr_t invalid_native = -1;
    explicit FileHandle(std::intptr_t native) : m_native(native) {}
    std::intptr_t m_native = invalid_native;
};

/// How far a read or write went: the bytes moved, and the error that stopped it, 0 when none did.
struct IoOutcome {
    std::size_t count = 0;
    OsError error = 0;
};

// Every operation that takes a path refuses one holding a NUL character
// (EINVAL on POSIX systems, ERROR_INVALID_NAME on Windows) instead of acting
// on the part before it.

/// Opens a file for reading only, letting others read and write it meanwhile.
/// A pipe opens without waiting for a writer. On failure the handle is empty and `error` is set.
FileHandle open_for_reading(std::string const& path, OsError& error);

/// Reads until `into` is full, the file ends or a read fails.
IoOutcome read_full(FileHandle const& file, std::span<char> into);

/// Like read_full, from an absolute offset, leaving the file position alone.
IoOutcome pread_full(FileHandle const& file, std::span<char> into, std::uint64_t offset);

/// Moves the file position to `offset` from the start; 0 on success.
OsError seek_to(FileHandle const& file, std::uint64_t offset);

// ---- Writing --------------------------------------------------------------

/// What a path leads to.
enum class FileKind { missing, regular, directory, other };

/// What `path_status` found.
struct PathStatus {
    FileKind kind = FileKind::missing;  ///< Of what the path leads to, links followed.
    bool is_link = false;               ///< The path itself is a symbolic link (a reparse point on Windows).
    std::uint32_t mode = 0;             ///< Permission bits; 0 where the system keeps none.
};

/// What `path` names. A path that leads nowhere is `missing`, not an error;
/// other failures (a file where a folder should be, say) set `error`.
PathStatus path_status(std::string const& path, OsError& error);

/// Creates `path`, which must not exist yet, for writing only, with exactly
/// the permission bits `mode` where the system keeps them.
FileHandle create_new_for_writing(std::string const& path, std::uint32_t mode, OsError& error);

/// Creates a new hidden file in the folder of `path` (so that it can be
/// renamed over `path`), with exactly the permission bits `mode` where the
/// system keeps them. `created` receives its path. Its name has a fixed
/// length whatever the length of `path`'s own name, so that a name near the
/// system's limit still gets one: ".quartalo-" then 8 letters or digits,
/// then ".tmp". Hidden by its leading dot, and on Windows by its attribute too.
FileHandle create_temporary_beside(std::string const& path, std::uint32_t mode, std::string& created,
                                   OsError& error);

/// Removes, in the folder of `path`, the temporary files a save left there
/// when it was stopped between its write and its rename: those named as
/// create_temporary_beside names them, or ".{name of path}.{8 letters or
/// digits}.tmp" as earlier versions did, that are regular files of this
/// user last written more than `older_than_seconds` ago. Best effort: what
/// cannot be listed or removed stays.
void remove_stale_temporaries(std::string const& path, std::uint64_t older_than_seconds);

/// Opens `path` for writing without truncating it, creating it with `mode`
/// when missing. A pipe or device opens without waiting for the other end.
/// A symbolic link is never followed: opening one fails.
FileHandle open_for_writing(std::string const& path, std::uint32_t mode, OsError& error);

/// Gives the open file exactly the permission bits `mode`; does nothing
/// where the system keeps none.
OsError set_mode(FileHandle const& file, std::uint32_t mode);

/// The path of what `path` leads to, every symbolic link on the way
/// resolved; empty with `error` set when it leads nowhere.
std::string final_path(std::string const& path, OsError& error);

/// The bytes this user may still write on the volume holding `folder`.
OsError free_space(std::string const& folder, std::uint64_t& bytes);

/// Whether `error` says that the folder takes no new file at all for this
/// user (its permissions, a volume mounted read-only), rather than that
/// something went wrong (no space, no inode, a name too long).
bool refuses_new_files(OsError error);

/// Whether the open file is a regular file (not a pipe, device or folder).
bool is_regular_file(FileHandle const& file, OsError& error);

/// Cuts the file to length zero.
OsError truncate_to_zero(FileHandle const& file);

/// Writes all of `bytes` from the file position. When a write accepts no
/// byte at all it stops there with no error: `count` then falls short.
IoOutcome write_all(FileHandle const& file, std::span<const std::uint8_t> bytes);

/// Waits until the file's data is on the storage device.
OsError sync_to_disk(FileHandle const& file);

/// Closes the file now, reporting what the system says (some file systems
/// only report a failed write then).
OsError close_file(FileHandle& file);

/// Renames `from` to `to` in one step, replacing what `to` named. A file
/// made by create_temporary_beside is no longer hidden under its new name.
OsError replace_file(std::string const& from, std::string const& to);

/// Removes the file at `path`.
OsError remove_file(std::string const& path);

/// Waits until the folder's entries (a file renamed into it) are on the
/// storage device. Succeeds where the system or file system cannot do this.
OsError sync_folder(std::string const& path);

// ---- Errors ---------------------------------------------------------------

/// The operating system's description of an error code, in its own words.
std::string error_text(OsError error);

/// The description followed by " (os error {code})", as the write failures show it.
std::string error_text_with_code(OsError error);

}  // namespace quartalo::base
