#include "base/file.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "base/win32_text.h"

namespace quartalo::base {
namespace {

using win32::utf8_of;
using win32::wide_path;

HANDLE handle_of(FileHandle const& file) { return reinterpret_cast<HANDLE>(file.native()); }

OsError last_error() { return static_cast<OsError>(::GetLastError()); }

// ReadFile and WriteFile take a 32-bit count; larger spans go in pieces.
constexpr std::size_t largest_piece = std::size_t{1} << 30;
constexpr auto largest_offset = static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max());

// The ends of data a read may report instead of a count of 0: a positioned
// read past the end of a file, and a pipe whose writer has gone.
bool is_end_of_data(DWORD error) { return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE; }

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
        other.m_native = k_none;
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (is_open()) ::CloseHandle(reinterpret_cast<HANDLE>(m_native));
}

FileHandle open_for_reading(std::string const& path, OsError& error) {
    std::optional<std::wstring> const wide = wide_path(path);
    if (!wide) {
        error = ERROR_NO_UNICODE_TRANSLATION;
        return FileHandle();
    }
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

// ---- Writing -----------------------------------------------------------
// The save writes through these; they keep the sharing of the reads, so
// that other programs keep every right on the file meanwhile.

namespace {

FileHandle create_for_writing(std::string const& path, DWORD disposition, OsError& error) {
    std::optional<std::wstring> const wide = wide_path(path);
    if (!wide) {
        error = ERROR_NO_UNICODE_TRANSLATION;
        return FileHandle();
    }
    HANDLE const handle =
        ::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = last_error();
        return FileHandle();
    }
    error = 0;
    return FileHandle::adopt(reinterpret_cast<std::intptr_t>(handle));
}

}  // namespace

/// Creates the file, or empties it when it exists.
FileHandle open_for_writing(std::string const& path, OsError& error) {
    return create_for_writing(path, CREATE_ALWAYS, error);
}

/// Creates the file; fails when anything exists at the path already.
FileHandle create_new(std::string const& path, OsError& error) {
    return create_for_writing(path, CREATE_NEW, error);
}

/// Writes until every byte is accepted or a write fails; a write that
/// accepts nothing ends it with `count` short and no error.
IoOutcome write_all(FileHandle const& file, std::span<char const> bytes) {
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

/// Makes what was written reach the disk before the call returns.
OsError flush_to_disk(FileHandle const& file) { return ::FlushFileBuffers(handle_of(file)) ? 0 : last_error(); }

/// Puts `from` in the place of `to`, replacing it when it exists.
OsError rename_over(std::string const& from, std::string const& to) {
    std::optional<std::wstring> const wide_from = wide_path(from);
    std::optional<std::wstring> const wide_to = wide_path(to);
    if (!wide_from || !wide_to) return ERROR_NO_UNICODE_TRANSLATION;
    return ::MoveFileExW(wide_from->c_str(), wide_to->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : last_error();
}

}  // namespace quartalo::base
