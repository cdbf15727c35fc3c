// Text decoding, white-space trimming and the number grammar of the tables.

#include "dbf/text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/strings.h"
#include "dbf/text_detail.h"
#include "dbf/windows_1256.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quartalo::dbf {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

void append_utf8(std::string& out, char32_t cp) {
    char bytes[4];
    std::size_t n;
    if (cp < 0x80) {
        bytes[0] = static_cast<char>(cp);
        n = 1;
    } else if (cp < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.append(bytes, n);
}

unsigned char byte_at(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]);
}

// Most table text is plain ASCII, which every decoder here copies unchanged;
// finding the end of such a run eight bytes at a time keeps decoding cheap.
std::size_t ascii_run(std::string_view text, std::size_t from) {
    std::size_t i = from;
    std::size_t const n = text.size();
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & 0x8080808080808080ull) != 0) break;
        i += 8;
    }
    while (i < n && byte_at(text, i) < 0x80) ++i;
    return i;
}

// Follows the UTF-8 decoder of the WHATWG Encoding Standard: each maximal
// invalid subpart gives one U+FFFD.
void decode_utf8_into(std::string& out, std::string_view in) {
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t const run_end = ascii_run(in, i);
        out.append(in.data() + i, run_end - i);
        i = run_end;
        if (i == in.size()) break;
        base::Utf8Step const step = base::utf8_step(in, i);
        if (step.valid)
            out.append(in.data() + i, step.length);
        else
            append_utf8(out, replacement_character);
        i += step.length;
    }
}

enum class Endian { little, big };

// Follows the shared UTF-16 decoder of the WHATWG Encoding Standard: a lone
// surrogate gives U+FFFD, and whatever is left unfinished at the end (an odd
// byte, a lead surrogate, or both) gives exactly one U+FFFD.
void decode_utf16_into(std::string& out, std::string_view in, Endian endian) {
    std::size_t i = 0;
    std::size_t const n = in.size();
    int lead_surrogate = -1;
    while (i + 1 < n) {
        unsigned const first = byte_at(in, i);
        unsigned const second = byte_at(in, i + 1);
        i += 2;
        char32_t const unit = endian == Endian::little ? (second << 8 | first) : (first << 8 | second);
        if (lead_surrogate >= 0) {
            auto const lead = static_cast<char32_t>(lead_surrogate);
            lead_surrogate = -1;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            append_utf8(out, replacement_character);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            lead_surrogate = static_cast<int>(unit);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            append_utf8(out, replacement_character);
        } else {
            append_utf8(out, unit);
        }
    }
    if (lead_surrogate >= 0 || i < n) append_utf8(out, replacement_character);
}

void decode_windows_1256_into(std::string& out, std::string_view in) {
    std::size_t i = 0;
    std::size_t const n = in.size();
    while (i < n) {
        std::size_t run_end = ascii_run(in, i);
        out.append(in.data() + i, run_end - i);
        i = run_end;
        while (i < n && byte_at(in, i) >= 0x80) append_utf8(out, windows_1256_high[byte_at(in, i++) - 0x80u]);
    }
}

bool starts_with_bytes(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (text[i] != prefix[i]) return false;
    return true;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// When the digits name a number too large or too small for a double, the
// nearest double is an infinity or zero. Which one follows from the decimal
// exponent of the first significant digit.
double out_of_range_value(std::string_view mantissa, std::string_view exponent) {
    long long magnitude = 0;
    std::size_t point = mantissa.find('.');
    if (point == std::string_view::npos) point = mantissa.size();
    for (std::size_t i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] == '.' || mantissa[i] == '0') continue;
        magnitude = i < point ? static_cast<long long>(point - i - 1) : -static_cast<long long>(i - point);
        break;
    }
    long long power = 0;
    bool negative_power = false;
    std::size_t j = 0;
    if (j < exponent.size() && (exponent[j] == '+' || exponent[j] == '-'))
        negative_power = exponent[j++] == '-';
    for (; j < exponent.size(); ++j) {
        power = power * 10 + (exponent[j] - '0');
        if (power > 1'000'000'000) power = 1'000'000'000;  // far past any double's range
    }
    return magnitude + (negative_power ? -power : power) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

bool is_ascii(std::string_view bytes) {
    // Memos run to hundreds of bytes: their high bits are gathered 64 bytes
    // at a time and looked at once.
    std::size_t i = 0;
    std::size_t const n = bytes.size();
#if defined(__SSE2__)
    __m128i high = _mm_setzero_si128();
    for (; i + 64 <= n; i += 64) {
        __m128i parts[4];
        std::memcpy(parts, bytes.data() + i, sizeof parts);
        high = _mm_or_si128(high,
                            _mm_or_si128(_mm_or_si128(parts[0], parts[1]), _mm_or_si128(parts[2], parts[3])));
    }
    if (_mm_movemask_epi8(high) != 0) return false;
#endif
    std::uint64_t word_high = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        word_high |= word;
    }
    // Most fields are short: four to seven bytes left are looked at as two
    // overlapping halves of a word.
    if (n - i >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, bytes.data() + i, sizeof first);
        std::memcpy(&last, bytes.data() + n - 4, sizeof last);
        word_high |= first | last;
        i = n;
    }
    for (; i < n; ++i) word_high |= byte_at(bytes, i);
    return (word_high & 0x8080808080808080ull) == 0;
}

std::string decode_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    decode_utf8_into(out, bytes);
    return out;
}

