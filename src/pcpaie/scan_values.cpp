// The value rules of the scan: numbers, dates, periods, pay lines.

#include "pcpaie/scan_values.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "dbf/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quartalo::pcpaie {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return is_digit(c); });
}

// A pay line amount, in `value` when it reads. Plain amounts (a sign, at
// most 15 digits, one point) are an integer below 2^53 over an exact power
// of ten, and one IEEE division rounds that to the nearest double, as the
// full reader would; every other form goes to the full decimal grammar. The
// answer is a flag and an out value rather than an optional: returned from a
// call, an optional double goes through memory in two parts and is read
// back whole, which stalls every amount.
bool read_amount(std::string_view text, double& value) {
    static constexpr double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    char const* at = text.data();
    char const* const end = at + text.size();
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    // Digits and one point in a single pass. Too many digits only wrap the
    // mantissa around: such an amount goes to the full reader below.
    std::uint64_t mantissa = 0;
    std::size_t digits = 0;
    char const* point = nullptr;
    for (; at < end; ++at) {
        auto const digit = static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0';
        if (digit <= 9) {
            mantissa = mantissa * 10 + digit;
            ++digits;
        } else if (*at == '.' && point == nullptr) {
            point = at;
        } else {
            break;
        }
    }
    std::size_t const fraction_digits = point == nullptr ? 0 : static_cast<std::size_t>(at - point - 1);
    if (at != end || digits == 0 || digits > 15) {
        std::optional<double> const read = dbf::parse_decimal(text);
        if (!read) return false;
        value = *read;
        return true;
    }
    double const magnitude = static_cast<double>(mantissa) / powers_of_ten[fraction_digits];
    value = negative ? -magnitude : magnitude;
    return true;
}

bool is_ascii_white_space(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Bit i is set when byte i of the 64 at `at` is a line feed; of a shorter
// tail, only its own bytes are looked at. Pay lines are a few dozen bytes
// long: finding their ends for a whole stretch of the memo at once costs
// less than a search per line.
std::uint64_t line_feeds_in(char const* at, std::size_t available) {
    char tail[64];
    if (available < 64) {
        std::memset(tail, 0, sizeof tail);
        std::memcpy(tail, at, available);
        at = tail;
    }
#if defined(__SSE2__)
    __m128i const feed = _mm_set1_epi8('\n');
    auto const feeds_in_sixteen = [&](std::size_t part) -> std::uint64_t {
        __m128i bytes;
        std::memcpy(&bytes, at + 16 * part, sizeof bytes);
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)));
    };
    // Written out, not looped: the compiler keeps a loop of four as a loop.
    return feeds_in_sixteen(0) | feeds_in_sixteen(1) << 16 | feeds_in_sixteen(2) << 32 |
           feeds_in_sixteen(3) << 48;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        if (at[i] == '\n') mask |= std::uint64_t{1} << i;
    return mask;
#endif
}

// What the bytes of a memo are: UTF-8 text, or the windows-1256 bytes the
// memo file stores, read as they are. The item lines read the same either
// way but for white space beyond ASCII, which in windows-1256 is the one
// byte 0xA0 (U+00A0): every other character of either encoding is
// a byte or bytes of 0x80 and above, which no rule of an item line
// takes for a sign, a digit, a point or a line feed.
enum class MemoBytes { utf8, windows_1256 };

template <MemoBytes encoding>
std::string_view trim_memo_text(std::string_view text) {
    if constexpr (encoding == MemoBytes::utf8)
        return dbf::trim_white_space(text);
    else
        return dbf::trim_windows_1256_white_space(text);
}

// The amount of a pay item line, from the text after its code. Amounts are
// nearly always set off by ASCII blanks alone, which are passed here; where a
// character beyond ASCII stands at either end, the full trim decides.
template <MemoBytes encoding>
bool line_amount(char const* begin, char const* end, double& value) {
    // Blanks are counted a word at a time, the first byte that is no blank
    // found by the lowest bit set.
    constexpr std::uint64_t blanks = 0x2020202020202020ull;
    while (end - begin >= 8) {
        std::uint64_t word;
        std::memcpy(&word, begin, sizeof word);
        word ^= blanks;
        if (word != 0) {
            begin += std::countr_zero(word) / 8;
            break;
        }
        begin += 8;
    }
    while (begin < end && is_ascii_white_space(static_cast<unsigned char>(*begin))) ++begin;
    while (end > begin && is_ascii_white_space(static_cast<unsigned char>(end[-1]))) --end;
    if (begin < end &&
        (static_cast<unsigned char>(*begin) >= 0x80 || static_cast<unsigned char>(end[-1]) >= 0x80))
        return read_amount(
            trim_memo_text<encoding>(std::string_view(begin, static_cast<std::size_t>(end - begin))), value);
    return read_amount(std::string_view(begin, static_cast<std::size_t>(end - begin)), value);
}

