/*
 * Supplies the Windows side of the test helpers: files that refuse to open, the system error codes
 * to expect, a handle count, and running a program with its output captured. Helpers with no
 * support here return false, 0 or an empty optional, or do nothing, so callers should check the
 * answer before relying on an effect. The unopenable fixtures work by holding a handle for their
 * whole lifetime. run_program combines argument quoting with inheritable output files and blocks
 * until the child ends.
 */
#include <windows.h>

#include <optional>
#include <system_error>

#include "base/path_text.h"
#include "test_system.h"

namespace quartalo::test_support {
namespace {

std::wstring wide(std::string const& text) {
    return base::path_from_text(text).native();
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted_argument(std::wstring const& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote, so a run is held back until the next
        // character settles the case. Before a quote, n become 2n + 1: one backslash and a quote
        // turn into three backslashes and the quote. Before anything else the run is copied
        // unchanged.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // A trailing run stands before the closing quote, so it is doubled: one backslash at the end
    // becomes two. Undoubled, it would escape that quote and the argument would run on.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// The caller closes the handle, and failure is INVALID_HANDLE_VALUE, not null. An existing file is
// emptied.
HANDLE inheritable_output(std::string const& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool make_fifo(std::string const&) {
    return false;
}

// Share mode 0 makes other opens of the file fail while this handle lives, so the object must
// outlast the attempt under test. An existing file is emptied, and it stays on disk after the
// destructor.
UnopenableEntry::UnopenableEntry(std::string const& path)
    : m_native(reinterpret_cast<std::intptr_t>(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                                             0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                             nullptr))) {
    m_ready = reinterpret_cast<HANDLE>(m_native) != INVALID_HANDLE_VALUE;
}

UnopenableEntry::~UnopenableEntry() {
    if (m_ready) ::CloseHandle(reinterpret_cast<HANDLE>(m_native));
}

base::OsError UnopenableEntry::open_error() {
    return ERROR_SHARING_VIOLATION;
}

UnopenableFile::UnopenableFile(std::string const& path)
    : m_native(reinterpret_cast<std::intptr_t>(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                                             0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                             nullptr))) {
    m_ready = reinterpret_cast<HANDLE>(m_native) != INVALID_HANDLE_VALUE;
    // This is the error a later open should meet, not the result of the CreateFileW call above.
    m_error = ERROR_SHARING_VIOLATION;
}

UnopenableFile::~UnopenableFile() {
    if (m_ready) ::CloseHandle(reinterpret_cast<HANDLE>(m_native));
}

bool make_socket_entry(std::string const&) {
    return false;
}

void release_free_memory() {}

base::OsError folder_read_error() {
    return ERROR_INVALID_FUNCTION;
}

base::OsError missing_file_error() {
    return ERROR_FILE_NOT_FOUND;
}

base::OsError missing_folder_error() {
    return ERROR_PATH_NOT_FOUND;
}

std::optional<std::size_t> open_handle_count() {
    DWORD count = 0;
    // Every process holds some handles; a count of 0 means the call is a
    // stub (as in Wine) that tells nothing.
    if (!::GetProcessHandleCount(::GetCurrentProcess(), &count) || count == 0) return std::nullopt;
    return count;
}

// Windows refuses to open a folder as a file at all.
base::OsError file_exists_error() {
    return ERROR_FILE_EXISTS;
}

base::OsError access_denied_error() {
    return ERROR_ACCESS_DENIED;
}

base::OsError folder_write_error() {
    return ERROR_ACCESS_DENIED;
}

base::OsError parent_is_a_file_error() {
    return ERROR_PATH_NOT_FOUND;
}

base::OsError invalid_path_error() {
    return ERROR_INVALID_NAME;
}

base::OsError file_too_large_error() {
    return ERROR_DISK_FULL;
}

bool has_permission_bits() {
    return false;
}

std::uint32_t set_creation_mask(std::uint32_t) {
    return 0;
}

bool is_hidden(std::string const& path) {
    DWORD const attributes = ::GetFileAttributesW(wide(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the hidden bit included, so without the first test
    // a missing path would count as hidden.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

std::string null_device() {
    return "NUL";
}

bool can_run_in_child() {
    return false;
}

std::optional<std::string> run_in_child(std::function<std::string()> const&) {
    return std::nullopt;
}

bool read_only_files_refuse_writes() {
    // Asked of the system itself: Wine keeps the attribute in the POSIX
    // permission bits, which do not stop root.
    std::filesystem::path const probe = make_scratch_folder("quartalo-read-only");
    std::wstring const file = (probe / L"probe").native();
    bool refused = false;
    // Creating a file with the read-only attribute still yields a writable handle; the attribute
    // is only put to the test by the second open.
    HANDLE made =
        ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    if (made != INVALID_HANDLE_VALUE) {
        ::CloseHandle(made);
        HANDLE const again = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
        // The error is read at once, before another call can replace it. A failure for any other
        // reason does not count as a refusal.
        refused = again == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED;
        if (again != INVALID_HANDLE_VALUE) ::CloseHandle(again);
        ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::error_code ignored;
    std::filesystem::remove_all(probe, ignored);
    return refused;
}

bool can_act_as_unprivileged_user() {
    return false;
}

void act_as_unprivileged_user() {}

bool writes_through_permissions() {
    return false;
}

bool limit_file_size(std::uint64_t) {
    return false;
}

// Returns the child's exit code, or -1 if it could not be started or asked. The two output paths
// must differ: each file is opened without write sharing, so a second open of the same one fails.
int run_program(std::vector<std::string> const& arguments, std::string const& out_file,
                std::string const& err_file) {
    std::wstring command;
    for (std::string const& argument : arguments) command += quoted_argument(wide(argument)) + L" ";
    HANDLE const out = inheritable_output(out_file);
    HANDLE const err = inheritable_output(err_file);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessW may modify the command line, hence the writable buffer. With no application
    // name given, the program is taken from the first argument.
    bool const started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                         ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &process);
    // The child holds its own inherited copies by now. Closing here, before the early return, also
    // covers the case where only one file opened.
    if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) ::CloseHandle(err);
    if (!started) return -1;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    bool const exited = ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return exited ? static_cast<int>(code) : -1;
}

}  // namespace quartalo::test_support
