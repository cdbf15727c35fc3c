#pragma once

// The value rules of a folder scan: how stored numbers, dates, periods and
// pay lines read. Pure functions of their arguments, given the texts the
// table reader gives; public so that tests can reach each rule alone.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pcpaie/scan_result.h"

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

/// contributory_amount of the text that windows-1256 bytes decode to, read
/// from the bytes themselves: what a memo file stores without a byte-order mark.
double contributory_amount_windows_1256(std::string_view stored, ContributoryCodes const& codes);

/// What a pay record adds to its employee's year: its period, and its
/// contributory amount in centimes.
struct PayLine {
    PayPeriod period;
    std::int64_t centimes = 0;
};

/// Adds a pay line to the quarter of its month: one month more, held at
/// 255, unless the period holds a letter; the centimes held at the limits of
/// the signed 64-bit range.
void add_to_quarter(std::array<QuarterTotals, 4>& quarters, PayLine const& line);

/// Dinars to centimes: halves away from zero, NaN gives 0, out of range saturates.
std::int64_t to_centimes(double dinars);

/// a + b, held at the limits of the signed 64-bit range instead of wrapping.
std::int64_t add_saturated(std::int64_t a, std::int64_t b);

}  // namespace quartalo::pcpaie
