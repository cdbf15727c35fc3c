// The scan's value rules on arbitrary text: pay periods, pay lines and
// social-security numbers, plus the reader's text and number rules under them.
// Input: the first two bytes choose marked item codes; the rest is the text.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dbf/dbf.h"
#include "dbf/text.h"
#include "fuzz_support.h"
#include "pcpaie/scan_values.h"

using namespace quartalo;

namespace {

bool all_digits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    pcpaie::ContributoryCodes codes;
    std::string_view text(reinterpret_cast<char const*>(data), size);
    if (text.size() >= 2) {
        auto const choice = static_cast<std::uint64_t>(static_cast<unsigned char>(text[0]) |
                                                       static_cast<unsigned char>(text[1]) << 8);
        codes.add_position(choice % 1000);
        codes.add_position(choice);
        text.remove_prefix(2);
    }

    if (auto const period = pcpaie::parse_period(text)) {
        if (period->month < 1 || period->month > 12 || period->year < 1900 || period->year > 2100)
            std::abort();
    }

    double const amount = pcpaie::contributory_amount(text, codes);
    (void)pcpaie::to_centimes(amount);
    // Stored windows-1256 bytes read as they are give what their text gives.
    if (!dbf::has_byte_order_mark(text)) {
        double const stored = pcpaie::contributory_amount_windows_1256(text, codes);
        double const decoded = pcpaie::contributory_amount(dbf::decode_text(text), codes);
        if (std::isnan(decoded) ? !std::isnan(stored) : stored != decoded) std::abort();
    }
    (void)pcpaie::add_saturated(pcpaie::to_centimes(amount), pcpaie::to_centimes(-amount));

    auto const nas = pcpaie::normalize_nas(text);
    if (!all_digits(nas.nas) || nas.nas.size() > text.size()) std::abort();
    if (nas.nas_fixed && nas.nas.size() != 12) std::abort();
    (void)pcpaie::nas_key(nas.nas);

    std::string const date = pcpaie::format_date_text(text);
    (void)date;

    // The reader's rules the scan builds on.
    std::string const decoded = dbf::decode_text(text);
    if (!fuzz::is_valid_utf8(decoded)) std::abort();
    if (!fuzz::is_valid_utf8(dbf::decode_utf8(text))) std::abort();
    std::string_view const trimmed = dbf::trim_white_space(decoded);
    if (trimmed.size() > decoded.size()) std::abort();
    if (auto const number = dbf::parse_decimal(text); number && std::isfinite(*number)) {
        std::string const shortest = dbf::format_number(*number);
        auto const back = dbf::parse_decimal(shortest);
        if (!back || *back != *number) std::abort();
    }
    return 0;
}
