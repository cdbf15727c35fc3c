#pragma once

// The value rules of a folder scan: how stored numbers, dates, periods and
// pay lines read, and how table files are named. Pure functions of their arguments; public so that tests
// can reach each rule alone.

#include <bitset>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quartalo::pcpaie {

/// Codes of the pay items subject to contribution, named as pay lines name them.
class ContributoryCodes {
public:
    /// Marks the item at this 1-based position of the item table.
    void add_position(std::uint64_t position);
    /// Whether a code such as "005" or "500" is marked.
    bool contains(std::string_view code) const;
    /// Whether the three-digit code with this value (5 for "005") is marked.
    bool contains(int three_digit_code) const;
    /// Every marked code as text ("001", "1234"), in ascending order of text.
    std::vector<std::string> texts() const;
    bool empty() const { return m_three_digit.none() && m_longer.empty(); }

private:
    // Pay lines only ever carry three-digit codes, so those are looked up in
    // a bit per code; longer codes are kept only to be reported.
    std::bitset<1000> m_three_digit;
    std::set<std::string> m_longer;
};

/// A readable pay period.
struct PayPeriod {
    std::uint32_t year = 0;
    std::uint8_t month = 0;
    bool has_letter = false;
    bool operator==(PayPeriod const&) const = default;
};

/// A social-security number reduced to digits, and whether it was shortened.
struct NormalizedNas {
    std::string nas;
    bool nas_fixed = false;
    bool operator==(NormalizedNas const&) const = default;
};

/// Full path of the file `name` directly inside `folder`, letter case ignored; nothing when absent.
std::optional<std::string> find_table_file(std::string_view folder, std::string_view name);

/// The full Unicode White_Space trim, for texts that end in a non-ASCII byte.
std::string_view trim_beyond_ascii(std::string_view text);

/// The text without Unicode White_Space at either end.
inline std::string_view trim(std::string_view text) {
    // ASCII blanks and line ends are nearly all there is to trim; anything
    // else at either end goes through the full rule.
    auto const blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() &&
        (static_cast<unsigned char>(text.front()) >= 0x80 || static_cast<unsigned char>(text.back()) >= 0x80))
        return trim_beyond_ascii(text);
    return text;
}

/// The ASCII digits 0 to 9 of a text, in order.
std::string digits_of(std::string_view text);

/// Digits of a stored social-security number, cut to 12 when the fund's key confirms them.
NormalizedNas normalize_nas(std::string_view text);

/// The fund's check key of the first ten digits, or nothing when none is possible.
std::optional<int> nas_key(std::string_view digits);

/// A stored date as shown to the user: eight digits become YYYY-MM-DD, anything else stays.
std::string format_date_text(std::string_view text);

/// The period of a pay record, or nothing when it does not read.
std::optional<PayPeriod> parse_period(std::string_view text);

/// The contributory amount in dinars of one pay record's item lines.
double contributory_amount(std::string_view memo, ContributoryCodes const& codes);

/// contributory_amount of a memo's windows-1256 bytes without a byte-order
/// mark, read as stored: the lines that count are ASCII, and the bytes that
/// decode to white space are trimmed as their characters would be.
double contributory_amount_windows_1256(std::string_view bytes, ContributoryCodes const& codes);

/// Dinars to centimes: halves away from zero, NaN gives 0, out of range saturates.
std::int64_t to_centimes(double dinars);

/// a + b, held at the limits of the signed 64-bit range instead of wrapping.
std::int64_t add_saturated(std::int64_t a, std::int64_t b);

}  // namespace quartalo::pcpaie
