#pragma once

// The text of the tables: decoding, white space and the number grammar.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quartalo::dbf {

/// Table text to UTF-8: a UTF-8 or UTF-16 byte-order mark selects that
/// encoding, otherwise windows-1256. Never fails.
std::string decode_text(std::span<std::byte const> bytes);
std::string decode_text(std::string_view bytes);

/// Bytes as UTF-8 with each invalid sequence replaced by U+FFFD.
std::string decode_utf8(std::string_view bytes);

/// Whether every byte is below 0x80: such text reads the same in UTF-8 and
/// windows-1256, and needs no decoding.
bool is_ascii(std::string_view bytes);

/// Removes Unicode White_Space at both ends of a UTF-8 text: the one trim of
/// every text the tables hold.
std::string_view trim_white_space(std::string_view text);

/// The decimal grammar of numeric fields; nullopt when the text does not read.
std::optional<double> parse_decimal(std::string_view text);

/// The shortest text that reads back to the same number, with no exponent.
std::string format_number(double value);

/// Whether the bytes start with a UTF-8 or UTF-16 byte-order mark, which
/// makes decode_text read them as that encoding instead of windows-1256.
bool has_byte_order_mark(std::string_view bytes);

/// Removes, at both ends, the bytes that windows-1256 decodes to white
/// space: the ASCII ones and 0xA0. For text without a byte-order mark this
/// trims the same characters as trim_white_space does after decoding.
std::string_view trim_windows_1256_white_space(std::string_view bytes);

}  // namespace quartalo::dbf
