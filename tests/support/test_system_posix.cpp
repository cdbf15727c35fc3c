/*
 * Answers the tests' system questions with POSIX and Linux calls: entries that refuse to open, the
 * errno values to expect, child processes and resource limits. Changes that would outlast a test,
 * such as a new user id or a file size limit, belong in the body given to run_in_child, which
 * forks and brings the body's text back through a pipe. Several answers depend on whether the
 * process runs as root, since permission bits do not stop root.
 */
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "test_system.h"

namespace quartalo::test_support {
namespace {

// Inside single quotes the shell leaves all else alone, so only the quote itself needs care: it's
// becomes 'it'\''s'.
std::string shell_quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

bool make_fifo(std::string const& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

UnopenableEntry::UnopenableEntry(std::string const& path) : m_native(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies one byte less than the field holds, so the zeroed address keeps its final NUL.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    m_ready = m_native >= 0 && ::bind(static_cast<int>(m_native), reinterpret_cast<sockaddr const*>(&address),
                                      sizeof address) == 0;
}

// Closing the socket leaves its entry in the folder; removing that is up to the caller.
UnopenableEntry::~UnopenableEntry() {
    if (m_native >= 0) ::close(static_cast<int>(m_native));
}

// Even root cannot open a socket as a file.
base::OsError UnopenableEntry::open_error() {
    return ENXIO;
}

UnopenableFile::UnopenableFile(std::string const& path) {
    if (::geteuid() != 0) {
        // Mode 0200 lets the owner write but not read. It applies only when this call creates the
        // file, so `path` must not exist yet.
        int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0200);
        if (fd < 0) return;
        ::close(fd);
        m_ready = true;
        m_error = EACCES;
        return;
    }
    char const* const write_only = "/sys/bus/pci/rescan";
    // Root is stopped by this entry only if the kernel itself refuses the read, so that is tried
    // first. If the open succeeds, or fails for another reason, the object stays not ready.
    int const probe = ::open(write_only, O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
        return;
    }
    if (errno != EACCES) return;
    std::error_code error;
    // Opening `path` follows the link and meets the same refusal.
    std::filesystem::create_symlink(write_only, path, error);
    m_ready = !error;
    m_error = EACCES;
}

UnopenableFile::~UnopenableFile() = default;

bool make_socket_entry(std::string const& path) {
    // A bound socket leaves an entry that open() refuses, even after it is closed.
    int const fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bool const bound = ::bind(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

void release_free_memory() {
    ::malloc_trim(0);
}

base::OsError folder_read_error() {
    return EISDIR;
}

base::OsError missing_file_error() {
    return ENOENT;
}

base::OsError missing_folder_error() {
    return ENOENT;
}

std::optional<std::size_t> open_handle_count() {
    std::error_code error;
    std::filesystem::directory_iterator it("/proc/self/fd", error);
    if (error) return std::nullopt;
    std::size_t count = 0;
    // The iterator's own descriptor is counted too, so compare two counts instead of relying on
    // one.
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) ++count;
    return count;
}

base::OsError file_exists_error() {
    return EEXIST;
}

base::OsError access_denied_error() {
    return EACCES;
}

base::OsError folder_write_error() {
    return EISDIR;
}

base::OsError parent_is_a_file_error() {
    return ENOTDIR;
}

base::OsError invalid_path_error() {
    return EINVAL;
}

base::OsError file_too_large_error() {
    return EFBIG;
}

bool has_permission_bits() {
    return true;
}

std::uint32_t set_creation_mask(std::uint32_t mask) {
    return ::umask(static_cast<mode_t>(mask));
}

bool is_hidden(std::string const& path) {
    std::size_t const slash = path.find_last_of('/');
    // For "/tmp/.x" the comparison starts at index 5, just after the last slash. A path ending in
    // a slash compares an empty name and is not hidden.
    return path.compare(slash == std::string::npos ? 0 : slash + 1, 1, ".") == 0;
}

std::string null_device() {
    return "/dev/null";
}

bool can_run_in_child() {
    return true;
}

std::optional<std::string> run_in_child(std::function<std::string()> const& body) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return std::nullopt;
    pid_t const child = ::fork();
    if (child < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipe_fds[0]);
        std::string const text = body();
        // The child leaves through _exit so that the test runner's exit handlers and buffered
        // output do not run twice; a short write turns into a failing exit code.
        ssize_t const n = ::write(pipe_fds[1], text.data(), text.size());
        ::_exit(n == static_cast<ssize_t>(text.size()) ? 0 : 4);
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    // Read to the end before waiting: a child with more text than the pipe holds would otherwise
    // block for ever. The end is only seen because the parent has closed its own writing side.
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

bool read_only_files_refuse_writes() {
    return ::geteuid() != 0;
}

bool can_act_as_unprivileged_user() {
    return ::geteuid() == 0;
}

// The group is changed first, because after setuid the process no longer has the right to do it.
// Exit code 3 makes run_in_child return nothing.
void act_as_unprivileged_user() {
    // 65534 is "nobody" on Debian; any unprivileged id would do.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
}

bool writes_through_permissions() {
    return ::geteuid() == 0;
}

bool limit_file_size(std::uint64_t bytes) {
    // The signal would end the process; ignored, the write fails with EFBIG.
    ::signal(SIGXFSZ, SIG_IGN);
    // The hard limit is lowered with the soft one, so an unprivileged process cannot raise it
    // again.
    rlimit const limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

int run_program(std::vector<std::string> const& arguments, std::string const& out_file,
                std::string const& err_file) {
    std::string command;
    for (std::string const& argument : arguments) command += shell_quoted(argument) + " ";
    command += ">" + shell_quoted(out_file) + " 2>" + shell_quoted(err_file);
    int const status = std::system(command.c_str());
    // system() returns a wait status, not the exit code: a program ending with 3 gives 768 here.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quartalo::test_support
