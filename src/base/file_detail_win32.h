#pragma once

// The Windows side of the file seam beyond file.h: the rules it applies and
// the failures tests inject where Wine cannot make them happen.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/file.h"

namespace quartalo::base {

// Declared in file.h alongside the POSIX side of the same seam; repeated
// here so that this side builds and is tested on its own.
void remove_stale_temporaries(std::string const& path, std::uint64_t older_than_seconds);
OsError set_mode(FileHandle const& file, std::uint32_t mode);
std::string final_path(std::string const& path, OsError& error);
OsError free_space(std::string const& folder, std::uint64_t& bytes);
bool refuses_new_files(OsError error);

}  // namespace quartalo::base

namespace quartalo::base::win32 {

/// How temporaries beside a target are named: this, 8 letters or digits, ".tmp".
inline constexpr std::string_view temporary_prefix = ".quartalo-";

/// How many times a move over a target held by another program is tried.
inline constexpr int replace_attempts = 5;

/// Whether a reparse point with this tag leads elsewhere: a symbolic link or
/// a junction (mount point). Cloud placeholders, deduplicated and other
/// reparse points are the files themselves.
bool is_true_link(DWORD reparse_tag);

/// Whether a failed move may succeed if tried again in a moment: the target
/// or the temporary is held by another program (a virus scanner, an indexer).
bool is_passing_failure(DWORD error);

/// The form of an absolute path that the wide functions take past MAX_PATH
/// characters (\\?\C:\… or \\?\UNC\server\share\…); others as they are.
std::wstring long_path_form(std::wstring const& path);

/// Whether the last name of `path` is one Windows would read as another
/// file's: a stream (":"), or a trailing dot or space, which the system drops.
bool names_another_file(std::wstring_view path);

/// A security descriptor whose access list lets only the current user in,
/// handed down to nothing else: for the files the program creates.
class OwnerOnly {
public:
    OwnerOnly();
    OwnerOnly(OwnerOnly const&) = delete;
    OwnerOnly& operator=(OwnerOnly const&) = delete;
    ~OwnerOnly();
    /// For CreateFileW; nullptr (the folder's inherited list) when it could not be made.
    SECURITY_ATTRIBUTES* attributes() { return m_ready ? &m_attributes : nullptr; }

private:
    bool m_ready = false;
    void* m_acl = nullptr;
    SECURITY_DESCRIPTOR m_descriptor{};
    SECURITY_ATTRIBUTES m_attributes{};
};

/// Makes the next `count` moves of replace_file fail with `error`, as a
/// target held by another program would. For tests.
void inject_move_failures(int count, DWORD error);

/// Uses up one injected move failure, setting `error`; false when none is left.
bool take_injected_move_failure(OsError& error);

}  // namespace quartalo::base::win32