template <MemoBytes encoding>
double item_lines_amount(std::string_view memo, ContributoryCodes const& codes) {
    double sum = 0;
    double amount_500 = 0;
    bool has_500 = false;
    char const* const text = memo.data();
    std::size_t const size = memo.size();
    std::size_t line_start = 0;
    // Line ends are found for 64 bytes at a time, and the lines taken in
    // order as their ends come.
    for (std::size_t block = 0; line_start < size; block += 64) {
        std::size_t const available = block < size ? std::min<std::size_t>(64, size - block) : 0;
        std::uint64_t feeds = available > 0 ? line_feeds_in(text + block, available) : 0;
        // The end of the text closes its last line as a line feed would.
        if (available < 64) feeds |= std::uint64_t{1} << available;
        while (feeds != 0) {
            std::size_t const line_end = block + static_cast<std::size_t>(std::countr_zero(feeds));
            feeds &= feeds - 1;
            char const* begin = text + line_start;
            char const* end = text + line_end;
            line_start = line_end + 1;
            // Most lines start with their code and need no trimming in front;
            // one that starts with any other character but white space is no
            // item line.
            if (begin == end) continue;
            auto const first = static_cast<unsigned char>(*begin);
            if (first != 'R') {
                if (first < 0x80 && !is_ascii_white_space(first)) continue;
                std::string_view const line =
                    trim_memo_text<encoding>(std::string_view(begin, static_cast<std::size_t>(end - begin)));
                begin = line.data();
                end = line.data() + line.size();
            }
            if (end - begin < 4 || begin[0] != 'R' || !is_digit(begin[1]) || !is_digit(begin[2]) ||
                !is_digit(begin[3]))
                continue;
            int const code = (begin[1] - '0') * 100 + (begin[2] - '0') * 10 + (begin[3] - '0');
            bool const is_500 = code == 500;
            // Most codes do not count: their amounts are not read.
            if (!is_500 && !codes.contains(code)) continue;
            // The carriage return of a CRLF break is white space and goes with the trim.
            double amount = 0;
            if (!line_amount<encoding>(begin + 4, end, amount)) continue;
            if (is_500) {
                amount_500 = amount;
                has_500 = true;
            } else {
                sum += amount;
            }
        }
    }
    return has_500 ? amount_500 : sum;
}

}  // namespace

void ContributoryCodes::add_position(std::uint64_t position) {
    if (position < 1000) {
        m_three_digit.set(static_cast<std::size_t>(position));
    } else {
        m_longer.insert(std::to_string(position));
    }
}

bool ContributoryCodes::contains(std::string_view code) const {
    if (code.size() == 3 && all_digits(code)) {
        int const value = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
        return m_three_digit.test(static_cast<std::size_t>(value));
    }
    return m_longer.find(std::string(code)) != m_longer.end();
}

bool ContributoryCodes::contains(int three_digit_code) const {
    return three_digit_code >= 0 && three_digit_code < 1000 &&
           m_three_digit.test(static_cast<std::size_t>(three_digit_code));
}

std::vector<std::string> ContributoryCodes::texts() const {
    std::vector<std::string> out;
    for (std::size_t n = 0; n < m_three_digit.size(); ++n) {
        if (!m_three_digit.test(n)) continue;
        std::string code = std::to_string(n);
        out.push_back(std::string(3 - code.size(), '0') + code);
    }
    out.insert(out.end(), m_longer.begin(), m_longer.end());
    std::sort(out.begin(), out.end());
    return out;
}

std::string digits_of(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (is_digit(c)) out += c;
    return out;
}

std::optional<int> nas_key(std::string_view digits) {
    if (digits.size() < 10) return std::nullopt;
    int odd = 0;
    int even = 0;
    for (std::size_t i = 0; i < 10; ++i) (i % 2 == 0 ? odd : even) += digits[i] - '0';
    int const weighted = 2 * odd + even;
    if (weighted > 98) return std::nullopt;
    return 99 - weighted;
}

NormalizedNas normalize_nas(std::string_view text) {
    NormalizedNas out{digits_of(text), false};
    if (out.nas.size() <= 12) return out;
    std::optional<int> const key = nas_key(out.nas);
    if (!key) return out;
    int const stored = (out.nas[10] - '0') * 10 + (out.nas[11] - '0');
    if (stored == *key) {
        out.nas.resize(12);
        out.nas_fixed = true;
    }
    return out;
}

std::string format_date_text(std::string_view text) {
    std::string_view const t = dbf::trim_white_space(text);
    if (t.size() == 8 && all_digits(t)) {
        std::string out;
        out.reserve(10);
        out.append(t.substr(0, 4))
            .append(1, '-')
            .append(t.substr(4, 2))
            .append(1, '-')
            .append(t.substr(6, 2));
        return out;
    }
    return std::string(t);
}

