#include <windows.h>
// The headers below need windows.h.
#include <aclapi.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "base/file.h"
#include "base/file_detail_win32.h"
#include "base/win32_text.h"

namespace quartalo::base {
namespace {

using win32::utf8_of;
using win32::wide_path;

HANDLE handle_of(FileHandle const& file) {
    return reinterpret_cast<HANDLE>(file.native());
}

OsError last_error() {
    return static_cast<OsError>(::GetLastError());
}

// ReadFile and WriteFile take a 32-bit count; larger spans go in pieces.
constexpr std::size_t largest_piece = std::size_t{1} << 30;
constexpr auto largest_offset = static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max());

// The ends of data a read may report instead of a count of 0: a positioned
// read past the end of a file, and a pipe whose writer has gone.
bool is_end_of_data(DWORD error) {
    return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE;
}

// The path as the wide functions take it, or the error a system call would
// give for it: a NUL would cut the name short and name another file, and
// bytes that are not UTF-8 name no file at all.
std::optional<std::wstring> system_path(std::string const& path, OsError& error) {
    if (path.find('\0') != std::string::npos) {
        error = ERROR_INVALID_NAME;
        return std::nullopt;
    }
    std::optional<std::wstring> wide = wide_path(path);
    if (!wide) {
        error = ERROR_NO_UNICODE_TRANSLATION;
        return wide;
    }
    return win32::long_path_form(*wide);
}

bool is_folder(std::wstring const& path) {
    DWORD const attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HANDLE open_existing(std::wstring const& path, DWORD flags) {
    return ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, flags, nullptr);
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (is_open()) ::CloseHandle(reinterpret_cast<HANDLE>(m_native));
        m_native = other.m_native;
        other.m_native = invalid_native;
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (is_open()) ::CloseHandle(reinterpret_cast<HANDLE>(m_native));
}

FileHandle open_for_reading(std::string const& path, OsError& error) {
    std::optional<std::wstring> const wide = system_path(path, error);
    if (!wide) return FileHandle();
    HANDLE handle = open_existing(*wide, FILE_ATTRIBUTE_NORMAL);
    // A folder opens on POSIX systems and fails only when read; it must
    // behave the same here, where opening it needs the backup flag.
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED && is_folder(*wide))
        handle = open_existing(*wide, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) {
        error = last_error();
        return FileHandle();
    }
    error = 0;
    return FileHandle::adopt(reinterpret_cast<std::intptr_t>(handle));
}

IoOutcome read_full(FileHandle const& file, std::span<char> into) {
    IoOutcome out;
    while (out.count < into.size()) {
        auto const wanted = static_cast<DWORD>(std::min(into.size() - out.count, largest_piece));
        DWORD got = 0;
        if (!::ReadFile(handle_of(file), into.data() + out.count, wanted, &got, nullptr)) {
            DWORD const error = ::GetLastError();
            if (!is_end_of_data(error)) out.error = static_cast<OsError>(error);
            break;
        }
        if (got == 0) break;
        out.count += got;
    }
    return out;
}

IoOutcome pread_full(FileHandle const& file, std::span<char> into, std::uint64_t offset) {
    IoOutcome out;
    // A read at an offset moves the position of a handle opened for
    // synchronous use, so it is put back afterwards.
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(handle_of(file), LARGE_INTEGER{}, &position, FILE_CURRENT)) {
        out.error = last_error();
        return out;
    }
    while (out.count < into.size()) {
        std::uint64_t const at = offset + out.count;
        // An offset beyond what the system takes lies past the end of any file.
        if (at < offset || at > largest_offset) break;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        auto const wanted = static_cast<DWORD>(std::min(into.size() - out.count, largest_piece));
        DWORD got = 0;
        if (!::ReadFile(handle_of(file), into.data() + out.count, wanted, &got, &where)) {
            DWORD const error = ::GetLastError();
            if (!is_end_of_data(error)) out.error = static_cast<OsError>(error);
            break;
        }
        if (got == 0) break;
        out.count += got;
    }
    if (!::SetFilePointerEx(handle_of(file), position, nullptr, FILE_BEGIN) && out.error == 0)
        out.error = last_error();
    return out;
}

