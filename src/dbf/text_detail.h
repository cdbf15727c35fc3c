#pragma once

// The part of the text decoding that the record decoder calls directly.

#include <string>
#include <string_view>

namespace quartalo::dbf::detail {

/// Bytes through the windows-1256 table, with no byte-order-mark sniffing.
std::string decode_windows_1256(std::string_view bytes);

}  // namespace quartalo::dbf::detail
