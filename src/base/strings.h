#pragma once

// Small text tools the whole back end shares: ASCII letter case, UTF-8
// sequences and JSON string literals.

#include <cstddef>
#include <string>
#include <string_view>

namespace quartalo::base {

/// The letter in lower case when it is an ASCII capital; every other byte unchanged.
constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Whether two texts have the same bytes once ASCII letters are compared without regard to case.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

/// What starts at one position of a UTF-8 text: a well-formed sequence, or
/// the bytes that one U+FFFD stands for under the WHATWG decoder (the
/// maximal subpart of a sequence, at least one byte).
struct Utf8Step {
    std::size_t length;
    bool valid;
};

/// The sequence starting at `text[at]` (`at` below the size).
Utf8Step utf8_step(std::string_view text, std::size_t at);

/// Length of the well-formed UTF-8 sequence at `text[at]`, or 0 when none starts there.
inline std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    Utf8Step const step = utf8_step(text, at);
    return step.valid ? step.length : 0;
}

/// Whether the text is well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool is_valid_utf8(std::string_view text);

/// The number of characters of a well-formed UTF-8 text.
std::size_t utf8_length(std::string_view text);

/// Cuts a well-formed UTF-8 text to its first `characters` characters;
/// true when something was cut.
bool cut_to_characters(std::string& text, std::size_t characters);

/// Appends `text` as a JSON string literal: quotation mark and reverse
/// solidus escaped, \b \t \n \f \r for those controls, \u00xx for the
/// others below U+0020, everything else as UTF-8. An invalid sequence
/// becomes U+FFFD, so the literal always parses.
void append_json_string(std::string& out, std::string_view text);

/// The length append_json_string would add for `text`.
std::size_t json_string_size(std::string_view text);

}  // namespace quartalo::base
