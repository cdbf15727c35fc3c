// The scan's value rules, one table of cases each.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "dbf/dbf.h"
#include "dbf/text.h"
#include "fixture.h"
#include "pcpaie/scan_values.h"

namespace quartalo::pcpaie {
namespace {

constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();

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
        EXPECT_EQ(normalize_nas(c.stored), (NormalizedNas{std::string(c.nas), c.fixed}));
    }
}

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

TEST(ParsePeriod, ReadsTheAcceptedForms) {
    struct Case {
        std::string_view text;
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
        // The same ASCII memo read as stored bytes, as the pay step reads memos without a byte-order mark.
        EXPECT_EQ(contributory_amount_windows_1256(c.memo, codes), c.amount);
    }
    EXPECT_EQ(contributory_amount("R500 7\nR001 1", ContributoryCodes{}), 7);
    EXPECT_EQ(contributory_amount("R001 1", ContributoryCodes{}), 0);
    EXPECT_TRUE(std::isnan(contributory_amount("R001 nan", codes)));
}

// A memo without a byte-order mark is read as its stored windows-1256 bytes;
// it must give what its decoded text gives, the bytes beyond ASCII included:
// 0xA0 decodes to a no-break space, which trims, and the others to letters.
TEST(ContributoryAmount, StoredBytesReadLikeTheirDecodedText) {
    ContributoryCodes codes;
    codes.add_position(1);
    std::string_view const memos[] = {
        "\xA0R001 100\xA0\r\n",
        "R001\xA0\xA0"
        "250\n",
        "R001 1\xA0"
        "000\n",
        "R001 100 \xCF\xC7\n",
        "\xC7R001 100\nR001 5",
        "R\xC7"
        "01 100\nR500 \xA0 7 \xA0",
        "R001 100\r\n\x85\nR001\t\v\f3\x1A",
        "\n\n\r\nR001 1e2\r",
    };
    for (std::string_view memo : memos) {
        SCOPED_TRACE(memo);
        EXPECT_EQ(contributory_amount_windows_1256(memo, codes),
                  contributory_amount(dbf::decode_text(memo), codes));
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
        ASSERT_TRUE(expected.has_value());
        double const got = contributory_amount("R001 " + std::string(amount), codes);
        EXPECT_EQ(got, *expected);
    }
}

TEST(Trim, RemovesUnicodeWhiteSpaceLikeTheReader) {
    std::string_view const texts[] = {
        "  abc\r\n",
        "\t\v\fabc",
        "abc",
        "",
        "   ",
        "\xC2\xA0"
        "abc\xC2\xA0",
        " \xE3\x80\x80 abc \xE2\x80\xAF ",
        "\xD8\xA8 ",
        " \xC2\x85",
        "a b",
        std::string_view("\0abc\0", 5),
    };
    for (std::string_view text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(trim(text), dbf::trim_white_space(text));
    }
}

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
    EXPECT_EQ(codes.texts(), (std::vector<std::string>{"001", "012", "1234", "500"}));
    EXPECT_TRUE(codes.contains("012"));
    EXPECT_FALSE(codes.contains("12"));
    EXPECT_FALSE(codes.contains("002"));
}

TEST(FindTableFile, IgnoresLetterCaseAndSkipsFolders) {
    testing::TempFolder folder;
    folder.write("pers0.dta", "x");
    folder.write("Paies.Dta", "x");
    folder.write("DO\xC3\x9FIER.DTA", "x");  // sharp s upper-cases to SS
    folder.write("RUBRIQUEX.DTA.bak", "x");
    std::filesystem::create_directory(folder.path("RUBRIQUEX.DTA"));

    EXPECT_EQ(find_table_file(folder.path(), "PERS0.DTA"), folder.path("pers0.dta"));
    EXPECT_EQ(find_table_file(folder.path(), "PAIES.DTA"), folder.path("Paies.Dta"));
    EXPECT_EQ(find_table_file(folder.path(), "DOSSIER.DTA"), folder.path("DO\xC3\x9FIER.DTA"));
    EXPECT_EQ(find_table_file(folder.path(), "RUBRIQUEX.DTA"), std::nullopt);
    EXPECT_EQ(find_table_file(folder.path("no-such-folder"), "PERS0.DTA"), std::nullopt);
    EXPECT_EQ(find_table_file(folder.path("pers0.dta"), "PERS0.DTA"), std::nullopt);
}

}  // namespace
}  // namespace quartalo::pcpaie
