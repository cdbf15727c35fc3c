#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <random>
#include <string_view>

#include "base/file.h"

namespace quartalo::base {
namespace {

int fd_of(FileHandle const& file) {
    return static_cast<int>(file.native());
}

// The system reads a path up to its first NUL; a path holding one would name
// another file than the one asked for.
bool holds_nul(std::string const& path) {
    return path.find('\0') != std::string::npos;
}

FileHandle open_retrying(std::string const& path, int flags, mode_t mode, OsError& error) {
    if (holds_nul(path)) {
        error = EINVAL;
        return FileHandle();
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    return fd < 0 ? FileHandle() : FileHandle::adopt(fd);
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (is_open()) ::close(static_cast<int>(m_native));
        m_native = other.m_native;
        other.m_native = invalid_native;
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (is_open()) ::close(static_cast<int>(m_native));
}

FileHandle open_for_reading(std::string const& path, OsError& error) {
    // Non-blocking, so that a pipe carrying a table's name reads as an empty
    // file instead of waiting forever for a writer. Regular files ignore the flag.
    return open_retrying(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0, error);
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
        ssize_t n =
            ::pread(fd_of(file), into.data() + out.count, into.size() - out.count, static_cast<off_t>(at));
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

PathStatus path_status(std::string const& path, OsError& error) {
    PathStatus out;
    error = 0;
    if (holds_nul(path)) {
        error = EINVAL;
        return out;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) error = errno;
        return out;
    }
    if (S_ISLNK(st.st_mode)) {
        out.is_link = true;
        // A link that leads nowhere is a missing file behind a link.
        if (::stat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) error = errno;
            return out;
        }
    }
    out.kind = S_ISREG(st.st_mode)   ? FileKind::regular
               : S_ISDIR(st.st_mode) ? FileKind::directory
                                     : FileKind::other;
    out.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
    return out;
}

FileHandle create_new_for_writing(std::string const& path, std::uint32_t mode, OsError& error) {
    FileHandle file = open_retrying(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600, error);
    // The creation mode passes through the umask; the bits asked for are set
    // afterwards, exactly.
    if (file.is_open() && ::fchmod(fd_of(file), static_cast<mode_t>(mode)) != 0) {
        error = errno;
        ::unlink(path.c_str());
        return FileHandle();
    }
    return file;
}

namespace {

constexpr std::string_view temporary_prefix = ".quartalo-";
constexpr std::string_view temporary_suffix = ".tmp";
constexpr std::size_t temporary_letters = 8;

bool is_letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// `name` is `prefix`, then exactly 8 lower-case letters or digits, then ".tmp".
bool is_temporary_name(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + temporary_letters + temporary_suffix.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(temporary_suffix)) return false;
    for (char c : name.substr(prefix.size(), temporary_letters)) {
        if (!is_letter_or_digit(c)) return false;
    }
    return true;
}

std::size_t name_start(std::string const& path) {
    std::size_t const slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

struct DirClose {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

}  // namespace

FileHandle create_temporary_beside(std::string const& path, std::uint32_t mode, std::string& created,
                                   OsError& error) {
    created.clear();
    // The temporary's name does not hold the target's: a NUL there must be refused here.
    if (holds_nul(path)) {
        error = EINVAL;
        return FileHandle();
    }
    std::string const stem = path.substr(0, name_start(path)) + std::string(temporary_prefix);
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    for (int attempt = 0; attempt < 16; ++attempt) {
        created = stem;
        for (std::size_t i = 0; i < temporary_letters; ++i) created += alphabet[pick(device)];
        created += temporary_suffix;
        FileHandle file = create_new_for_writing(created, mode, error);
        if (file.is_open() || error != EEXIST) {
            if (!file.is_open()) created.clear();
            return file;
        }
    }
    created.clear();
    return FileHandle();
}

void remove_stale_temporaries(std::string const& path, std::uint64_t older_than_seconds) {
    if (holds_nul(path)) return;
    std::size_t const name_at = name_start(path);
    std::string const folder = name_at == 0 ? std::string("./") : path.substr(0, name_at);
    std::string const earlier_prefix = "." + path.substr(name_at) + ".";
    std::unique_ptr<DIR, DirClose> dir(::opendir(folder.c_str()));
    if (!dir) return;
    std::time_t const now = std::time(nullptr);
    uid_t const user = ::geteuid();
    // Removing while listing is allowed; an entry removed meanwhile is simply not seen again.
    while (dirent const* entry = ::readdir(dir.get())) {
        std::string_view const name = entry->d_name;
        if (!is_temporary_name(name, temporary_prefix) && !is_temporary_name(name, earlier_prefix)) continue;
        std::string const candidate = folder + std::string(name);
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != user) continue;
        if (now < st.st_mtime || static_cast<std::uint64_t>(now - st.st_mtime) <= older_than_seconds)
            continue;
        (void)::unlink(candidate.c_str());
    }
}

FileHandle open_for_writing(std::string const& path, std::uint32_t mode, OsError& error) {
    // Non-blocking: opening a pipe for writing would otherwise wait for a
    // reader. No O_TRUNC: nothing is cut before the file is known to be a
    // regular one. No link followed: a file written in place is the one named.
    return open_retrying(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW,
                         static_cast<mode_t>(mode), error);
}

OsError set_mode(FileHandle const& file, std::uint32_t mode) {
    return ::fchmod(fd_of(file), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

std::string final_path(std::string const& path, OsError& error) {
    error = 0;
    if (holds_nul(path)) {
        error = EINVAL;
        return {};
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        error = errno;
        return {};
    }
    return resolved.get();
}

OsError free_space(std::string const& folder, std::uint64_t& bytes) {
    bytes = 0;
    if (holds_nul(folder)) return EINVAL;
    struct statvfs st {};
    int result;
    do {
        result = ::statvfs(folder.c_str(), &st);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return errno;
    bytes = static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
    return 0;
}

bool refuses_new_files(OsError error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

bool is_regular_file(FileHandle const& file, OsError& error) {
    struct stat st {};
    if (::fstat(fd_of(file), &st) != 0) {
        error = errno;
        return false;
    }
    error = 0;
    return S_ISREG(st.st_mode);
}

OsError truncate_to_zero(FileHandle const& file) {
    int result;
    do {
        result = ::ftruncate(fd_of(file), 0);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

IoOutcome write_all(FileHandle const& file, std::span<const std::uint8_t> bytes) {
    IoOutcome out;
    while (out.count < bytes.size()) {
        ssize_t const n = ::write(fd_of(file), bytes.data() + out.count, bytes.size() - out.count);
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

OsError sync_to_disk(FileHandle const& file) {
    int result;
    do {
        result = ::fsync(fd_of(file));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

OsError close_file(FileHandle& file) {
    if (!file.is_open()) return 0;
    int const fd = static_cast<int>(file.native());
    // Handing the descriptor over first: a close interrupted by a signal has
    // still released it on Linux, and it must not be closed twice.
    (void)FileHandle::release(file);
    if (::close(fd) == 0) return 0;
    return errno == EINTR ? 0 : errno;
}

OsError replace_file(std::string const& from, std::string const& to) {
    if (holds_nul(from) || holds_nul(to)) return EINVAL;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

OsError remove_file(std::string const& path) {
    if (holds_nul(path)) return EINVAL;
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

OsError sync_folder(std::string const& path) {
    OsError error = 0;
    FileHandle folder = open_retrying(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, error);
    if (!folder.is_open()) return error;
    error = sync_to_disk(folder);
    // Some file systems cannot flush a folder; the rename stands all the same.
    if (error == EINVAL || error == ENOTSUP || error == EROFS) error = 0;
    return error;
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
