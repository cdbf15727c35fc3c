/*
 * Converts between paths and texts by copying the bytes, without checking their encoding.
 */
#include "base/path_text.h"

namespace quartalo::base {

std::string path_text(std::filesystem::path const& path) {
    return path.native();
}

std::filesystem::path path_from_text(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

}  // namespace quartalo::base
