// The scan's value rules, one table of cases each.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dbf/dbf.h"
#include "dbf/text.h"
#include "fixture.h"
#include "pcpaie/scan_values.h"

namespace quartalo::pcpaie {
namespace {

// Holds the value rules to tables of cases: text goes through one function and the result is
// compared exactly, failure or emptiness included. Digits, identity numbers, dates and periods are
// read on their own, while a memo's lines are filtered by a ContributoryCodes set and added up by
// contributory_amount. That function is also compared with a plain reading built from the dbf
// helpers, on random memos and on single amounts, and the two must agree to the last bit of value.
// Centime conversion and saturated addition cover the ends of the 64-bit range, and the last tests
// look files up in temporary folders.
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();

// Everything but 0 to 9 is dropped wherever it stands, and the digits left are joined in order.
// Text without such digits gives an empty string, not a failure.
TEST(DigitsOf, KeepsOnlyAsciiDigits) {
    struct Case {
        std::string_view text;
        std::string_view digits;
    };
    Case const cases[] = {
        {"1234567890", "1234567890"},     {"12 34.56-7/8", "12345678"}, {"A1b2", "12"}, {"", ""},
        {"\xD9\xA1\xD9\xA2\xD9\xA3", ""},  // Arabic-Indic digits are not kept
        {"N\xC2\xB0 16 02", "1602"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(digits_of(c.text), c.digits);
    }
}

// Separators go first, then the length decides. With thirteen or fourteen digits, digits 11 and 12
// are compared with the key of the first ten: 1234567890295 has 29 there, so it is cut to twelve
// digits and flagged. 1234567890315 has 31 there and stays whole. Twelve digits pass unchanged
// even when their key does not check, as 123456789031 shows.
TEST(NormalizeNas, ShortensOnlyWhenTheKeyChecks) {
    struct Case {
        std::string_view name;
        std::string_view stored;
        std::string_view nas;
        bool fixed;
    };
    // For 1234567890 the key is 99 - (2 * 25 + 20) = 29; for 9191919190 it is 05.
    Case const cases[] = {
        {"twelve digits", "123456789031", "123456789031", false},
        {"twelve with spaces and dots", "12 3456.7890 31", "123456789031", false},
        {"ten digits", "1234567890", "1234567890", false},
        {"empty", "", "", false},
        {"Arabic-Indic digits only", "\xD9\xA1\xD9\xA2\xD9\xA3", "", false},
        {"thirteen, key checks", "1234567890295", "123456789029", true},
        {"fourteen, key checks", "12345678902955", "123456789029", true},
        {"key with a leading zero", "9191919190053", "919191919005", true},
        {"key 99", "0000000000991", "000000000099", true},
        {"thirteen, wrong key", "1234567890315", "1234567890315", false},
        {"fourteen, no key possible", "99999999990012", "99999999990012", false},
        {"eleven digits", "12345678902", "12345678902", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is compared along with the number, so a value left alone must also report that
        // nothing was fixed. For 9999999999 the weighted sum is 2 * 45 + 45 = 135, above 99, so no
        // pair of digits can match and all fourteen digits are kept.
        EXPECT_EQ(normalize_nas(c.stored), (NormalizedNas{std::string(c.nas), c.fixed}));
    }
}

// This is a matter of layout, not a calendar check: 19851341 becomes 1985-13-41. Text that is not
// exactly eight digits after trimming comes back trimmed but otherwise as it was, so nothing the
// user stored is lost from view.
TEST(FormatDateText, HyphenatesEightDigitsOnly) {
    struct Case {
        std::string_view text;
        std::string_view shown;
    };
    Case const cases[] = {
        {"19850102", "1985-01-02"},   {"  20010915 ", "2001-09-15"},  {"19851341", "1985-13-41"},
        {"02/01/1985", "02/01/1985"}, {" 1985-01-02 ", "1985-01-02"}, {"", ""},
        {"1985010", "1985010"},       {"198501023", "198501023"},     {"1985O102", "1985O102"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_date_text(c.text), c.shown);
    }
}

// Hyphens separate pieces and empty pieces do not count, while a slash separates nothing: 03/2024
// is read as 032024, month then year. With two pieces, the first one of four digits is the year
// and the other the month, so 2024-0012 is December. Years run from 1900 to 2100 and months from 1
// to 12; a third piece makes the text unreadable.
TEST(ParsePeriod, ReadsTheAcceptedForms) {
    struct Case {
        std::string_view text;
        // The last member of PayPeriod is true when the text held letters beside the period, as in
        // 2024-03B. Blanks at the ends and a slash do not set it.
        std::optional<PayPeriod> period;
    };
    Case const cases[] = {
        {"2024-03", PayPeriod{2024, 3, false}},
        {"2024-3", PayPeriod{2024, 3, false}},
        {"03-2024", PayPeriod{2024, 3, false}},
        {"3-2024", PayPeriod{2024, 3, false}},
        {"032024", PayPeriod{2024, 3, false}},
        {"03/2024", PayPeriod{2024, 3, false}},
        {" 2024-03 ", PayPeriod{2024, 3, false}},
        {"003-2024", PayPeriod{2024, 3, false}},
        {"2024-0012", PayPeriod{2024, 12, false}},
        {"2024--03", PayPeriod{2024, 3, false}},
        {"1900-01", PayPeriod{1900, 1, false}},
        {"2100-12", PayPeriod{2100, 12, false}},
        {"2024-03B", PayPeriod{2024, 3, true}},
        {"Mois 03/2024", PayPeriod{2024, 3, true}},
        {"2024-07z", PayPeriod{2024, 7, true}},
        // Unreadable.
        {"2024/03", std::nullopt},  // 202403: month 20
        {"TOT-PAIE", std::nullopt},
        {"2024-13", std::nullopt},
        {"2024-00", std::nullopt},
        {"1899-12", std::nullopt},
        {"2101-01", std::nullopt},
        {"2024-03-01", std::nullopt},
        {"0003-2024", std::nullopt},  // the first four-digit piece is the year
        {"24-03", std::nullopt},
        {"20243", std::nullopt},
        {"", std::nullopt},
        {"\xD9\xA0\xD9\xA3-\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA4", std::nullopt},  // Arabic-Indic digits
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_period(c.text), c.period);
    }
}

// A line counts when its code is marked and its amount reads as a decimal in full; other lines add
// nothing and do not spoil the rest. Item 500 replaces the sum instead of joining it, and the last
// one read wins. The code is exactly three digits, so R50045000.00 is code 500 with 45000.00.
TEST(ContributoryAmount, AddsMarkedItemsUnlessAnItem500LineIsThere) {
    ContributoryCodes codes;
    codes.add_position(1);
    codes.add_position(2);
    struct Case {
        std::string_view name;
        std::string_view memo;
        double amount;
    };
    Case const cases[] = {
        {"marked items add up", "R001 30000.50\nR002 5000\nR300 1200", 35000.5},
        {"500 wins", "R001 30000.50\nR002 5000\nR300 1200\nR500 40000", 40000},
        {"later 500 replaces earlier", "R500 10000\nR500 12000", 12000},
        {"500 of zero still wins", "R500 0\nR001 100", 0},
        {"CRLF line breaks", "R001 100\r\nR002 50\r\n", 150},
        {"amount right after the code", "R50045000.00", 45000},
        {"one-digit amount right after the code", "R0011", 1},
        {"blanks and tab around", "  R001\t100  \n", 100},
        {"negative correction", "R001 -200\nR002 50", -150},
        {"exponent and sign", "R001 +1e2", 100},
        {"point without fraction", "R001 12.", 12},
        {"fraction without units", "R001 .5", 0.5},
        {"unmarked item", "R003 100", 0},
        {"other lines ignored", "NET 5000\nBRUT 6000\nR001 10", 10},
        {"empty memo", "", 0},
        // Lines that do not read.
        {"decimal comma and inner blank", "R001 1 234,50", 0},
        {"lower-case r", "r001 100", 0},
        {"code of two digits", "R01 100", 0},
        {"code only", "R001", 0},
        {"currency after the amount", "R001 100 DA", 0},
        {"four-digit code", "R1000 5", 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contributory_amount(c.memo, codes), c.amount);
    }
    // Item 500 needs no mark: it counts even with an empty set of codes, where R001 adds nothing.
    EXPECT_EQ(contributory_amount("R500 7\nR001 1", ContributoryCodes{}), 7);
    EXPECT_EQ(contributory_amount("R001 1", ContributoryCodes{}), 0);
    // The decimal grammar accepts nan, and the value passes through the sum. NaN is unequal to
    // itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(contributory_amount("R001 nan", codes)));
}

// Lines are split and trimmed by a quick path for the usual shape (the code
// at the start, ASCII blanks, a CRLF end); every memo must come out exactly
// as the rule reads it: each line trimmed, R and three digits, then the
// amount trimmed and read by the reader's decimal grammar.
double amount_by_the_rule(std::string_view memo, ContributoryCodes const& codes) {
    double sum = 0;
    std::optional<double> amount_500;
    while (!memo.empty()) {
        std::size_t const feed = memo.find('\n');
        std::string_view const line = dbf::trim_white_space(memo.substr(0, feed));
        // Without a line feed the rest of the memo was the last line, and emptying it ends the
        // loop. A line feed at the very end also leaves an empty view, so no extra line is read.
        memo = feed == std::string_view::npos ? std::string_view() : memo.substr(feed + 1);
        auto const digit = [](char c) { return c >= '0' && c <= '9'; };
        // Five characters are the least that can count: R, three digits and one character of
        // amount, as in R0011. The size test comes first because the indexing after it relies on
        // it.
        if (line.size() < 5 || line[0] != 'R' || !digit(line[1]) || !digit(line[2]) || !digit(line[3]))
            continue;
        int const code = (line[1] - '0') * 100 + (line[2] - '0') * 10 + (line[3] - '0');
        if (code != 500 && !codes.contains(code)) continue;
        std::optional<double> const amount = dbf::parse_decimal(dbf::trim_white_space(line.substr(4)));
        // An unreadable amount drops the line for item 500 too, so an earlier readable 500 stays
        // in force.
        if (!amount) continue;
        if (code == 500)
            amount_500 = *amount;
        else
            sum += *amount;
    }
    // The optional tells an item 500 of zero from no item 500 at all; a plain zero would let the
    // sum through in both cases.
    return amount_500 ? *amount_500 : sum;
}

TEST(ContributoryAmount, QuickLineReadingFollowsTheRule) {
    ContributoryCodes codes;
    codes.add_position(1);
    codes.add_position(10);
    // Pieces that make and break lines, blanks of every kind (U+00A0, U+0085,
    // U+3000 and the ASCII ones), codes that count and codes that do not.
    static std::string_view const pieces[] = {
        "R001",
        "R010",
        "R500",
        "R002",
        "R60",
        " ",
        "        ",
        "\t",
        "\r",
        "\n",
        "\r\n",
        "12",
        "3.5",
        "-7",
        "1e2",
        "1 000",
        "x",
        "\xC2\xA0",
        "\xC2\x85",
        "\xE3\x80\x80",
        "r001",
        "R",
        "00",
        ".",
        "+",
        "nan",
        "\xC7",
        "\xFF",
        "9999999999999999",
        std::string_view("\0", 1),
    };
    // The fixed seed gives the same memos on each run, so a failure can be repeated. Each memo
    // joins 0 to 39 pieces without separators, which lets codes, blanks and amounts run into one
    // another.
    std::mt19937 random(19);
    for (int i = 0; i < 20000; ++i) {
        std::string memo;
        for (int n = static_cast<int>(random() % 40); n > 0; --n)
            memo += pieces[random() % std::size(pieces)];
        double const quick = contributory_amount(memo, codes);
        double const rule = amount_by_the_rule(memo, codes);
        // The rule's result picks the check, since two NaN results agree but do not compare equal.
        // The ASSERT forms stop at the first memo that differs, which is printed.
        if (std::isnan(rule))
            ASSERT_TRUE(std::isnan(quick)) << memo;
        else
            ASSERT_EQ(quick, rule) << memo;
    }
    // Lines across the 64-byte steps the line ends are found in, and a text
    // that ends exactly at one.
    for (std::size_t pad = 0; pad < 140; ++pad) {
        SCOPED_TRACE(pad);
        // The growing pad moves the first line feed from offset 7 to 146, and the second pad moves
        // the last amount as well. The sum stays 5 + 7 = 12 throughout.
        std::string const memo = std::string(pad, ' ') + "R001 5\r\nR010 " + std::string(pad, ' ') + "7";
        EXPECT_EQ(contributory_amount(memo, codes), 12);
        // The six characters of the line feed and "R001 " fill the text up to 64, 128 or 192
        // bytes.
        std::string const exact(64 * (pad % 3 + 1) - 6, 'x');
        // With an even pad the text ends on that boundary with a code and no amount, giving 0.
        // With an odd pad the 9 is the first byte past it and must still be read.
        EXPECT_EQ(contributory_amount(exact + "\nR001 " + std::string(pad % 2, '9'), codes), pad % 2 ? 9 : 0);
    }
}

// Amounts are read by a quick path for plain decimals; every form must come
// out exactly as the reader's decimal grammar reads it.
TEST(ContributoryAmount, ReadsAmountsExactlyLikeTheDecimalReader) {
    ContributoryCodes codes;
    codes.add_position(1);
    std::string_view const amounts[] = {
        "0.1",
        "0.3",
        "-0.3",
        "+5",
        "5.",
        ".5",
        "00012.50",
        "123456789.12",
        "999999999999999",
        "9999999999999999",
        "1234567.891234567",
        "0.000000000000001",
        "1e3",
        "-2.5E-1",
        "45000.00",
        "-0",
    };
    for (std::string_view amount : amounts) {
        SCOPED_TRACE(amount);
        std::optional<double> const expected = dbf::parse_decimal(amount);
        // The expected value is dereferenced below, so an amount the reader itself refuses ends
        // the test here.
        ASSERT_TRUE(expected.has_value());
        // One marked line makes the result that amount alone, with nothing else added that could
        // hide a rounding difference. 9999999999999999 is above 2^53, where doubles no longer hold
        // every integer.
        double const got = contributory_amount("R001 " + std::string(amount), codes);
        EXPECT_EQ(got, *expected);
    }
}

// Plain amounts are read by a quick path: every arrangement of digits,
// points and signs, of every length and at every distance from the start of
// the memo, must read as the decimal grammar reads it.
TEST(ContributoryAmount, ReadsRandomAmountsExactlyLikeTheDecimalReader) {
    ContributoryCodes codes;
    codes.add_position(1);
    std::mt19937 random(23);
    for (int i = 0; i < 200000; ++i) {
        std::string amount;
        if (random() % 4 == 0) amount += "+-"[random() % 2];
        for (int n = static_cast<int>(random() % 20); n > 0; --n)
            amount += random() % 8 == 0 ? "..+e"[random() % 4] : static_cast<char>('0' + random() % 10);
        std::string const memo = std::string(random() % 20, 'x') + "\nR001 " + amount;
        std::optional<double> const expected = dbf::parse_decimal(amount);
        double const got = contributory_amount(memo, codes);
        if (expected && std::isnan(*expected))
            ASSERT_TRUE(std::isnan(got)) << amount;
        else
            ASSERT_EQ(got, expected.value_or(0)) << amount;
    }
}

// The memo file's own bytes, windows-1256 without a byte-order mark, are read
// as they are: they must give what their decoded text gives, whatever bytes
// beyond ASCII they hold, the one among them that is white space (0xA0)
// included.
TEST(ContributoryAmount, StoredWindows1256BytesReadLikeTheirText) {
    ContributoryCodes codes;
    codes.add_position(1);
    codes.add_position(10);
    static std::string_view const pieces[] = {
        "R001", "R010", "R500",         "R002",     " ",         "\t",   "\r\n", "\n",   "12",
        "3.5",  "-7",   "1e2",          "x",        ".",         "\xA0", "\xC7", "\x85", "\x9D",
        "\xFE", "\xFF", "\xE3\x80\x80", "\xC2\xA0", "\xA0R001 ",
    };
    std::mt19937 random(29);
    for (int i = 0; i < 20000; ++i) {
        std::string stored;
        for (int n = static_cast<int>(random() % 40); n > 0; --n)
            stored += pieces[random() % std::size(pieces)];
        if (dbf::has_byte_order_mark(stored)) stored.insert(0, "\n");
        double const read = contributory_amount_windows_1256(stored, codes);
        double const decoded = contributory_amount(dbf::decode_text(stored), codes);
        if (std::isnan(decoded))
            ASSERT_TRUE(std::isnan(read)) << stored;
        else
            ASSERT_EQ(read, decoded) << stored;
    }
}

// Periods in the package's two usual forms are read by their places; every
// period must come out as the rule reads it: the text trimmed, its letters
// noted, its digits and hyphens kept and split at the hyphens, the pieces
// read by their lengths.
std::optional<PayPeriod> period_by_the_rule(std::string_view text) {
    std::string_view const t = dbf::trim_white_space(text);
    PayPeriod period;
    std::string kept;
    for (char const c : t) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) period.has_letter = true;
        if ((c >= '0' && c <= '9') || c == '-') kept += c;
    }
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at <= kept.size();) {
        std::size_t const hyphen = std::min(kept.find('-', at), kept.size());
        if (hyphen > at) pieces.push_back(kept.substr(at, hyphen - at));
        at = hyphen + 1;
    }
    std::string month;
    std::string year;
    if (pieces.size() == 1 && pieces[0].size() == 6) {
        month = pieces[0].substr(0, 2);
        year = pieces[0].substr(2);
    } else if (pieces.size() == 2 && pieces[0].size() == 4) {
        year = pieces[0];
        month = pieces[1];
    } else if (pieces.size() == 2 && pieces[1].size() == 4) {
        month = pieces[0];
        year = pieces[1];
    } else {
        return std::nullopt;
    }
    month.erase(0, std::min(month.find_first_not_of('0'), month.size()));
    if (month.empty() || month.size() > 2) return std::nullopt;
    int const m = std::stoi(month);
    int const y = std::stoi(year);
    if (m < 1 || m > 12 || y < 1900 || y > 2100) return std::nullopt;
    period.year = static_cast<std::uint32_t>(y);
    period.month = static_cast<std::uint8_t>(m);
    return period;
}

