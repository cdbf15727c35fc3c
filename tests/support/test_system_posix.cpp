#include <fcntl.h>
#include <malloc.h>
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

bool make_fifo(std::string const& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

UnopenableEntry::UnopenableEntry(std::string const& path) : m_native(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    m_ready = m_native >= 0 &&
              ::bind(static_cast<int>(m_native), reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0;
}

UnopenableEntry::~UnopenableEntry() {
    if (m_native >= 0) ::close(static_cast<int>(m_native));
}

// Even root cannot open a socket as a file.
base::OsError UnopenableEntry::open_error() { return ENXIO; }

UnopenableFile::UnopenableFile(std::string const& path) {
    if (::geteuid() != 0) {
        int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0200);
        if (fd < 0) return;
        ::close(fd);
        m_ready = true;
        m_error = EACCES;
        return;
    }
    char const* const write_only = "/sys/bus/pci/rescan";
    int const probe = ::open(write_only, O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
        return;
    }
    if (errno != EACCES) return;
    std::error_code error;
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

void release_free_memory() { ::malloc_trim(0); }

base::OsError folder_read_error() { return EISDIR; }

base::OsError missing_file_error() { return ENOENT; }

base::OsError missing_folder_error() { return ENOENT; }

std::optional<std::size_t> open_handle_count() {
    std::error_code error;
    std::filesystem::directory_iterator it("/proc/self/fd", error);
    if (error) return std::nullopt;
    std::size_t count = 0;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) ++count;
    return count;
}

int run_program(std::vector<std::string> const& arguments, std::string const& out_file,
                std::string const& err_file) {
    std::string command;
    for (std::string const& argument : arguments) command += shell_quoted(argument) + " ";
    command += ">" + shell_quoted(out_file) + " 2>" + shell_quoted(err_file);
    int const status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quartalo::test_support
