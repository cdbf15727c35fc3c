// The value rules of the scan: numbers, dates, periods, pay lines, file names.

#include "pcpaie/scan_values.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "base/path_text.h"
#include "dbf/dbf.h"
#include "dbf/text.h"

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

// Decimal digits to a number, held at `cap` so that long runs of digits
// cannot overflow; callers only need to know whether the value is in range.
std::uint32_t read_capped(std::string_view digits, std::uint32_t cap) {
    std::uint32_t value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > cap) return cap + 1;
    }
    return value;
}

// Upper case under the full Unicode mapping, as far as it matters for
// comparing with an ASCII name: ASCII letters, and the few lower-case letters
// whose upper case is plain ASCII (dotless i, long s, sharp s, the Latin
// ligatures). Every other byte is kept, and being non-ASCII it can never
// match an ASCII name.
std::string upper_for_match(std::string_view name) {
    struct Special {
        std::string_view utf8;
        std::string_view upper;
    };
    static constexpr Special specials[] = {
        {"\xC4\xB1", "I"},      {"\xC5\xBF", "S"},      {"\xC3\x9F", "SS"},      {"\xEF\xAC\x80", "FF"},
        {"\xEF\xAC\x81", "FI"}, {"\xEF\xAC\x82", "FL"}, {"\xEF\xAC\x83", "FFI"}, {"\xEF\xAC\x84", "FFL"},
        {"\xEF\xAC\x85", "ST"}, {"\xEF\xAC\x86", "ST"},
    };
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
            ++i;
            continue;
        }
        bool mapped = false;
        if (static_cast<unsigned char>(c) >= 0x80) {
            for (auto const& s : specials) {
                if (name.substr(i, s.utf8.size()) == s.utf8) {
                    out += s.upper;
                    i += s.utf8.size();
                    mapped = true;
                    break;
                }
            }
        }
        if (!mapped) {
            out += c;
            ++i;
        }
    }
    return out;
}

// A pay line amount. Plain amounts (a sign, at most 15 digits, one point) are
// an integer below 2^53 over an exact power of ten, and one IEEE division
// rounds that to the nearest double, as the full reader would; every other
// form goes to the full decimal grammar.
std::optional<double> read_amount(std::string_view text) {
    static constexpr double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction_digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        char const c = text[i];
        if (is_digit(c)) {
            if (digits == 15) return dbf::parse_decimal(text);
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++digits;
            if (point) ++fraction_digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return dbf::parse_decimal(text);
        }
    }
    if (digits == 0) return dbf::parse_decimal(text);
    double const value = static_cast<double>(mantissa) / powers_of_ten[fraction_digits];
    return negative ? -value : value;
}

// The first line feed from `from`, or `end`. Pay lines are a few dozen bytes
// long, too short for a library call to pay: eight bytes are looked at at a
// time, and the lowest byte the bit trick marks is always a true match.
char const* find_line_feed(char const* from, char const* end) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    constexpr std::uint64_t feeds = ones * '\n';
    while (end - from >= 8) {
        std::uint64_t word;
        std::memcpy(&word, from, sizeof word);
        std::uint64_t const x = word ^ feeds;
        std::uint64_t const found = (x - ones) & ~x & highs;
        if (found != 0) {
            // Bytes are loaded in memory order on a little-endian machine;
            // elsewhere the first match is looked for byte by byte.
            if constexpr (std::endian::native == std::endian::little)
                return from + std::countr_zero(found) / 8;
            break;
        }
        from += 8;
    }
    while (from < end && *from != '\n') ++from;
    return from;
}