namespace {

// The two forms the payroll package writes, MM/YYYY (or MM-YYYY) and
// YYYY-MM, seven bytes with the digits at fixed places: they read as the
// pieces below would read them. False for anything else, which is left to
// the pieces; true when the text has one of these forms, `period` then
// being the answer, readable or not.
bool parse_usual_period(std::string_view t, std::optional<PayPeriod>& period) {
    if (t.size() != 7) return false;
    auto const digit = [&](std::size_t i) { return static_cast<std::uint32_t>(t[i] - '0'); };
    auto const digits_at = [&](std::initializer_list<std::size_t> places) {
        return std::all_of(places.begin(), places.end(), [&](std::size_t i) { return is_digit(t[i]); });
    };
    std::uint32_t month = 0;
    std::uint32_t year = 0;
    if ((t[2] == '/' || t[2] == '-') && digits_at({0, 1, 3, 4, 5, 6})) {
        month = digit(0) * 10 + digit(1);
        year = ((digit(3) * 10 + digit(4)) * 10 + digit(5)) * 10 + digit(6);
    } else if (t[4] == '-' && digits_at({0, 1, 2, 3, 5, 6})) {
        year = ((digit(0) * 10 + digit(1)) * 10 + digit(2)) * 10 + digit(3);
        month = digit(5) * 10 + digit(6);
    } else {
        return false;
    }
    if (month >= 1 && month <= 12 && year >= 1900 && year <= 2100)
        period = PayPeriod{year, static_cast<std::uint8_t>(month), false};
    else
        period.reset();
    return true;
}

}  // namespace

std::optional<PayPeriod> parse_period(std::string_view text) {
    // The period is read from its digits, hyphens and ASCII letters alone,
    // and white space is none of them: trimming it first changes nothing.
    std::string_view const t = text;
    if (std::optional<PayPeriod> usual; parse_usual_period(t, usual)) return usual;
    PayPeriod period;

    // Pieces of digits between hyphens; every other sign vanishes, so that
    // 03/2024 reads as 032024. Three pieces already make the period
    // unreadable. A piece is kept as its length and its value, held at a
    // million: only a month can be longer than six digits, and it is then
    // out of range whatever its digits.
    struct Piece {
        std::size_t length = 0;
        std::uint32_t value = 0;
    };
    constexpr std::uint32_t held_at = 1'000'000;
    Piece pieces[3];
    std::size_t count = 0;
    bool in_piece = false;
    for (char const c : t) {
        if (is_ascii_letter(c)) period.has_letter = true;
        if (c == '-') {
            in_piece = false;
        } else if (is_digit(c)) {
            if (!in_piece) {
                if (count == 3) return std::nullopt;
                ++count;
                in_piece = true;
            }
            Piece& piece = pieces[count - 1];
            ++piece.length;
            piece.value = std::min(piece.value * 10 + static_cast<std::uint32_t>(c - '0'), held_at);
        }
    }

    std::uint32_t month = 0;
    std::uint32_t year = 0;
    if (count == 1 && pieces[0].length == 6) {
        month = pieces[0].value / 10000;
        year = pieces[0].value % 10000;
    } else if (count == 2 && pieces[0].length == 4) {
        year = pieces[0].value;
        month = pieces[1].value;
    } else if (count == 2 && pieces[1].length == 4) {
        month = pieces[0].value;
        year = pieces[1].value;
    } else {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || year < 1900 || year > 2100) return std::nullopt;
    period.year = year;
    period.month = static_cast<std::uint8_t>(month);
    return period;
}

double contributory_amount(std::string_view memo, ContributoryCodes const& codes) {
    return item_lines_amount<MemoBytes::utf8>(memo, codes);
}

double contributory_amount_windows_1256(std::string_view stored, ContributoryCodes const& codes) {
    return item_lines_amount<MemoBytes::windows_1256>(stored, codes);
}

void add_to_quarter(std::array<QuarterTotals, 4>& quarters, PayLine const& line) {
    QuarterTotals& quarter = quarters[static_cast<std::size_t>((line.period.month - 1) / 3)];
    if (!line.period.has_letter && quarter.months < std::numeric_limits<std::uint8_t>::max())
        ++quarter.months;
    quarter.centimes = add_saturated(quarter.centimes, line.centimes);
}

std::int64_t to_centimes(double dinars) {
    double const product = std::round(dinars * 100.0);
    if (std::isnan(product)) return 0;
    // 2^63 is exact as a double; everything strictly inside converts safely.
    constexpr double limit = 9223372036854775808.0;
    if (product >= limit) return std::numeric_limits<std::int64_t>::max();
    if (product < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(product);
}

std::int64_t add_saturated(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace quartalo::pcpaie