OsError seek_to(FileHandle const& file, std::uint64_t offset) {
    if (offset > largest_offset) return ERROR_INVALID_PARAMETER;
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(handle_of(file), to, nullptr, FILE_BEGIN) ? 0 : last_error();
}

std::string error_text(OsError error) {
    wchar_t* buffer = nullptr;
    // Language 0: the system's own language, as the user reads it elsewhere.
    DWORD const length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) return "Unknown error " + std::to_string(error);
    std::wstring_view text(buffer, length);
    // The messages end in a period and a line break; the texts they go into
    // read like the POSIX ones, which have neither.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.remove_suffix(1);
    if (!text.empty() && text.back() == L'.') text.remove_suffix(1);
    std::string out = utf8_of(text);
    ::LocalFree(buffer);
    return out.empty() ? "Unknown error " + std::to_string(error) : out;
}

std::string error_text_with_code(OsError error) {
    return error_text(error) + " (os error " + std::to_string(error) + ")";
}

// ---- Writing --------------------------------------------------------------
// The writes keep the sharing of the reads: other programs keep every right
// on the file meanwhile.

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A write goes to the file its path names and no other: a name Windows would
// read as another (a stream, a trailing dot or space) is refused.
std::optional<std::wstring> write_path(std::string const& path, OsError& error) {
    std::optional<std::wstring> wide = system_path(path, error);
    if (wide && win32::names_another_file(*wide)) {
        error = ERROR_INVALID_NAME;
        return std::nullopt;
    }
    return wide;
}

FileHandle create_for_writing(std::string const& path, DWORD disposition, DWORD attributes, OsError& error) {
    std::optional<std::wstring> const wide = write_path(path, error);
    if (!wide) return FileHandle();
    // A file this program makes is its user's alone, whatever the folder
    // would hand down: a pack holds names, numbers and salaries. An existing
    // file opened here keeps its own access list.
    win32::OwnerOnly owner_only;
    SECURITY_ATTRIBUTES* const security = owner_only.attributes();
    HANDLE const handle =
        ::CreateFileW(wide->c_str(), GENERIC_WRITE, share_all, security, disposition, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = last_error();
        return FileHandle();
    }
    // OPEN_ALWAYS reports ERROR_ALREADY_EXISTS on success when the file was there.
    error = 0;
    return FileHandle::adopt(reinterpret_cast<std::intptr_t>(handle));
}

bool is_missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// What an existing path leads to, reparse points followed. Only the
// attributes are asked for, which the sharing of other programs never refuses.
FileKind kind_behind(std::wstring const& path, DWORD attributes, OsError& error) {
    HANDLE const handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD const failure = ::GetLastError();
        // A link that leads nowhere is a missing file behind a link.
        if (is_missing(failure)) return FileKind::missing;
        // Anything else is left for the open that follows to report.
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::directory : FileKind::regular;
    }
    FileKind kind = FileKind::other;
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(handle) == FILE_TYPE_DISK) {
        if (::GetFileInformationByHandle(handle, &information))
            kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::directory
                                                                                  : FileKind::regular;
        else
            error = last_error();
    }
    ::CloseHandle(handle);
    return kind;
}

// The tag of a reparse point, as its folder's listing gives it (the one way
// every system, Wine too, reports it).
DWORD reparse_tag(std::wstring const& path) {
    WIN32_FIND_DATAW found{};
    HANDLE const search =
        ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return 0;
    ::FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? found.dwReserved0 : 0;
}

