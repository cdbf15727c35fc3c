/*
 * Checks the conversions between raw dBase field bytes, UTF-8 text and doubles. Tables pair an
 * input with the exact result expected, and SCOPED_TRACE names the entry that failed. Where two
 * functions are inverses they are also run against each other: format_number through
 * parse_decimal, and decode_text through the writer's to_windows_1256. The tests share no state,
 * so each can run alone and in any order.
 */
#include "dbf/text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "dbf/dbf.h"
#include "dbf/windows_1256.h"
#include "dbfwrite/dbf_writer.h"

namespace quartalo::dbf {
namespace {

using namespace std::string_literals;

TEST(ParseDecimal, Grammar) {
    double const inf = std::numeric_limits<double>::infinity();
    struct Case {
        char const* text;
        double value;
    };
    // The last two finite-exponent entries carry exponents too large for a signed 64-bit integer,
    // so the parser must saturate rather than wrap. The digits in front pull the other way
    // (0.00001 against a huge positive exponent) and must not change the outcome.
    // 2.4703282292062327e-324 lies just under half the smallest subnormal, hence 0.
    const Case reads[] = {
        {"0", 0},
        {"12.50", 12.5},
        {"-3", -3},
        {"+7", 7},
        {"5.", 5},
        {".5", 0.5},
        {"-.5", -0.5},
        {"1e3", 1000},
        {"1E+3", 1000},
        {"2.5e-1", 0.25},
        {"007", 7},
        {"0.1", 0.1},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"9007199254740993", 9007199254740992.0},  // halfway: to even
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        // Beyond a double's range the nearest double is an infinity or 0.
        {"1e400", inf},
        {"-1.7976931348623159e308", -inf},
        {"1e-400", 0},
        {"2.4703282292062327e-324", 0},
        {"0.00001e99999999999999999999", inf},
        {"100000e-99999999999999999999", 0},
        {"inf", inf},
        {"-INF", -inf},
        {"+Infinity", inf},
        {"iNfInItY", inf},
    };
    for (auto const& c : reads) {
        SCOPED_TRACE(c.text);
        auto value = parse_decimal(c.text);
        // ASSERT rather than EXPECT: it leaves the test before an empty optional is dereferenced
        // on the next line.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.value);
    }
    // NaN compares unequal to itself, so these spellings cannot sit in the table above and are
    // checked with isnan.
    for (char const* text : {"nan", "NaN", "-nan", "+NAN"}) {
        SCOPED_TRACE(text);
        auto value = parse_decimal(text);
        ASSERT_TRUE(value.has_value());
        EXPECT_TRUE(std::isnan(*value));
    }
    // The whole text must be a number: a valid prefix such as the 1.2 of "1.2.3" earns nothing.
    // Surrounding spaces are refused too, so a padded field has to be trimmed before it is parsed.
    for (char const* text :
         {"",      "+",     "-",     ".",         "+.",     "e5",    ".e5",  "1e",    "1e+",
          "1.2.3", "12,50", "1 000", " 1",        "1 ",     "1_000", "0x10", "0x1p3", "1f",
          "--1",   "+-1",   "infin", "infinityy", "nan(1)", "nana",  "in f", "1e5.0", "١٢"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_decimal(text).has_value());
    }
    // The s suffix keeps the NUL as a second character; as a plain C string this would be "1",
    // which parses.
    EXPECT_FALSE(parse_decimal("1\0"s).has_value());
    // -0 == 0 holds, so only the sign bit can show that the minus was kept.
    EXPECT_TRUE(std::signbit(*parse_decimal("-0")));
}

TEST(FormatNumber, ShortestFixedText) {
    struct Case {
        double value;
        char const* text;
    };
    // The digits are the fewest that still identify the double: 0.1 needs one, while
    // 0.30000000000000004 needs all seventeen because 0.3 is a different double. The sign of zero
    // is printed, that of NaN is not.
    const Case cases[] = {
        {100, "100"},
        {1234.5, "1234.5"},
        {0.1, "0.1"},
        {-3, "-3"},
        {0, "0"},
        {-0.0, "-0"},
        {12.5, "12.5"},
        {0.30000000000000004, "0.30000000000000004"},
        {1e21, "1000000000000000000000"},
        {123456789.125, "123456789.125"},
        {1e-7, "0.0000001"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
        {-std::nan(""), "nan"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_number(c.value), c.text);
    }
    // The smallest subnormal is about 4.94e-324, and the single digit 5 is enough to identify it.
    // It stands at decimal place 324, behind 323 zeros.
    EXPECT_EQ(format_number(std::numeric_limits<double>::denorm_min()), "0." + std::string(323, '0') + "5");
    // 309 digits for a magnitude near 1.8e308, plus the minus sign.
    EXPECT_EQ(format_number(std::numeric_limits<double>::lowest()).size(), 310u);
}

// Every finite double, written and read back, is the same double.
TEST(FormatNumber, ReadsBackToTheSameBits) {
    // The fixed seed gives the same values on every run. Using raw 64-bit patterns spreads the
    // values over all exponents, subnormals included.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200'000; ++i) {
        double value = std::bit_cast<double>(random());
        if (!std::isfinite(value)) continue;
        std::string const text = format_number(value);
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        auto back = parse_decimal(text);
        ASSERT_TRUE(back) << text;
        // Comparing bits rather than values also tells -0 from 0.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(value)) << text;
    }
}

TEST(TrimWhiteSpace, EveryWhiteSpaceCharacterAtBothEnds) {
    char const* const white[] = {" ",      "\t",     "\n",     "\v",     "\f",     "\r",     "\u0085",
                                 "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
                                 "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
                                 "\u2029", "\u202F", "\u205F", "\u3000"};
    for (char const* w : white) {
        SCOPED_TRACE(w);
        // The copy of w between the letters must survive, since only the ends are trimmed.
        // Doubling w at each end shows that trimming repeats.
        std::string const text = std::string(w) + w + "a" + w + "b" + w + w;
        EXPECT_EQ(trim_white_space(text), std::string("a") + w + "b");
        EXPECT_EQ(trim_white_space(std::string(w) + w), "");
    }
    // Neighbours of white-space characters, and NUL, stay.
    char const* const kept[] = {"\u200B", "\u180E", "\uFEFF", "\u0084", "\u00A1",
                                "\u2030", "\u205E", "\u3001", "\u1681"};
    // Several of these differ from a white-space character only in their last UTF-8 byte: U+200B
    // is E2 80 8B, U+200A is E2 80 8A. A match on leading bytes alone would eat them.
    for (char const* k : kept) {
        SCOPED_TRACE(k);
        EXPECT_EQ(trim_white_space(std::string(" ") + k + " "), k);
    }
    EXPECT_EQ(trim_white_space("\0 a \0"s), "\0 a \0"s);
    EXPECT_EQ(trim_white_space(""), "");
    // Bytes that are not UTF-8 are left alone without reading past the text.
    EXPECT_EQ(trim_white_space("\xE2\x80"), "\xE2\x80");
    // 80 80 is also the tail of U+2000 (E2 80 80), so a scan from the end must check that a third
    // byte exists before looking at it.
    EXPECT_EQ(trim_white_space("\x80\x80 "), "\x80\x80");
}

// ASCII is found by words, halves of words and single bytes as the length
// asks: a byte beyond ASCII must be seen at every place of every length.
TEST(IsAscii, SeesAByteBeyondAsciiAnywhere) {
    for (std::size_t length = 0; length <= 140; ++length) {
        std::string const plain(length, 'a');
        ASSERT_TRUE(is_ascii(plain)) << length;
        for (std::size_t at = 0; at < length; ++at) {
            std::string text = plain;
            // The values run from 0x80 at place 0 to 0xFF at place 127, then start over, so the
            // high bit is always set.
            text[at] = static_cast<char>(0x80 + at % 0x80);
            ASSERT_FALSE(is_ascii(text)) << length << " " << at;
            // The byte just past the text is not looked at.
            ASSERT_TRUE(is_ascii(std::string_view(text).substr(0, at)));
        }
    }
}

TEST(HasByteOrderMark, OnlyTheThreeMarks) {
    EXPECT_TRUE(has_byte_order_mark("\xEF\xBB\xBFx"));
    EXPECT_TRUE(has_byte_order_mark("\xFF\xFE"));
    EXPECT_TRUE(has_byte_order_mark("\xFE\xFF"));
    // The refusals are near misses: a cut mark, a wrong second byte, a wrong first byte.
    EXPECT_FALSE(has_byte_order_mark("\xEF\xBB"));
    EXPECT_FALSE(has_byte_order_mark("\xFF\xFF"));
    EXPECT_FALSE(has_byte_order_mark("\xEE\xBB\xBF"));
    EXPECT_FALSE(has_byte_order_mark(""));
    EXPECT_FALSE(has_byte_order_mark("R001"));
}

TEST(DecodeText, ByteOrderMarksAndCodePage) {
    struct Case {
        char const* name;
        std::string bytes;
        std::string text;
    };
    // Without a mark, bytes are read as windows-1256. The pair 3D D8 00 DE holds the units D83D
    // and DE00, giving 0x10000 + (0x3D << 10) + 0x200 = U+1F600. Literals are split before a
    // letter such as A because a hex escape swallows every hex digit after it.
    const Case cases[] = {
        {"empty", "", ""},
        {"ASCII", "Paie 2024", "Paie 2024"},
        {"alef", "\xC7", "\u0627"},
        {"euro and private letters", "\x80\x81\x8D\xFF", "\u20AC\u067E\u0686\u06D2"},
        {"UTF-8 mark", "\xEF\xBB\xBF\xD8\xA7", "\u0627"},
        {"UTF-8 mark only once", "\xEF\xBB\xBF\xEF\xBB\xBF", "\uFEFF"},
        {"UTF-8 mark then bad bytes", "\xEF\xBB\xBF\xC3", "\uFFFD"},
        {"cut UTF-8 mark is windows-1256", "\xEF\xBB", "\u00EF\u00BB"},
        {"UTF-16LE", "\xFF\xFE"s + "A\0"s, "A"},
        {"UTF-16BE", "\xFE\xFF\0A"s, "A"},
        {"UTF-16LE pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\U0001F600"},
        {"UTF-16BE pair", "\xFE\xFF\xD8\x3D\xDE\x00"s, "\U0001F600"},
        {"UTF-16 odd byte", "\xFF\xFE"s + "A\0B"s, "A\uFFFD"},
        {"UTF-16 lone lead at end", "\xFF\xFE\x3D\xD8"s, "\uFFFD"},
        {"UTF-16 lone lead then odd byte: one replacement", "\xFF\xFE\x3D\xD8Z"s, "\uFFFD"},
        {"UTF-16 lone lead then letter", "\xFF\xFE\x3D\xD8"s + "A\0"s, "\uFFFDA"},
        {"UTF-16 lone trail", "\xFF\xFE\x00\xDE"s + "A\0"s, "\uFFFDA"},
        {"UTF-16 two leads then trail", "\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE"s, "\uFFFD\U0001F600"},
        {"UTF-16 mark only", "\xFF\xFE", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_text(c.bytes), c.text);
        // The std::byte overload must agree with the character one; passing the size explicitly
        // keeps embedded NULs.
        EXPECT_EQ(decode_text(std::as_bytes(std::span(c.bytes.data(), c.bytes.size()))), c.text);
    }
}

TEST(DecodeUtf8, MaximalSubpartsBecomeOneReplacementEach) {
    struct Case {
        char const* name;
        std::string bytes;
        std::string text;
    };
    // A cut sequence that was valid so far gives one replacement: E2 82 becomes a single U+FFFD.
    // E0 must be followed by A0 to BF, so in E0 80 AF the lead ends at once and each byte is
    // replaced alone. Unlike decode_text, a leading mark is kept.
    const Case cases[] = {
        {"valid", "a\xD8\xA7\xE2\x82\xAC\xF0\x9F\x98\x80", "a\u0627\u20AC\U0001F600"},
        {"mark kept", "\xEF\xBB\xBFx", "\uFEFFx"},
        {"lone continuation", "\x80", "\uFFFD"},
        {"two continuations", "\x80\xBF", "\uFFFD\uFFFD"},
        {"cut two-byte", "\xC3", "\uFFFD"},
        {"cut three-byte", "\xE2\x82", "\uFFFD"},
        {"cut four-byte", "\xF0\x9F\x98", "\uFFFD"},
        {"cut then ASCII", "\xF0\x9F\x98"s + "a", "\uFFFDa"},
        {"overlong two-byte", "\xC0\xAF", "\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F5 lead", "\xF5\x80", "\uFFFD\uFFFD"},
        {"FF", "\xFF", "\uFFFD"},
        {"lead then lead", "\xE2\xE2\x82\xAC", "\uFFFD\u20AC"},
        {"NUL kept", "\0a"s, "\0a"s},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_utf8(c.bytes), c.text);
    }
}

// The dBase writer encodes with the reader's code page; every character of
// the upper half survives the trip.
TEST(Windows1256, WriterAndReaderAgree) {
    // The counter is wider than a byte; an unsigned char would wrap after 0xFF and the loop would
    // not end.
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        std::string const one(1, static_cast<char>(byte));
        // A single byte is shorter than any byte order mark, so it is always decoded by the code
        // page.
        std::string const text = decode_text(one);
        EXPECT_EQ(dbfwrite::to_windows_1256(text), one) << std::hex << byte;
    }
    // Characters outside the code page, and malformed input, become '?'.
    struct Case {
        std::string utf8;
        std::string bytes;
    };
    // The writer marks malformed input byte by byte: E2 82 gives two question marks, where
    // decode_utf8 gives one replacement.
    const Case cases[] = {
        {"a\u0627b", "a\xC7"s + "b"}, {"\U0001F600", "?"}, {"\u4E2D", "?"}, {"\xC3", "?"},
        {"a\x80"s + "b", "a?b"},      {"\xE2\x82", "??"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(dbfwrite::to_windows_1256(c.utf8), c.bytes);
    }
}

}  // namespace
}  // namespace quartalo::dbf
