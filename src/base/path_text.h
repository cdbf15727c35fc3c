#pragma once

// Paths as the program's UTF-8 texts. POSIX systems name files by bytes,
// which pass unchanged; Windows names them in UTF-16, converted here.

#include <filesystem>
#include <string>
#include <string_view>

namespace quartalo::base {

/// A path as UTF-8 text; parts that are not valid Unicode become U+FFFD.
std::string path_text(std::filesystem::path const& path);

/// The path a UTF-8 text names, as open_for_reading takes it.
std::filesystem::path path_from_text(std::string_view text);

}  // namespace quartalo::base