TEST(ParsePeriod, ReadsRandomPeriodsLikeTheRule) {
    std::mt19937 random(31);
    static constexpr std::string_view signs = "0123456789012345678919/--- .Bz\xC7";
    static constexpr std::string_view years[] = {"1899", "1900", "2024", "2100", "2101", "0000", "9999"};
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (random() % 2 == 0) {
            // Both usual forms around the edges of their ranges, now and then
            // with a sign out of place.
            std::string const month = std::to_string(random() % 14 / 10) + std::to_string(random() % 14 % 10);
            std::string_view const year = years[random() % std::size(years)];
            text = random() % 2 == 0 ? month + "/-"[random() % 2] + std::string(year)
                                     : std::string(year) + '-' + month;
            if (random() % 4 == 0) text[random() % text.size()] = signs[random() % signs.size()];
        } else {
            for (int n = static_cast<int>(random() % 12); n > 0; --n) text += signs[random() % signs.size()];
        }
        ASSERT_EQ(parse_period(text), period_by_the_rule(text)) << text;
    }
}

// 0.125 is exact in binary, so 12.5 centimes is a true half and becomes 13. 9.2e16 dinars still
// fit as 9.2e18 centimes, while 1e17 would need 1e19 and is held at the limit. NaN gives 0.
TEST(ToCentimes, RoundsHalvesAwayFromZeroAndSaturates) {
    double const inf = std::numeric_limits<double>::infinity();
    struct Case {
        double dinars;
        std::int64_t centimes;
    };
    Case const cases[] = {
        {35000.5, 3500050},
        {0.125, 13},
        {-0.125, -13},
        {0.004, 0},
        {-0.006, -1},
        {0, 0},
        {9.2e16, 9200000000000000000},
        {1e17, int64_max},
        {-1e17, int64_min},
        {inf, int64_max},
        {-inf, int64_min},
        {std::nan(""), 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.dinars);
        EXPECT_EQ(to_centimes(c.dinars), c.centimes);
    }
}