// contributory_amount over a text whose lines `trim_line` trims.
template <class Trim>
double amount_of_lines(std::string_view memo, ContributoryCodes const& codes, Trim trim_line) {
    double sum = 0;
    std::optional<double> amount_500;
    char const* const end = memo.data() + memo.size();
    for (char const* start = memo.data(); start < end;) {
        char const* const line_end = find_line_feed(start, end);
        std::string_view const raw(start, static_cast<std::size_t>(line_end - start));
        start = line_end + 1;

        // Most lines start with their code, and most codes do not count:
        // those are passed over before any trimming.
        if (raw.size() >= 4 && raw[0] == 'R' && is_digit(raw[1]) && is_digit(raw[2]) && is_digit(raw[3])) {
            int const code = (raw[1] - '0') * 100 + (raw[2] - '0') * 10 + (raw[3] - '0');
            if (code != 500 && !codes.contains(code)) continue;
        }
        // The carriage return of a CRLF break is white space and goes with the trim.
        std::string_view const line = trim_line(raw);
        if (line.size() < 5 || line[0] != 'R' || !is_digit(line[1]) || !is_digit(line[2]) ||
            !is_digit(line[3]))
            continue;
        int const code = (line[1] - '0') * 100 + (line[2] - '0') * 10 + (line[3] - '0');
        bool const is_500 = code == 500;
        // A line that would be ignored anyway needs no amount read.
        if (!is_500 && !codes.contains(code)) continue;
        std::optional<double> const amount = read_amount(trim_line(line.substr(4)));
        if (!amount) continue;
        if (is_500) {
            amount_500 = *amount;
        } else {
            sum += *amount;
        }
    }
    return amount_500 ? *amount_500 : sum;
}

}  // namespace

std::string_view trim_beyond_ascii(std::string_view text) {
    return dbf::trim_white_space(text);
}

void ContributoryCodes::add_position(std::uint64_t position) {
    if (position < 1000) {
        m_three_digit.set(static_cast<std::size_t>(position));
    } else {
        m_longer.insert(std::to_string(position));
    }
}

bool ContributoryCodes::contains(std::string_view code) const {
    if (code.size() == 3 && all_digits(code)) return m_three_digit.test(read_capped(code, 999));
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

std::optional<std::string> find_table_file(std::string_view folder, std::string_view name) {
    namespace fs = std::filesystem;
    std::string const wanted = upper_for_match(name);
    fs::path const folder_path = base::path_from_text(folder);
    std::error_code ec;
    fs::directory_iterator it(folder_path, ec);
    // A folder that cannot be listed simply holds no table.
    if (ec) return std::nullopt;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec) || type_ec) continue;
        fs::path const entry_name = it->path().filename();
        if (upper_for_match(base::path_text(entry_name)) != wanted) continue;
        return base::path_text(folder_path / entry_name);
    }
    return std::nullopt;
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
    std::string_view const t = trim(text);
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

std::optional<PayPeriod> parse_period(std::string_view text) {
    std::string_view const t = trim(text);
    PayPeriod period;
    period.has_letter = std::any_of(t.begin(), t.end(), [](char c) { return is_ascii_letter(c); });

    // Pieces of digits between hyphens; every other sign vanishes, so that
    // 03/2024 reads as 032024. Three pieces already make the period unreadable.
    std::string kept;
    kept.reserve(t.size());
    for (char c : t)
        if (is_digit(c) || c == '-') kept += c;
    std::string_view pieces[3];
    std::size_t count = 0;
    std::string_view rest = kept;
    while (!rest.empty()) {
        std::size_t const hyphen = rest.find('-');
        std::string_view const piece = rest.substr(0, hyphen);
        rest = hyphen == std::string_view::npos ? std::string_view() : rest.substr(hyphen + 1);
        if (piece.empty()) continue;
        if (count == 3) return std::nullopt;
        pieces[count++] = piece;
    }

    std::string_view month;
    std::string_view year;
    if (count == 1 && pieces[0].size() == 6) {
        month = pieces[0].substr(0, 2);
        year = pieces[0].substr(2);
    } else if (count == 2 && pieces[0].size() == 4) {
        year = pieces[0];
        month = pieces[1];
    } else if (count == 2 && pieces[1].size() == 4) {
        month = pieces[0];
        year = pieces[1];
    } else {
        return std::nullopt;
    }
    std::uint32_t const m = read_capped(month, 12);
    std::uint32_t const y = read_capped(year, 9999);
    if (m < 1 || m > 12 || y < 1900 || y > 2100) return std::nullopt;
    period.year = y;
    period.month = static_cast<std::uint8_t>(m);
    return period;
}

double contributory_amount(std::string_view memo, ContributoryCodes const& codes) {
    return amount_of_lines(memo, codes, [](std::string_view line) { return trim(line); });
}

double contributory_amount_windows_1256(std::string_view bytes, ContributoryCodes const& codes) {
    // The bytes windows-1256 decodes to white space: the ASCII ones and 0xA0.
    auto const white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\xA0'; };
    return amount_of_lines(bytes, codes, [white](std::string_view line) {
        while (!line.empty() && white(line.front())) line.remove_prefix(1);
        while (!line.empty() && white(line.back())) line.remove_suffix(1);
        return line;
    });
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
