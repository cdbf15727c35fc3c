#pragma once

// UTF-8 to UTF-16 and back, for the Windows sources of the seam: the program
// keeps every text in UTF-8, the system's wide functions take UTF-16.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace quartalo::base::win32 {

/// The UTF-16 form of a UTF-8 path; nothing when the bytes are not UTF-8,
/// since no file could then be the one meant.
inline std::optional<std::wstring> wide_path(std::string_view utf8) {
    std::wstring out;
    if (utf8.empty()) return out;
    int const size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(size));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                          out.data(), size);
    return out;
}

/// The UTF-8 form of a UTF-16 text; an unpaired surrogate becomes U+FFFD.
inline std::string utf8_of(std::wstring_view wide) {
    std::string out;
    if (wide.empty()) return out;
    int const size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (size <= 0) return out;
    out.resize(static_cast<std::size_t>(size));
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr,
                          nullptr);
    return out;
}

}  // namespace quartalo::base::win32