// A sum that leaves the range stops at the limit on the side it left by. Operands at opposite ends
// cannot overflow, so their exact sum of -1 is returned.
TEST(AddSaturated, HoldsAtTheLimits) {
    EXPECT_EQ(add_saturated(5, -7), -2);
    EXPECT_EQ(add_saturated(int64_max, 1), int64_max);
    EXPECT_EQ(add_saturated(int64_max - 1, int64_max), int64_max);
    EXPECT_EQ(add_saturated(int64_min, -1), int64_min);
    EXPECT_EQ(add_saturated(int64_max, int64_min), -1);
}

TEST(ContributoryCodes, NamesPositionsWithAtLeastThreeDigits) {
    ContributoryCodes codes;
    for (std::uint64_t p : {1, 12, 500, 1234}) codes.add_position(p);
    // Positions are padded to three digits but not cut, and the names sort as text, which puts
    // 1234 before 500. Look-ups by text need the padded form: 012 is found, 12 is not.
    EXPECT_EQ(codes.texts(), (std::vector<std::string>{"001", "012", "1234", "500"}));
    EXPECT_TRUE(codes.contains("012"));
    EXPECT_FALSE(codes.contains("12"));
    EXPECT_FALSE(codes.contains("002"));
}

TEST(FindFileInFolder, IgnoresLetterCaseAndSkipsFolders) {
    testing::TempFolder folder;
    folder.write("pers0.dta", "x");
    folder.write("Paies.Dta", "x");
    folder.write("DO\xC3\x9FIER.DTA", "x");  // sharp s upper-cases to SS
    folder.write("RUBRIQUEX.DTA.bak", "x");
    std::filesystem::create_directory(folder.path("RUBRIQUEX.DTA"));

    using Found = std::optional<std::string>;
    auto const find = [](std::string const& in, std::string_view name) {
        // The outer result tells whether the look-up worked, the inner optional whether a file was
        // found. A failure is reported here and then returned as nothing found, so the caller's
        // comparison still runs.
        Result<Found> found = dbf::find_file_in_folder(in, name);
        EXPECT_TRUE(found) << found.error();
        return found ? *found : Found();
    };
    EXPECT_EQ(find(folder.path(), "PERS0.DTA"), folder.path("pers0.dta"));
    EXPECT_EQ(find(folder.path(), "PAIES.DTA"), folder.path("Paies.Dta"));
    EXPECT_EQ(find(folder.path(), "DOSSIER.DTA"), folder.path("DO\xC3\x9FIER.DTA"));
    EXPECT_EQ(find(folder.path(), "RUBRIQUEX.DTA"), std::nullopt);
    // A folder that does not exist, or a path that is a file, counts as holding no such file, not
    // as a failure.
    EXPECT_EQ(find(folder.path("no-such-folder"), "PERS0.DTA"), std::nullopt);
    EXPECT_EQ(find(folder.path("pers0.dta"), "PERS0.DTA"), std::nullopt);
}