std::string decode_text(std::string_view bytes) {
    std::string out;
    if (starts_with_bytes(bytes, "\xEF\xBB\xBF")) {
        out.reserve(bytes.size());
        decode_utf8_into(out, bytes.substr(3));
    } else if (starts_with_bytes(bytes, "\xFF\xFE")) {
        out.reserve(bytes.size() + bytes.size() / 2);
        decode_utf16_into(out, bytes.substr(2), Endian::little);
    } else if (starts_with_bytes(bytes, "\xFE\xFF")) {
        out.reserve(bytes.size() + bytes.size() / 2);
        decode_utf16_into(out, bytes.substr(2), Endian::big);
    } else {
        out.reserve(bytes.size());
        decode_windows_1256_into(out, bytes);
    }
    return out;
}

std::string decode_text(std::span<std::byte const> bytes) {
    return decode_text(std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
}

namespace {

bool is_ascii_white_space(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// The length of the white-space character beyond ASCII that starts the text,
// 0 if there is none. Each is two or three bytes long.
std::size_t wide_white_space(std::string_view text) {
    if (text.size() < 2) return 0;
    unsigned char const c = byte_at(text, 0);
    unsigned char const b1 = byte_at(text, 1);
    if (c == 0xC2) return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;  // U+0085, U+00A0
    if (text.size() < 3) return 0;
    unsigned char const b2 = byte_at(text, 2);
    bool const white = (c == 0xE1 && b1 == 0x9A && b2 == 0x80)  // U+1680
                       || (c == 0xE2 && b1 == 0x80 &&
                           ((b2 >= 0x80 && b2 <= 0x8A)                   // U+2000..U+200A
                            || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))  // U+2028, U+2029, U+202F
                       || (c == 0xE2 && b1 == 0x81 && b2 == 0x9F)        // U+205F
                       || (c == 0xE3 && b1 == 0x80 && b2 == 0x80);       // U+3000
    return white ? 3 : 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Runs of blanks, such as the columns that align the amounts of pay
    // lines, are passed eight at a time.
    while (end - begin >= 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + begin, sizeof word);
        if (word != 0x2020202020202020ull) break;
        begin += 8;
    }
    while (begin < end) {
        unsigned char const c = byte_at(text, begin);
        if (is_ascii_white_space(c)) {
            ++begin;
            continue;
        }
        std::size_t const n = c < 0x80 ? 0 : wide_white_space(text.substr(begin, end - begin));
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        unsigned char const c = byte_at(text, end - 1);
        if (is_ascii_white_space(c)) {
            --end;
            continue;
        }
        if (c < 0x80) break;
        // A lead byte is never a continuation byte, so matching the last two
        // or three bytes finds a whole character.
        std::size_t const left = end - begin;
        if (left >= 2 && wide_white_space(text.substr(end - 2, 2)) == 2)
            end -= 2;
        else if (left >= 3 && wide_white_space(text.substr(end - 3, 3)) == 3)
            end -= 3;
        else
            break;
    }
    return text.substr(begin, end - begin);
}

bool has_byte_order_mark(std::string_view bytes) {
    // Each mark starts with a byte of 0xEF or above, which text rarely does.
    if (bytes.empty() || byte_at(bytes, 0) < 0xEF) return false;
    return starts_with_bytes(bytes, "\xEF\xBB\xBF") || starts_with_bytes(bytes, "\xFF\xFE") ||
           starts_with_bytes(bytes, "\xFE\xFF");
}

std::string_view trim_windows_1256_white_space(std::string_view bytes) {
    // In windows-1256 the white-space characters are the ASCII ones and
    // U+00A0 at byte 0xA0; no other byte decodes to white space.
    auto const white = [](unsigned char c) { return is_ascii_white_space(c) || c == 0xA0; };
    std::size_t begin = 0;
    std::size_t end = bytes.size();
    while (begin < end && white(byte_at(bytes, begin))) ++begin;
    // Fields are mostly padded with blanks at the end: skip those by words.
    constexpr std::uint64_t blanks = 0x2020202020202020ull;
    while (end - begin >= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + end - 8, sizeof word);
        if (word != blanks) break;
        end -= 8;
    }
    while (end > begin && white(byte_at(bytes, end - 1))) --end;
    return bytes.substr(begin, end - begin);
}

namespace detail {

std::string decode_windows_1256(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    decode_windows_1256_into(out, bytes);
    return out;
}

}  // namespace detail

std::optional<double> parse_decimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (base::equal_ignoring_ascii_case(text, "inf") || base::equal_ignoring_ascii_case(text, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (base::equal_ignoring_ascii_case(text, "nan"))
        return negative ? -std::numeric_limits<double>::quiet_NaN()
                        : std::numeric_limits<double>::quiet_NaN();

    // The grammar is checked here in full; from_chars alone would also take
    // texts the tables never hold ("1e", hexadecimal floats, "nan(...)").
    std::size_t i = 0;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (is_digit(text[i]))
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0) return std::nullopt;
    std::size_t const mantissa_end = i;
    std::size_t exponent_start = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        exponent_start = ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t const first_digit = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        if (i == first_digit) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;

    double value = 0;
    auto const [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
        value = out_of_range_value(text.substr(0, mantissa_end), text.substr(exponent_start));
    else if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

std::string format_number(double value) {
    // Not-a-number and the infinities print as the words the number grammar
    // reads back; the sign of a not-a-number carries no meaning and is dropped.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400];  // the longest shortest-fixed double needs 327 characters
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

}  // namespace quartalo::dbf