// Whether `path` is a link to somewhere else. A reparse point whose kind the
// system does not tell (Wine's links) counts as one: never written through.
bool leads_elsewhere(std::wstring const& path, DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return false;
    DWORD const tag = reparse_tag(path);
    return tag == 0 || win32::is_true_link(tag);
}

}  // namespace

PathStatus path_status(std::string const& path, OsError& error) {
    PathStatus out;
    error = 0;
    std::optional<std::wstring> const wide = system_path(path, error);
    if (!wide) return out;
    DWORD const attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD const failure = ::GetLastError();
        if (!is_missing(failure)) error = static_cast<OsError>(failure);
        return out;
    }
    // Only symbolic links and junctions lead elsewhere; the other reparse
    // points (files of a cloud-synced folder, deduplicated files) are the
    // files themselves and get the safe save like any other.
    out.is_link = leads_elsewhere(*wide, attributes);
    out.kind = kind_behind(*wide, attributes, error);
    return out;
}

// Windows keeps access lists, not permission bits: `mode` is not used, and a
// new file is its owner's alone.
FileHandle create_new_for_writing(std::string const& path, std::uint32_t, OsError& error) {
    return create_for_writing(path, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, error);
}

FileHandle create_temporary_beside(std::string const& path, std::uint32_t, std::string& created,
                                   OsError& error) {
    created.clear();
    // The temporary's name does not hold the target's: a NUL there must be refused here.
    if (path.find('\0') != std::string::npos) {
        error = ERROR_INVALID_NAME;
        return FileHandle();
    }
    std::size_t const separator = path.find_last_of("/\\");
    std::size_t const name_at = separator == std::string::npos ? 0 : separator + 1;
    // A short name of fixed length: one made longer than the target's would
    // fail where the target's name is near the system's limit.
    std::string const stem = path.substr(0, name_at) + std::string(win32::temporary_prefix);
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    for (int attempt = 0; attempt < 16; ++attempt) {
        created = stem;
        for (int i = 0; i < 8; ++i) created += alphabet[pick(device)];
        created += ".tmp";
        FileHandle file = create_for_writing(created, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, error);
        if (file.is_open() || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)) {
            if (!file.is_open()) created.clear();
            return file;
        }
    }
    created.clear();
    return FileHandle();
}

FileHandle open_for_writing(std::string const& path, std::uint32_t, OsError& error) {
    // OPEN_ALWAYS, not CREATE_ALWAYS: nothing is cut before the file is known
    // to be a regular one. No link is followed: a file written in place is
    // the one named.
    std::optional<std::wstring> const wide = write_path(path, error);
    if (!wide) return FileHandle();
    if (leads_elsewhere(*wide, ::GetFileAttributesW(wide->c_str()))) {
        error = ERROR_CANT_RESOLVE_FILENAME;
        return FileHandle();
    }
    FileHandle file =
        create_for_writing(path, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, error);
    if (!file.is_open()) return file;
    // A link made between the look and the open is the link itself, opened: refused too.
    FILE_ATTRIBUTE_TAG_INFO information{};
    if (::GetFileInformationByHandleEx(handle_of(file), FileAttributeTagInfo, &information,
                                       sizeof information) &&
        (information.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        win32::is_true_link(information.ReparseTag)) {
        error = ERROR_CANT_RESOLVE_FILENAME;
        return FileHandle();
    }
    return file;
}

bool is_regular_file(FileHandle const& file, OsError& error) {
    error = 0;
    // FILE_TYPE_UNKNOWN is also the answer of a failed call, told apart only
    // by the last error, which an earlier call may have left set.
    ::SetLastError(NO_ERROR);
    DWORD const type = ::GetFileType(handle_of(file));
    if (type != FILE_TYPE_DISK) {
        if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) error = last_error();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle_of(file), &information)) {
        error = last_error();
        return false;
    }
    return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