// Names that answer to one name fail the look-up, each named, in an order
// that does not depend on the listing; on a system that ignores letter case
// they are one file and there is nothing to tell.
TEST(FindFileInFolder, SeveralFilesOfOneNameAreRefused) {
    testing::TempFolder folder;
    folder.write("paies.dta", "x");
    folder.write("PAIES.DTA", "x");
    // This has to be asked after the second write, when both names exist. Where letter case is
    // ignored, that write opened the first file again and the clash cannot be set up.
    if (std::filesystem::equivalent(folder.path("paies.dta"), folder.path("PAIES.DTA")))
        GTEST_SKIP() << "this file system ignores letter case: the two names are one file";
    folder.write("Paies.Dta", "x");
    folder.write("PERS0.DTA", "x");
    Result<std::optional<std::string>> const found = dbf::find_file_in_folder(folder.path(), "PAIES.DTA");
    ASSERT_FALSE(found);
    // The names come in byte order, capitals before small letters, although paies.dta was written
    // first.
    EXPECT_EQ(found.error(),
              "PAIES.DTA en double : le dossier contient PAIES.DTA, Paies.Dta et paies.dta, dont les noms ne "
              "diffèrent que par la casse des lettres. Gardez-en un seul.");
    // The clash concerns only the name asked for; another file in the same folder is still looked
    // up without failure.
    EXPECT_TRUE(dbf::find_file_in_folder(folder.path(), "PERS0.DTA"));
}

}  // namespace
}  // namespace quartalo::pcpaie
