/*
 * Checks, measures, cuts and JSON-escapes UTF-8 text. utf8_step decides how many bytes to move on
 * and whether they form a character; the validity check, the JSON writer and its size count all
 * advance by it, so they agree on where a bad sequence ends. Counting and cutting only look for
 * bytes that are not continuations, and so rely on well-formed input.
 */
#include "base/strings.h"

#include <cstdint>
#include <cstring>

namespace quartalo::base {
namespace {

unsigned char byte_at(std::string_view text, std::size_t i) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // comparisons.
    return static_cast<unsigned char>(text[i]);
}

// Most text is plain ASCII; the end of such a run is found eight bytes at a time.
std::size_t ascii_run_end(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i + 8 <= text.size()) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, since the address may not be aligned for
        // eight bytes.
        std::memcpy(&word, text.data() + i, sizeof word);
        // The mask holds the top bit of each byte, so byte order does not matter. On a hit, the
        // loop below finds the exact byte.
        if ((word & 0x8080808080808080ull) != 0) break;
        i += 8;
    }
    while (i < text.size() && byte_at(text, i) < 0x80) ++i;
    return i;
}

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// What a JSON literal writes for a byte below 0x80 that needs an escape; empty when it needs none.
std::string_view short_escape(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\f':
            return "\\f";
        case '\r':
            return "\\r";
        default:
            // Controls without a short form, such as 0x01, also end here; needs_escape tells them
            // from plain characters.
            return {};
    }
}

bool needs_escape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

}  // namespace

Utf8Step utf8_step(std::string_view text, std::size_t at) {
    unsigned char const lead = byte_at(text, at);
    if (lead < 0x80) return {1, true};
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    std::size_t needed;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        // The narrowed bounds rule out overlong forms (after E0 and F0), surrogates (after ED) and
        // values past U+10FFFF (after F4).
        if (lead == 0xE0) lower = 0xA0;
        if (lead == 0xED) upper = 0x9F;
        needed = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0) lower = 0x90;
        if (lead == 0xF4) upper = 0x8F;
        needed = 3;
    } else {
        // A stray continuation byte, C0, C1 or anything from F5 up can start no sequence.
        return {1, false};
    }
    // A byte that cannot continue the sequence ends it; that byte is not
    // part of the replaced subpart and is looked at afresh.
    std::size_t i = at + 1;
    for (std::size_t seen = 0; seen < needed; ++seen, ++i) {
        // For E2 82 41 the check fails at 41 and returns length 2; for E0 80 it returns 1.
        if (i == text.size() || byte_at(text, i) < lower || byte_at(text, i) > upper) return {i - at, false};
        // The narrowed bounds hold for the second byte only.
        lower = 0x80;
        upper = 0xBF;
    }
    return {i - at, true};
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = ascii_run_end(text, 0); i < text.size(); i = ascii_run_end(text, i)) {
        Utf8Step const step = utf8_step(text, i);
        if (!step.valid) return false;
        i += step.length;
    }
    return true;
}

std::size_t utf8_length(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

bool cut_to_characters(std::string& text, std::size_t characters) {
    // A character takes at least one byte, so this text cannot be too long.
    if (text.size() <= characters) return false;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((byte_at(text, i) & 0xC0) == 0x80) continue;
        // This byte starts the first character too many. Cutting "é€" to 1 stops at index 2 and
        // keeps the two bytes of "é".
        if (seen++ == characters) {
            text.resize(i);
            return true;
        }
    }
    return false;
}

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy the run that needs nothing done in one go.
        std::size_t plain = i;
        while (plain < text.size()) {
            unsigned char const c = byte_at(text, plain);
            if (c >= 0x80 || needs_escape(c)) break;
            ++plain;
        }
        out.append(text.data() + i, plain - i);
        i = plain;
        if (i == text.size()) break;
        unsigned char const c = byte_at(text, i);
        // The run above stopped here, so an ASCII byte at this point does need an escape.
        if (c < 0x80) {
            std::string_view const escape = short_escape(c);
            if (!escape.empty()) {
                out += escape;
            } else {
                static constexpr char hex[] = "0123456789abcdef";
                char const code[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                out.append(code, sizeof code);
            }
            ++i;
            continue;
        }
        Utf8Step const step = utf8_step(text, i);
        if (step.valid)
            out.append(text.data() + i, step.length);
        else
            out += replacement_character;
        i += step.length;
    }
    out += '"';
}

std::size_t json_string_size(std::string_view text) {
    std::size_t size = 2;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char const c = byte_at(text, i);
        if (c < 0x80) {
            size += !needs_escape(c) ? 1 : short_escape(c).empty() ? 6 : 2;
            ++i;
            continue;
        }
        Utf8Step const step = utf8_step(text, i);
        size += step.valid ? step.length : replacement_character.size();
        i += step.length;
    }
    return size;
}

}  // namespace quartalo::base
