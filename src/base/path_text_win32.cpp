#include "base/path_text.h"
#include "base/win32_text.h"

namespace quartalo::base {

std::string path_text(std::filesystem::path const& path) {
    return win32::utf8_of(path.native());
}

std::filesystem::path path_from_text(std::string_view text) {
    // Bytes that are not UTF-8 name no file; they become U+FFFD, like the
    // names the system lists.
    std::wstring wide;
    if (text.empty()) return wide;
    int const size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return wide;
    wide.resize(static_cast<std::size_t>(size));
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

}  // namespace quartalo::base
