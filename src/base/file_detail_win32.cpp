/*
 * Decides how paths, links and failed moves are treated on Windows, and builds the access list for
 * newly created files. The path and link checks depend only on their arguments and, for long
 * paths, on the system's path resolution. The injected failures are process-wide atomics: a test
 * sets them, and each move attempt in replace_file takes one before touching the disk.
 */
#include "base/file_detail_win32.h"

#include <winioctl.h>

#include <atomic>
#include <memory>
#include <vector>

namespace quartalo::base::win32 {
namespace {

std::atomic<int> injected_failures{0};
std::atomic<DWORD> injected_error{0};

}  // namespace

bool is_true_link(DWORD reparse_tag) {
    return reparse_tag == IO_REPARSE_TAG_SYMLINK || reparse_tag == IO_REPARSE_TAG_MOUNT_POINT;
}

// replace_file stops at the first error outside this set. A lasting access denial is therefore
// reported only after all five tries, with waits of 50, 100, 200 and 400 ms between them.
bool is_passing_failure(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED || error == ERROR_USER_MAPPED_FILE;
}

// MAX_PATH is 260, so a path of 247 characters comes back unchanged and one of 248 is the first to
// be converted.
std::wstring long_path_form(std::wstring const& path) {
    // Below the limit every function takes the path as it is, and keeps
    // reading "/" and "." the way the user wrote them.
    if (path.size() < MAX_PATH - 12 || path.starts_with(L"\\\\?\\")) return path;
    bool const drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    bool const unc =
        path.size() >= 3 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/');
    if (!drive && !unc) return path;
    // The prefix turns off the system's own tidying: it is done here first.
    DWORD const size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    DWORD const length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    // \\server\share\a loses its two leading backslashes and becomes \\?\UNC\server\share\a.
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool names_another_file(std::wstring_view path) {
    std::size_t const separator = path.find_last_of(L"\\/");
    std::wstring_view const name = separator == std::wstring_view::npos ? path : path.substr(separator + 1);
    if (name.empty()) return false;
    // "C:" alone is a drive, but "C:a.txt" still counts as naming another file.
    bool const drive_only = separator == std::wstring_view::npos && name.size() == 2 && name[1] == L':';
    if (!drive_only && name.find(L':') != std::wstring_view::npos) return true;
    return name != L"." && name != L".." && (name.back() == L'.' || name.back() == L' ');
}

// Any early return leaves m_ready false, so attributes() gives nullptr.
OwnerOnly::OwnerOnly() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD needed = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
    std::vector<unsigned char> user(needed ? needed : 1);
    bool const read = ::GetTokenInformation(token, TokenUser, user.data(), needed, &needed);
    ::CloseHandle(token);
    if (!read) return;
    PSID const sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    DWORD const acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid);
    m_acl = ::LocalAlloc(LPTR, acl_size);
    if (!m_acl) return;
    auto* acl = static_cast<ACL*>(m_acl);
    // The descriptor keeps a pointer to the list, not a copy, so m_acl must live as long as the
    // object.
    if (!::InitializeAcl(acl, acl_size, ACL_REVISION) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) ||
        !::InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE) ||
        !::SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return;
    m_attributes = {sizeof m_attributes, &m_descriptor, FALSE};
    m_ready = true;
}

OwnerOnly::~OwnerOnly() {
    if (m_acl) ::LocalFree(m_acl);
}

void inject_move_failures(int count, DWORD error) {
    // The error is stored before the count, so a thread that sees the new count also sees its
    // error.
    injected_error = error;
    injected_failures = count;
}

bool take_injected_move_failure(OsError& error) {
    int left = injected_failures.load();
    while (left > 0) {
        // A failed exchange reloads the count into left, so the loop checks it again and never
        // takes it below zero.
        if (injected_failures.compare_exchange_weak(left, left - 1)) {
            error = static_cast<OsError>(injected_error.load());
            return true;
        }
    }
    return false;
}

}  // namespace quartalo::base::win32
