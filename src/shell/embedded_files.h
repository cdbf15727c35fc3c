#pragma once

// The page's files as the program stores them, and how each is served.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quartalo::shell {

/// One file of the page, stored Brotli-compressed inside the executable.
struct EmbeddedFile {
    std::string_view path;  ///< From the page root, e.g. "/index.html".
    /// The Brotli stream; on Windows, whose program carries no Brotli decoder, the bytes as they are.
    std::span<const std::uint8_t> compressed;
    std::size_t size;  ///< Length once decompressed.
};

/// The embedded file at `path` (from the page root, leading slash optional), or nullptr.
EmbeddedFile const* find_file(std::span<const EmbeddedFile> files, std::string_view path);

/// The content type under which a page file is served, chosen by its extension.
std::string_view content_type_for(std::string_view path);

}  // namespace quartalo::shell