OsError truncate_to_zero(FileHandle const& file) {
    // SetEndOfFile cuts at the file position; the position is put back after,
    // as a truncation on POSIX systems leaves it.
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(handle_of(file), LARGE_INTEGER{}, &position, FILE_CURRENT)) return last_error();
    if (!::SetFilePointerEx(handle_of(file), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return last_error();
    if (!::SetEndOfFile(handle_of(file))) return last_error();
    return ::SetFilePointerEx(handle_of(file), position, nullptr, FILE_BEGIN) ? 0 : last_error();
}

IoOutcome write_all(FileHandle const& file, std::span<const std::uint8_t> bytes) {
    IoOutcome out;
    while (out.count < bytes.size()) {
        auto const wanted = static_cast<DWORD>(std::min(bytes.size() - out.count, largest_piece));
        DWORD put = 0;
        if (!::WriteFile(handle_of(file), bytes.data() + out.count, wanted, &put, nullptr)) {
            out.error = last_error();
            break;
        }
        if (put == 0) break;
        out.count += put;
    }
    return out;
}

OsError sync_to_disk(FileHandle const& file) {
    return ::FlushFileBuffers(handle_of(file)) ? 0 : last_error();
}

OsError close_file(FileHandle& file) {
    if (!file.is_open()) return 0;
    auto const handle = reinterpret_cast<HANDLE>(FileHandle::release(file));
    return ::CloseHandle(handle) ? 0 : last_error();
}

OsError replace_file(std::string const& from, std::string const& to) {
    OsError error = 0;
    std::optional<std::wstring> const wide_from = system_path(from, error);
    if (!wide_from) return error;
    std::optional<std::wstring> const wide_to = write_path(to, error);
    if (!wide_to) return error;
    // The file keeps its attributes through the move: the mark that hid it
    // while it was a temporary file goes first.
    DWORD const attributes = ::GetFileAttributesW(wide_from->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0) {
        DWORD const shown = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
        if (!::SetFileAttributesW(wide_from->c_str(), shown == 0 ? FILE_ATTRIBUTE_NORMAL : shown))
            return last_error();
    }
    // An existing target is replaced in place of its content, keeping its
    // access list, attributes and streams; a new one takes the temporary.
    // A virus scanner or an indexer that holds the target for a moment makes
    // the move fail: it is tried again a few times, then reported.
    bool const exists = ::GetFileAttributesW(wide_to->c_str()) != INVALID_FILE_ATTRIBUTES;
    OsError failure = 0;
    for (int attempt = 0; attempt < win32::replace_attempts; ++attempt) {
        if (attempt > 0) ::Sleep(static_cast<DWORD>(25 << attempt));
        bool moved = false;
        if (win32::take_injected_move_failure(failure)) {
            moved = false;
        } else if (exists) {
            moved = ::ReplaceFileW(wide_to->c_str(), wide_from->c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
            failure = moved ? 0 : last_error();
            // The target went meanwhile: it is a new file after all.
            if (!moved && is_missing(static_cast<DWORD>(failure))) {
                moved = ::MoveFileExW(wide_from->c_str(), wide_to->c_str(), MOVEFILE_WRITE_THROUGH);
                failure = moved ? 0 : last_error();
            }
        } else {
            moved = ::MoveFileExW(wide_from->c_str(), wide_to->c_str(), MOVEFILE_WRITE_THROUGH);
            failure = moved ? 0 : last_error();
        }
        if (moved) return 0;
        if (!win32::is_passing_failure(static_cast<DWORD>(failure))) break;
    }
    return failure;
}

OsError remove_file(std::string const& path) {
    OsError error = 0;
    std::optional<std::wstring> const wide = system_path(path, error);
    if (!wide) return error;
    return ::DeleteFileW(wide->c_str()) ? 0 : last_error();
}

namespace {

bool is_temporary_name(std::wstring_view name, std::wstring_view prefix) {
    constexpr std::size_t letters = 8;
    constexpr std::wstring_view suffix = L".tmp";
    if (name.size() != prefix.size() + letters + suffix.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    for (wchar_t c : name.substr(prefix.size(), letters))
        if (!((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9'))) return false;
    return true;
}

}  // namespace

void remove_stale_temporaries(std::string const& path, std::uint64_t older_than_seconds) {
    OsError error = 0;
    std::optional<std::wstring> const wide = system_path(path, error);
    if (!wide) return;
    std::size_t const separator = wide->find_last_of(L"\\/");
    std::wstring const folder =
        separator == std::wstring::npos ? std::wstring() : wide->substr(0, separator + 1);
    std::wstring const name = separator == std::wstring::npos ? *wide : wide->substr(separator + 1);
    std::optional<std::wstring> const prefix = wide_path(win32::temporary_prefix);
    std::wstring const earlier_prefix = L"." + name + L".";
    WIN32_FIND_DATAW found{};
    HANDLE const search = ::FindFirstFileExW((folder + L"*.tmp").c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    FILETIME now_time{};
    ::GetSystemTimeAsFileTime(&now_time);
    auto const ticks = [](FILETIME t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    std::uint64_t const now = ticks(now_time);
    constexpr std::uint64_t ticks_per_second = 10'000'000;
    do {
        std::wstring_view const entry = found.cFileName;
        if (!is_temporary_name(entry, prefix.value_or(L"")) && !is_temporary_name(entry, earlier_prefix))
            continue;
        // Regular files only: never a folder, and never what a link leads to.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
            continue;
        std::uint64_t const written = ticks(found.ftLastWriteTime);
        if (written > now || (now - written) / ticks_per_second <= older_than_seconds) continue;
        std::wstring const candidate = folder + std::wstring(entry);
        // A temporary left by another user of a shared folder is theirs.
        HANDLE const file = ::CreateFileW(candidate.c_str(), DELETE, share_all, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        FILE_DISPOSITION_INFO dispose{TRUE};
        ::SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
        ::CloseHandle(file);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// Windows keeps access lists, not permission bits.
OsError set_mode(FileHandle const&, std::uint32_t) {
    return 0;
}

std::string final_path(std::string const& path, OsError& error) {
    error = 0;
    std::optional<std::wstring> const wide = system_path(path, error);
    if (!wide) return {};
    HANDLE const handle = ::CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = last_error();
        return {};
    }
    std::wstring out(MAX_PATH, L'\0');
    DWORD length =
        ::GetFinalPathNameByHandleW(handle, out.data(), static_cast<DWORD>(out.size()), FILE_NAME_NORMALIZED);
    if (length >= out.size()) {
        out.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(handle, out.data(), static_cast<DWORD>(out.size()),
                                             FILE_NAME_NORMALIZED);
    }
    if (length == 0 || length >= out.size()) error = last_error();
    ::CloseHandle(handle);
    if (error != 0) return {};
    out.resize(length);
    // The form the user reads: C:\… or \\server\…, not the system's \\?\ one.
    if (out.starts_with(L"\\\\?\\UNC\\"))
        out = L"\\\\" + out.substr(8);
    else if (out.starts_with(L"\\\\?\\"))
        out = out.substr(4);
    return utf8_of(out);
}

OsError free_space(std::string const& folder, std::uint64_t& bytes) {
    bytes = 0;
    OsError error = 0;
    std::optional<std::wstring> const wide = system_path(folder, error);
    if (!wide) return error;
    ULARGE_INTEGER available{};
    // What this user may still write, quotas counted.
    if (!::GetDiskFreeSpaceExW(wide->c_str(), &available, nullptr, nullptr)) return last_error();
    bytes = available.QuadPart;
    return 0;
}

bool refuses_new_files(OsError error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_NOT_SUPPORTED;
}

// MOVEFILE_WRITE_THROUGH has already waited for the rename to reach the disk.
OsError sync_folder(std::string const&) {
    return 0;
}

}  // namespace quartalo::base
