#pragma once

// What the tests ask of the operating system beyond the standard library:
// one source per system implements it, and a test that only makes sense on
// one system asks here whether it can run.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file.h"

namespace quartalo::test_support {

/// A new, empty folder under the system's temporary folder, its name
/// starting with `prefix`. Throws when none can be made.
std::filesystem::path make_scratch_folder(std::string_view prefix);

/// Makes a named pipe at `path`. False where the system has none (Windows).
bool make_fifo(std::string const& path);

/// An entry that exists at `path` but that opening for reading refuses, for
/// as long as this lives: a bound UNIX socket on POSIX systems, a file held
/// open without sharing on Windows (a table locked by another program).
class UnopenableEntry {
public:
    explicit UnopenableEntry(std::string const& path);
    UnopenableEntry(UnopenableEntry const&) = delete;
    UnopenableEntry& operator=(UnopenableEntry const&) = delete;
    ~UnopenableEntry();

    bool ready() const { return m_ready; }
    /// The error an open for reading then meets.
    static base::OsError open_error();

private:
    std::intptr_t m_native;
    bool m_ready = false;
};

/// A regular file at `path` that opening for reading refuses, for as long as
/// this lives, where the system lets one be made: a file held open without
/// sharing on Windows; on POSIX systems a file without read permission, or for
/// root (whom permissions do not stop) a link to a write-only kernel file.
/// `ready()` is false where none can be made.
class UnopenableFile {
public:
    explicit UnopenableFile(std::string const& path);
    UnopenableFile(UnopenableFile const&) = delete;
    UnopenableFile& operator=(UnopenableFile const&) = delete;
    ~UnopenableFile();

    bool ready() const { return m_ready; }
    /// The error an open for reading then meets.
    base::OsError open_error() const { return m_error; }

private:
    // The handle held open on Windows; the POSIX form needs none.
    [[maybe_unused]] std::intptr_t m_native = -1;
    bool m_ready = false;
    base::OsError m_error = 0;
};

/// Leaves a socket's entry at `path`, which opening refuses. False where the
/// system has no such entries (Windows).
bool make_socket_entry(std::string const& path);

/// Hands memory the allocator keeps back to the system, where it can, so
/// that a peak measured next counts only what comes after.
void release_free_memory();

/// The error reading an opened folder meets.
base::OsError folder_read_error();

/// The error opening a missing file in an existing folder meets.
base::OsError missing_file_error();

/// The error opening a file in a missing folder meets.
base::OsError missing_folder_error();

/// How many files and other handles the process holds open; nothing where
/// the system does not tell.
std::optional<std::size_t> open_handle_count();

// ---- Writing files ------------------------------------------------------

/// The error creating a file that exists already meets.
base::OsError file_exists_error();

/// The error a write that permissions refuse meets.
base::OsError access_denied_error();

/// The error opening a folder for writing meets.
base::OsError folder_write_error();

/// The error creating a file under a path whose folder part is a file meets.
base::OsError parent_is_a_file_error();

/// The error a path holding a NUL character meets.
base::OsError invalid_path_error();

/// The error a write past the file size limit meets (see limit_file_size).
base::OsError file_too_large_error();

/// Whether files carry POSIX permission bits (not on Windows, which keeps
/// access lists instead).
bool has_permission_bits();

/// Sets the mask applied to the permissions of new files and returns the
/// earlier one; does nothing where the system has none.
std::uint32_t set_creation_mask(std::uint32_t mask);

/// Whether a file listing would hide the file at `path`: a name starting
/// with a dot, or on Windows the hidden attribute.
bool is_hidden(std::string const& path);

/// A device that takes any write: /dev/null, or NUL on Windows.
std::string null_device();

/// Whether run_in_child can run a body in a process of its own (not on
/// Windows, which has no fork).
bool can_run_in_child();

/// Runs `body` in a child process, whose limits and identity may change
/// without touching the test runner, and returns the text it gives back;
/// nothing when the child could not run or did not end normally.
std::optional<std::string> run_in_child(std::function<std::string()> const& body);

/// Whether the system refuses to write a file marked read-only for this
/// user: not for root on POSIX systems, nor under Wine run by root.
bool read_only_files_refuse_writes();

/// Whether a child may become an unprivileged user (act_as_unprivileged_user):
/// it must be root to change its identity.
bool can_act_as_unprivileged_user();

/// In a child of run_in_child: becomes the unprivileged user "nobody", or
/// ends the child.
void act_as_unprivileged_user();

/// Whether the process runs with privileges that write through permission
/// bits (root).
bool writes_through_permissions();

/// In a child of run_in_child: makes the system refuse writes that would
/// make a file longer than `bytes`, as a full volume would. False where the
/// system has no such limit (Windows).
bool limit_file_size(std::uint64_t bytes);

/// Runs a program with these arguments (its path first), its standard
/// output and error written to the two files; the exit code, or -1 when it
/// did not exit normally.
int run_program(std::vector<std::string> const& arguments, std::string const& out_file,
                std::string const& err_file);

}  // namespace quartalo::test_support
