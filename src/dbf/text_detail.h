#pragma once

// Pieces of the text decoding that the record decoder uses directly.

#include <string>
#include <string_view>

namespace quartalo::dbf::detail {

/// Whether the bytes start with a UTF-8 or UTF-16 byte-order mark.
bool has_byte_order_mark(std::string_view bytes);

/// Removes the bytes that windows-1256 decodes to white space, at both ends.
std::string_view trim_windows_1256_white_space(std::string_view bytes);

/// Bytes through the windows-1256 table, with no byte-order-mark sniffing.
std::string decode_windows_1256(std::string_view bytes);

}  // namespace quartalo::dbf::detail
