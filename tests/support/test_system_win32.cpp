#include <windows.h>

#include <optional>

#include "base/path_text.h"
#include "test_system.h"

namespace quartalo::test_support {
namespace {

std::wstring wide(std::string const& text) { return base::path_from_text(text).native(); }

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted_argument(std::wstring const& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

HANDLE inheritable_output(std::string const& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool make_fifo(std::string const&) { return false; }

UnopenableEntry::UnopenableEntry(std::string const& path)
    : m_native(reinterpret_cast<std::intptr_t>(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                             nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                             nullptr))) {
    m_ready = reinterpret_cast<HANDLE>(m_native) != INVALID_HANDLE_VALUE;
}

UnopenableEntry::~UnopenableEntry() {
    if (m_ready) ::CloseHandle(reinterpret_cast<HANDLE>(m_native));
}

base::OsError UnopenableEntry::open_error() { return ERROR_SHARING_VIOLATION; }

UnopenableFile::UnopenableFile(std::string const& path)
    : m_native(reinterpret_cast<std::intptr_t>(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                             nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                             nullptr))) {
    m_ready = reinterpret_cast<HANDLE>(m_native) != INVALID_HANDLE_VALUE;
    m_error = ERROR_SHARING_VIOLATION;
}

UnopenableFile::~UnopenableFile() {
    if (m_ready) ::CloseHandle(reinterpret_cast<HANDLE>(m_native));
}

bool make_socket_entry(std::string const&) { return false; }

void release_free_memory() {}

base::OsError folder_read_error() { return ERROR_INVALID_FUNCTION; }

base::OsError missing_file_error() { return ERROR_FILE_NOT_FOUND; }

base::OsError missing_folder_error() { return ERROR_PATH_NOT_FOUND; }

std::optional<std::size_t> open_handle_count() {
    DWORD count = 0;
    // Every process holds some handles; a count of 0 means the call is a
    // stub (as in Wine) that tells nothing.
    if (!::GetProcessHandleCount(::GetCurrentProcess(), &count) || count == 0) return std::nullopt;
    return count;
}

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
    bool const started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                         ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                          &startup, &process);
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
