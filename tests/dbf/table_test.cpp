/*
 * Tests for the table reader, from opening a file through stepping over its records to the value
 * each field gives. A test builds a table as a byte string, by hand with raw_header and
 * raw_descriptor or through TableBuilder, and often patches lengths or counts in it. The bytes
 * then go to a scratch folder as T.DTA and are opened, so patches have to come before the write.
 * Records are read with next_record, read_all or next_record_view and compared with literal
 * values, or with a second way of reaching the same result. The accessor tests build a DbfRecord
 * directly and need no file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <type_traits>

#include "base/file.h"
#include "dbf/dbf.h"
#include "dbf/text.h"
#include "fixture.h"
#include "test_system.h"

namespace quartalo::dbf {
namespace {

using dbfwrite::FieldSpec;
using dbfwrite::MemoBuilder;
using dbfwrite::TableBuilder;
using testing::put_u16le;
using testing::read_all;
using testing::ScratchFolder;
using testing::value_of;

// A table holds an open file and a position in it, so it has a single owner. Moving is the one way
// to hand it on, and these checks keep that move from throwing. A member that can be copied but
// not moved would break the build here.
static_assert(!std::is_copy_constructible_v<DbfTable>);
static_assert(!std::is_copy_assignable_v<DbfTable>);
static_assert(std::is_nothrow_move_constructible_v<DbfTable>);
static_assert(std::is_nothrow_move_assignable_v<DbfTable>);

// A 32-byte header with the given lengths, the record count left at 0.
std::string raw_header(std::uint16_t header_length, std::uint16_t record_length) {
    // Starts from zeros, so whatever is not set below stays 0. Bytes 8 and 9 hold the header
    // length and bytes 10 and 11 the record length, low byte first: a length of 97 is stored as 61
    // 00 in hexadecimal.
    std::string header(32, '\0');
    header[0] = 0x03;
    put_u16le(header, 8, header_length);
    put_u16le(header, 10, record_length);
    return header;
}

// Builds one 32-byte field descriptor: name from byte 0, type at byte 11, length at byte 16. The
// name may take at most 11 bytes, since the type is written afterwards and would overwrite a
// twelfth. Unused name bytes stay NUL.
std::string raw_descriptor(std::string_view name, char type, std::uint8_t length) {
    std::string descriptor(32, '\0');
    descriptor.replace(0, name.size(), name);
    descriptor[11] = type;
    descriptor[16] = static_cast<char>(length);
    return descriptor;
}

// Writes to the same file name on each call, so a table opened earlier from this folder should be
// gone before the next call. The folder has to outlive the returned table.
Result<DbfTable> open_bytes(ScratchFolder const& folder, std::string_view bytes) {
    return open_table(folder.write("T.DTA", bytes));
}

// Gives 0 when the system cannot tell the number of open handles, which looks like a real count. A
// caller therefore has to check open_handle_count itself first, as the test of closed files does
// before it skips.
std::size_t open_descriptor_count() {
    std::optional<std::size_t> const count = test_support::open_handle_count();
    return count ? *count : 0;
}

// The number of fields follows from the header length alone, as (length - 33) / 32 rounded down.
// For 96 that is 63 / 32 = 1, for 97 it is 64 / 32 = 2. The first record starts at the header
// length, not right after the terminator.
TEST(OpenTable, HeaderLengthDecidesDescriptorsAndFirstRecord) {
    struct Case {
        char const* name;
        std::uint16_t header_length;
        std::size_t descriptors_written;
        std::size_t fields;
    };
    const Case cases[] = {
        {"33: header and terminator only", 33, 0, 0},
        {"65: one descriptor", 65, 1, 1},
        {"66: one descriptor and a spare byte", 66, 1, 1},
        {"96: one descriptor, count rounded down", 96, 1, 1},
        {"97: two descriptors", 97, 2, 2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        std::string bytes = raw_header(c.header_length, 3);
        for (std::size_t i = 0; i < c.descriptors_written; ++i)
            bytes += raw_descriptor(i == 0 ? "A" : "B", 'C', 1);
        bytes += '\r';
        // Fills up to the announced length: nothing is added for 33, 65 and 97, one byte for 66
        // and 31 bytes for 96. Were these bytes taken for data, the records after them would be
        // out of step.
        bytes.resize(c.header_length, '\x77');  // spare bytes, never read as data
        // Three records of three bytes each: a live one, a deleted one marked by the star, and a
        // live one. That is why two records are expected whatever the number of fields. With one
        // field, the y is simply not covered by a descriptor.
        bytes += " xy*zz xy";
        auto table = open_bytes(folder, bytes);
        ASSERT_TRUE(table) << table.error();
        EXPECT_EQ(table->fields().size(), c.fields);
        auto records = read_all(*table);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].fields.size(), c.fields);
        if (c.fields >= 1) {
            EXPECT_EQ(value_of(records[0], "A"), DbfValue(Text{"x"}));
            EXPECT_EQ(value_of(records[1], "A"), DbfValue(Text{"x"}));
        }
        if (c.fields == 2) {
            EXPECT_EQ(value_of(records[0], "B"), DbfValue(Text{"y"}));
        }
    }
}

// Below 33 bytes a header cannot hold its terminator: the table has no
// fields and its records start at the header length, whatever it says.
TEST(OpenTable, HeaderLengthBelowMinimumGivesNoFields) {
    // Each length makes the records start inside or right after the 32 header bytes. For 0 the
    // header itself is read as records: 44 bytes give 11 records of 4, and the one at byte 36
    // begins with a star, leaving 10 live.
    for (std::uint16_t header_length :
         {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{20}, std::uint16_t{31}, std::uint16_t{32}}) {
        SCOPED_TRACE(header_length);
        ScratchFolder folder;
        std::string bytes = raw_header(header_length, 4);
        bytes += "    ****    ";
        auto table = open_bytes(folder, bytes);
        ASSERT_TRUE(table) << table.error();
        EXPECT_TRUE(table->fields().empty());
        std::size_t const data = bytes.size() - header_length;
        std::size_t live = 0;
        // Works out the expected count from the bytes, stepping by the record length of 4 and
        // leaving out a cut last record. For 31 the steps fall on 31, 35 and 39; byte 39 is a
        // star, so two are live.
        for (std::size_t at = header_length; at + 4 <= bytes.size(); at += 4) live += bytes[at] != '*';
        auto records = read_all(*table);
        EXPECT_EQ(records.size(), live) << "data bytes " << data;
        for (auto const& r : records) EXPECT_TRUE(r.fields.empty());
    }
}

TEST(OpenTable, FailuresCarryTheirTexts) {
    ScratchFolder folder;
    // 96 bytes under a header that announces 97: both descriptors are there and only the
    // terminator is missing. Cut by one more byte, the same string fails at the second descriptor
    // instead, which separates the two texts.
    std::string const two_fields =
        raw_header(97, 3) + raw_descriptor("A", 'C', 1) + raw_descriptor("B", 'C', 1);
    struct Case {
        char const* name;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"empty file", "", "Cannot read header: unexpected end of file"},
        {"31 header bytes", raw_header(33, 1).substr(0, 31), "Cannot read header: unexpected end of file"},
        {"header only, one descriptor announced", raw_header(65, 2),
         "Cannot read field descriptor: unexpected end of file"},
        {"second descriptor cut", two_fields.substr(0, 32 + 32 + 31),
         "Cannot read field descriptor: unexpected end of file"},
        {"no terminator", two_fields, "Cannot read header terminator: unexpected end of file"},
        {"no terminator, no fields", raw_header(33, 1),
         "Cannot read header terminator: unexpected end of file"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = open_bytes(folder, c.bytes);
        ASSERT_FALSE(table);
        EXPECT_EQ(table.error(), c.error);
    }

    std::string const missing = folder.file("NONE.DTA");
    // When the file cannot be opened, the text names the path exactly as it was passed in,
    // followed by the system's own error text and code.
    auto table = open_table(missing);
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error(), "Cannot open " + missing + ": " +
                                 base::error_text_with_code(test_support::missing_file_error()));

    // A folder is reported as a header that cannot be read, not as a file that cannot be opened.
    // The text carries the system's error, which sets it apart from the plain end-of-file text of
    // a short file.
    std::filesystem::create_directory(folder.file("DIR.DTA"));
    table = open_table(folder.file("DIR.DTA"));
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error(),
              "Cannot read header: " + base::error_text_with_code(test_support::folder_read_error()));
}

TEST(OpenTable, ClosesItsFilesOnEveryPath) {
    ScratchFolder folder;
    std::string const good = TableBuilder({{"A", 'C', 2}}).add({"x"}).bytes();
    if (!test_support::open_handle_count()) GTEST_SKIP() << "the system does not tell the open files";
    // Taken after the scratch folder exists and the skip check has run, so that later differences
    // come from the tables alone.
    std::size_t const before = open_descriptor_count();
    {
        auto table = open_bytes(folder, good);
        ASSERT_TRUE(table);
        EXPECT_EQ(open_descriptor_count(), before + 1);
        // The move must leave one owner of the handle. When the block ends, both the moved-from
        // result and the new table are destroyed, and the count has to be back where it started.
        DbfTable moved = std::move(table).value();
        EXPECT_EQ(read_all(moved).size(), 1u);
    }
    EXPECT_EQ(open_descriptor_count(), before);
    // The header announces a descriptor that is not there, so opening fails after the file was
    // already open. The count on the next line shows that this early way out closes it too.
    EXPECT_FALSE(open_bytes(folder, raw_header(65, 2)));
    EXPECT_EQ(open_descriptor_count(), before);
}

TEST(NextRecord, SkipsDeletedAndEndsWhereDataEnds) {
    ScratchFolder folder;
    TableBuilder builder({{"A", 'C', 3}});
    // Of the four flag bytes used here only the star marks a deleted record. A blank, an
    // exclamation mark and a NUL all count as live, so of five records four are read.
    builder.add({"one"}).add({"two"}, true).add_raw('!', "thr").add_raw('\0', "fou").add({"fiv"});
    std::string const full = builder.bytes(false);
    std::uint16_t const record_length = builder.record_length();

    struct Case {
        char const* name;
        std::string bytes;
        std::vector<std::string> texts;
    };
    // The end is found by whether a whole record still fits, here 4 bytes. A trailing end-of-file
    // byte is too short to be one, and so is a last record of which only the flag is left. Taking
    // off all five records leaves just the header.
    const Case cases[] = {
        {"no end marker", full, {"one", "thr", "fou", "fiv"}},
        {"trailing 0x1A", full + '\x1A', {"one", "thr", "fou", "fiv"}},
        {"last record cut short", full.substr(0, full.size() - 1), {"one", "thr", "fou"}},
        {"cut inside the flag of the last",
         full.substr(0, full.size() - record_length + 1),
         {"one", "thr", "fou"}},
        {"no records", full.substr(0, full.size() - 5u * record_length), {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = open_bytes(folder, c.bytes);
        ASSERT_TRUE(table) << table.error();
        std::vector<std::string> texts;
        for (auto const& r : read_all(*table)) texts.push_back(field_text(r, "A"));
        EXPECT_EQ(texts, c.texts);
        // End of data stays the end.
        for (int i = 0; i < 3; ++i) {
            // Asking again at the end is allowed: it gives success with no record each time, not a
            // failure.
            auto again = next_record(*table);
            ASSERT_TRUE(again);
            EXPECT_FALSE(again->has_value());
        }
    }
}

TEST(NextRecord, HeaderRecordCountIsNotUsed) {
    ScratchFolder folder;
    std::string bytes = TableBuilder({{"A", 'C', 1}}).add({"a"}).add({"b"}).bytes();
    for (std::uint32_t count : {0u, 1u, 1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        // Stores the count in bytes 4 to 7, low byte first, so 1000 becomes E8 03 00 00 in
        // hexadecimal. Too low a count must not stop the reading early, nor too high a one make it
        // fail.
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(count >> (8 * i));
        auto table = open_bytes(folder, bytes);
        ASSERT_TRUE(table);
        EXPECT_EQ(read_all(*table).size(), 2u);
    }
}

TEST(NextRecord, RecordLengthZeroGivesNoRecords) {
    ScratchFolder folder;
    std::string bytes = TableBuilder({{"A", 'C', 1}}).add({"a"}).add({"b"}).bytes();
    // With a length of 0 the reader would never move forward, so it must report the end at once
    // rather than give empty records without end.
    put_u16le(bytes, 10, 0);
    auto table = open_bytes(folder, bytes);
    ASSERT_TRUE(table);
    EXPECT_TRUE(read_all(*table).empty());
}

// Many records, a wide record and the maximal record length, so that records
// straddle every boundary of the reader's read-ahead.
TEST(NextRecord, LongTablesReadEveryRecordInOrder) {
    struct Case {
        char const* name;
        std::vector<FieldSpec> fields;
        std::size_t count;
    };
    // 256 fields of 255 bytes make 65,280, the last one of 254 brings that to 65,534, and the flag
    // byte makes 65,535, the largest length a 16-bit field can hold. One byte more would not fit
    // in the header.
    std::vector<FieldSpec> widest;
    for (int i = 0; i < 257; ++i) widest.push_back({"F" + std::to_string(i), 'C', 255});
    widest.back().length = 254;  // 65,535 bytes with the flag
    const Case cases[] = {
        {"short records", {{"N", 'N', 7}, {"C", 'C', 5}}, 60'000},
        {"odd length near the read size", {{"N", 'N', 7}, {"C", 'C', 250}, {"D", 'C', 255}}, 2'000},
        {"maximal record length", widest, 9},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        TableBuilder builder(c.fields);
        for (std::size_t i = 0; i < c.count; ++i) {
            // The first field numbers the record and the others repeat with a period of 97.
            // Checking the first and the last field therefore shows a record that was skipped,
            // doubled or put together from misplaced bytes.
            std::vector<std::string> values(c.fields.size(), "v" + std::to_string(i % 97));
            values[0] = std::to_string(i);
            builder.add(values, i % 11 == 3);
        }
        std::string bytes = builder.bytes();
        // One of the two bytes is the end marker, the other the final byte of the last record.
        // That record is no longer whole and must not be given.
        bytes.resize(bytes.size() - 2);  // cut inside the last record
        auto table = open_bytes(folder, bytes);
        ASSERT_TRUE(table) << table.error();
        std::size_t expected = 0;
        std::size_t seen = 0;
        // Walks the records next to the expected number, which jumps over the deleted ones: 2 is
        // followed by 4, since 3 % 11 is 3.
        for (auto const& r : read_all(*table)) {
            while (expected % 11 == 3) ++expected;
            ASSERT_EQ(field_text(r, c.fields[0].name), std::to_string(expected));
            ASSERT_EQ(field_text(r, c.fields.back().name), "v" + std::to_string(expected % 97));
            ++expected;
            ++seen;
        }
        // The loop above would not notice records missing at the end, so the total is checked as
        // well. Of the nine widest records, number 8 is cut and number 3 deleted, which leaves 7.
        std::size_t live = 0;
        for (std::size_t i = 0; i + 1 < c.count; ++i) live += i % 11 != 3;
        EXPECT_EQ(seen, live);
    }
}

// One field as stored and the value it must give. The size of bytes becomes the length of the
// field, so it can be 255 at most and no padding is added.
struct FieldCase {
    char const* name;
    char type;
    std::string bytes;
    DbfValue expected;
};

// GoogleTest finds this through the type of its argument and uses it to show a case by name.
// Otherwise it would dump the bytes of the struct.
void PrintTo(FieldCase const& c, std::ostream* out) {
    *out << c.name;
}

class FieldDecoding : public ::testing::TestWithParam<FieldCase> {};

// Writes a table with a single field and a single live record for each case. No memo file is put
// beside it, so a memo field can only give Null here.
TEST_P(FieldDecoding, GivesTheValue) {
    FieldCase const& c = GetParam();
    ScratchFolder folder;
    TableBuilder builder({{"F", c.type, static_cast<std::uint8_t>(c.bytes.size())}});
    builder.add_raw(' ', c.bytes);
    auto table = open_bytes(folder, builder.bytes());
    ASSERT_TRUE(table) << table.error();
    auto records = read_all(*table);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].fields.size(), 1u);
    EXPECT_EQ(records[0].fields[0].second, c.expected);
}

using namespace std::string_literals;

// Character fields, and fields of types without a rule of their own, decode as windows-1256 unless
// they begin with a byte-order mark. Dates and numbers decode as UTF-8, so a lone FF byte there
// becomes U+FFFD. A number must parse as a whole after trimming, or it is Null. Literals with NULs
// need the s suffix to keep their full length, and some are split because a hex escape would
// otherwise swallow a following A or b.
const FieldCase field_cases[] = {
    {"character blanks", 'C', "     ", Null{}},
    {"character trimmed", 'C', "  ABC  ", Text{"ABC"}},
    {"character windows-1256 alef", 'C', "\xC7 ", Text{"\u0627"}},
    {"character windows-1256 word", 'C', "\xE3\xCD\xE3\xCF", Text{"\u0645\u062D\u0645\u062F"}},
    {"character no-break spaces trimmed", 'C', "\xA0"s + "AB\xA0", Text{"AB"}},
    {"character tabs and line ends trimmed", 'C', "\t\r\nA B\x0B\x0C", Text{"A B"}},
    {"character UTF-8 mark", 'C', "\xEF\xBB\xBF\xD8\xA7"s + "b ", Text{"\u0627b"}},
    {"character UTF-16LE mark", 'C', "\xFF\xFE"s + "A\0\x27\x06"s, Text{"A\u0627"}},
    {"character UTF-16BE mark", 'C', "\xFE\xFF\0A\x06\x27"s, Text{"A\u0627"}},
    {"character NULs kept", 'C', "A\0B\0\0"s, Text{"A\0B\0\0"s}},
    {"character only NULs", 'C', "\0\0"s, Text{"\0\0"s}},
    {"date eight digits", 'D', "20240131", Date{"20240131"}},
    {"date trimmed, not checked", 'D', " 2024-13 ", Date{"2024-13"}},
    {"date blank", 'D', "        ", Null{}},
    {"date invalid UTF-8", 'D', "2024\xFF", Date{"2024\uFFFD"}},
    {"logical Y", 'L', "Y", Logical{true}},
    {"logical y", 'L', "y", Logical{true}},
    {"logical T", 'L', "T", Logical{true}},
    {"logical t", 'L', "t", Logical{true}},
    {"logical N", 'L', "N", Logical{false}},
    {"logical F", 'L', "F", Logical{false}},
    {"logical blank", 'L', " ", Logical{false}},
    {"logical ?", 'L', "?", Logical{false}},
    {"logical looks at first byte only", 'L', "NY", Logical{false}},
    {"numeric padded", 'N', "   12.50", Number{12.5}},
    {"numeric padded after", 'N', "12.50   ", Number{12.5}},
    {"numeric negative", 'N', "      -3", Number{-3}},
    {"numeric trailing point", 'N', "      5.", Number{5}},
    {"numeric leading point", 'N', "      .5", Number{0.5}},
    {"numeric exponent", 'N', "  1.5E+3", Number{1500}},
    {"numeric infinity", 'N', "-Infinity", Number{-HUGE_VAL}},
    {"numeric no-break space trimmed", 'N', "\xC2\xA0"s + "7", Number{7}},
    {"numeric decimal comma", 'N', "   12,50", Null{}},
    {"numeric blank", 'N', "        ", Null{}},
    {"numeric inner blank", 'N', " 1 000", Null{}},
    {"numeric stars of an overflowing writer", 'N', "********", Null{}},
    {"numeric lone sign", 'N', "       -", Null{}},
    {"numeric lone point", 'N', "       .", Null{}},
    {"numeric invalid UTF-8", 'N', "  12\xFF", Null{}},
    {"F is read as text", 'F', "12.5    ", Text{"12.5"}},
    {"unknown type read as text", 'X', " \xC7 ", Text{"\u0627"}},
    {"type letters are case-sensitive", 'n', "   12.50", Text{"12.50"}},
    {"memo without memo file", 'M', "         1", Null{}},
};

// Cases are numbered by their position in the array, so one put in the middle changes the test
// names of those after it.
INSTANTIATE_TEST_SUITE_P(Fields, FieldDecoding, ::testing::ValuesIn(field_cases));

// Kept apart from the table of cases because NaN is not equal to itself, so an equality check
// against an expected value would fail even when the reading is right.
TEST(NextRecord, NumericNotANumberReads) {
    ScratchFolder folder;
    auto table = open_bytes(folder, TableBuilder({{"N", 'N', 5}}).add({"-NaN"}).bytes());
    ASSERT_TRUE(table);
    auto records = read_all(*table);
    ASSERT_EQ(records.size(), 1u);
    auto const* number = std::get_if<Number>(&records[0].fields[0].second);
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(std::isnan(number->value));
}

TEST(OpenTable, FieldNamesAsStored) {
    ScratchFolder folder;
    // Five descriptors give a header length of 193, and five one-byte fields plus the flag give a
    // record length of 6.
    std::string bytes = raw_header(32 + 5 * 32 + 1, 6);
    bytes += raw_descriptor("NOM\0\0\0\0\0\0\0\0"s, 'C', 1);
    bytes += raw_descriptor("nom_Mixte", 'C', 1);
    bytes += raw_descriptor("A\0B"s, 'C', 1);
    bytes += raw_descriptor("ELEVEN_CHAR", 'C', 1);  // no NUL at all
    bytes += raw_descriptor("N\xC9"s + "E", 'C', 1);
    bytes += '\r';
    auto table = open_bytes(folder, bytes);
    ASSERT_TRUE(table) << table.error();
    std::vector<std::string> names;
    for (auto const& f : table->fields()) names.push_back(f.name);
    // NULs at the end of a name are dropped while one between letters stays, and a name that fills
    // all 11 bytes needs none. Names decode as UTF-8, so the lone C9 byte becomes U+FFFD, and the
    // case of letters is kept.
    EXPECT_EQ(names, (std::vector<std::string>{"NOM", "nom_Mixte", "A\0B"s, "ELEVEN_CHAR", "N\uFFFDE"}));
    EXPECT_EQ(table->fields()[0].type, 'C');
    EXPECT_EQ(table->fields()[0].length, 1);
    EXPECT_EQ(table->record_length(), 6);
}

// Descriptors may claim more than the record holds. Fields that do not fit
// whole are Null; those before them still decode.
TEST(NextRecord, FieldsPastTheRecordAreNull) {
    ScratchFolder folder;
    TableBuilder builder({{"A", 'C', 2}, {"B", 'N', 3}, {"C", 'L', 1}, {"E", 'L', 0}, {"D", 'C', 4}});
    // The fields start at bytes 1, 3, 6, 7 and 7, and the last ends at byte 11. The fourth has
    // length 0, so it takes no byte and is Null even when the record length is right.
    builder.add_raw(' ', "ab12 YDDDD");
    std::string bytes = builder.bytes(false);
    struct Case {
        std::uint16_t record_length;
        std::vector<DbfValue> values;
    };
    // A field decodes only when its end lies within the record length. At 7 the flag in byte 6
    // still fits and the last field does not; at 6 that flag is lost as well; at 3 just the first
    // field is left.
    const Case cases[] = {
        {11, {Text{"ab"}, Number{12}, Logical{true}, Null{}, Text{"DDDD"}}},
        {10, {Text{"ab"}, Number{12}, Logical{true}, Null{}, Null{}}},
        {7, {Text{"ab"}, Number{12}, Logical{true}, Null{}, Null{}}},
        {6, {Text{"ab"}, Number{12}, Null{}, Null{}, Null{}}},
        {3, {Text{"ab"}, Null{}, Null{}, Null{}, Null{}}},
        {1, {Null{}, Null{}, Null{}, Null{}, Null{}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.record_length);
        // Only the announced length changes; the data bytes are the same in each case.
        put_u16le(bytes, 10, c.record_length);
        auto table = open_bytes(folder, bytes);
        ASSERT_TRUE(table);
        // Just the first record is checked, because a shortened length makes the reader take the
        // remaining bytes for further records that mean nothing here.
        auto first = next_record(*table);
        ASSERT_TRUE(first);
        ASSERT_TRUE(first->has_value());
        std::vector<DbfValue> values;
        for (auto const& [name, value] : (*first)->fields) values.push_back(value);
        EXPECT_EQ(values, c.values);
    }
}

TEST(Accessors, LookUpByNameIgnoringAsciiCase) {
    DbfRecord record;
    // Two names that differ only in case, to show that the first one wins even when the spelling
    // asked for is exactly that of the second elsewhere in the record. The third has letters
    // outside ASCII.
    record.fields = {{"NOM", Text{"first"}}, {"Nom", Text{"second"}}, {"\xC3\x89T\xC3\x89", Text{"accent"}}};
    struct Case {
        char const* asked;
        std::string text;
    };
    // Names must match over their full length: blanks are not trimmed and a beginning is not
    // enough. The T in the accented name folds, the accented letters around it do not. A name that
    // is not found gives empty text.
    const Case cases[] = {
        {"NOM", "first"},
        {"nom", "first"},
        {"nOm", "first"},
        {"\xC3\x89T\xC3\x89", "accent"},
        {"\xC3\x89t\xC3\x89", "accent"},
        {"NOM ", ""},
        {" NOM", ""},
        {"NO", ""},
        {"\xC3\xA9T\xC3\xA9", ""},
        {"", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(field_text(record, c.asked), c.text);
    }
}

TEST(Accessors, AnswerByValueKind) {
    struct Case {
        char const* name;
        DbfValue value;
        std::string text;
        double number;
        bool flag;
    };
    double const nan = std::nan("");
    // Text gives a number only if all of it parses, so a leading blank makes it 0. Text is a true
    // flag only for 1, T or y among these cases, so 12.5 is false as text, while a Number is true
    // whenever it is not zero. A Logical has no numeric value, not even 1 for true.
    const Case cases[] = {
        {"text", Text{"abc"}, "abc", 0, false},
        {"text number", Text{"12.5"}, "12.5", 12.5, false},
        {"text padded number", Text{" 12.5"}, " 12.5", 0, false},
        {"text 1", Text{"1"}, "1", 1, true},
        {"text T", Text{"T"}, "T", 0, true},
        {"text y", Text{"y"}, "y", 0, true},
        {"text YES", Text{"YES"}, "YES", 0, false},
        {"text N", Text{"N"}, "N", 0, false},
        {"date", Date{"20240131"}, "20240131", 0, false},
        {"number 100", Number{100}, "100", 100, true},
        {"number 1234.5", Number{1234.5}, "1234.5", 1234.5, true},
        {"number 0.1", Number{0.1}, "0.1", 0.1, true},
        {"number -3", Number{-3}, "-3", -3, true},
        {"number 0", Number{0}, "0", 0, false},
        {"logical true", Logical{true}, "T", 0, true},
        {"logical false", Logical{false}, "F", 0, false},
        {"null", Null{}, "", 0, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        DbfRecord record;
        record.fields = {{"F", c.value}};
        EXPECT_EQ(field_text(record, "f"), c.text);
        EXPECT_EQ(field_number(record, "f"), c.number);
        EXPECT_EQ(field_flag(record, "f"), c.flag);
        // A field that does not exist answers just like Null: empty text, 0 and false. A caller
        // cannot tell the two apart through these functions.
        EXPECT_EQ(field_text(record, "G"), "");
        EXPECT_EQ(field_number(record, "G"), 0);
        EXPECT_FALSE(field_flag(record, "G"));
    }
    // NaN needs its own check, since it never compares equal. It counts as a true flag because it
    // is not equal to zero.
    DbfRecord record;
    record.fields = {{"F", Number{nan}}};
    EXPECT_TRUE(field_flag(record, "F"));
    EXPECT_TRUE(std::isnan(field_number(record, "F")));
    EXPECT_EQ(field_text(record, "F"), "nan");
}

// A record read as a view gives each field exactly what next_record gives,
// whatever the field's type: the same value, and the text of field_text
// trimmed, memo text included; its stored text decodes, trimmed, to that
// same text.
TEST(RecordView, GivesWhatNextRecordGives) {
    // The three memos take different ways through decoding: windows-1256 bytes ending in a
    // no-break space, UTF-8 behind a byte-order mark, and white space only. Records four and five
    // point at blocks 0 and -1 instead.
    MemoBuilder memo;
    std::string const plain = std::to_string(memo.add("R001 100\r\n\xC7\xA0"));
    std::string const marked = std::to_string(memo.add("\xEF\xBB\xBFR001 7"));
    std::string const blank = std::to_string(memo.add(" \r\n "));
    TableBuilder builder({{"C", 'C', 12},
                          {"N", 'N', 10},
                          {"F", 'F', 8},
                          {"D", 'D', 8},
                          {"L", 'L', 1},
                          {"M", 'M', 10},
                          {"X", 'X', 4},
                          {"CUT", 'C', 20}});
    builder.add({"  ABC  ", "12.50", "1.25", "20240131", "Y", plain, "x", "tail"});
    builder.add({"\xC7\xE1 ", "-3", "", "", "N", marked, "", ""});
    builder.add({"\xEF\xBB\xBF\xC3\xA9 ", "bad", "x", " 2024 ", "?", blank, "\xA0", ""});
    builder.add({"", "", "", "", "", "0", "", ""});
    builder.add({"\xA0 x \xA0", "1e400", "nan", "", "T", "-1", "", ""});
    std::string bytes = builder.bytes();
    // The eighth descriptor starts at byte 256 and its length is 16 bytes further on. The field
    // begins at byte 54 of a 74-byte record, so 255 bytes cannot fit and it must come out the same
    // way from both readers.
    bytes[32 + 7 * 32 + 16] = '\xFF';  // CUT claims 255 bytes, past the end of the record
    ScratchFolder folder;
    folder.write("T.DBT", memo.bytes());
    std::string const path = folder.write("T.DTA", bytes);

    // Two tables on one file, each with its own position: the first is read to its end up front,
    // the second then steps along with the stored records.
    auto decoded = open_table(path);
    auto viewed = open_table(path);
    ASSERT_TRUE(decoded && viewed);
    std::vector<DbfRecord> const records = read_all(*decoded);
    ASSERT_EQ(records.size(), 5u);
    for (std::size_t r = 0; r < records.size(); ++r) {
        auto next = next_record_view(*viewed);
        ASSERT_TRUE(next && next->has_value());
        RecordView const& view = **next;
        for (std::size_t f = 0; f < records[r].fields.size(); ++f) {
            SCOPED_TRACE("record " + std::to_string(r) + ", field " + records[r].fields[f].first);
            DbfValue const& expected = records[r].fields[f].second;
            DbfValue const got = view.value(f);
            // Two NaN values never compare equal, so for them it is enough that both sides are
            // NaN.
            if (auto const* n = std::get_if<Number>(&expected); n && std::isnan(n->value))
                EXPECT_TRUE(std::isnan(std::get<Number>(got).value));
            else
                EXPECT_EQ(got, expected);
            std::string scratch;
            std::string const text = field_text(records[r], records[r].fields[f].first);
            EXPECT_EQ(view.text(f, scratch), trim_white_space(text));
            std::string stored_scratch;
            // The stored text comes as bytes together with a mark telling whether they are still
            // windows-1256. Only then does the test decode them; otherwise they are compared as
            // they are. The separate scratch string keeps this call from disturbing the text
            // fetched before.
            StoredText const stored = view.stored_text(f, stored_scratch);
            std::string const stored_decoded =
                stored.windows_1256 ? decode_text(stored.bytes) : std::string();
            EXPECT_EQ(trim_white_space(stored.windows_1256 ? stored_decoded : stored.bytes),
                      trim_white_space(text));
            // Bytes handed out as windows-1256 must not begin with a byte-order mark, so whoever
            // decodes them can use that one code page without looking for a mark first.
            EXPECT_FALSE(stored.windows_1256 && has_byte_order_mark(stored.bytes));
        }
    }
    auto end = next_record_view(*viewed);
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->has_value());
}

TEST(FindField, FirstOfTheNameIgnoringAsciiCase) {
    ScratchFolder folder;
    auto table = open_table(folder.write(
        "T.DTA", TableBuilder({{"nom", 'C', 3}, {"NOM", 'C', 3}, {"\xC3\xA9", 'C', 1}}).bytes()));
    ASSERT_TRUE(table);
    // Both spellings find index 0, since the second field differs from the first only in case and
    // is hidden behind it. It can still be reached by its index.
    EXPECT_EQ(find_field(*table, "NOM"), 0u);
    EXPECT_EQ(find_field(*table, "nom"), 0u);
    EXPECT_EQ(find_field(*table, "\xC3\xA9"), 2u);
    EXPECT_EQ(find_field(*table, "\xC3\x89"), std::nullopt);  // only ASCII letters fold
    EXPECT_EQ(find_field(*table, "NOM "), std::nullopt);
    EXPECT_EQ(find_field(*table, "PRENOM"), std::nullopt);
}

}  // namespace
}  // namespace quartalo::dbf

namespace quartalo::dbf {
namespace {

// Character fields are trimmed before they are decoded, when no byte-order
// mark is present; the text must be the one decoding then trimming gives.
TEST(NextRecord, CharacterFieldsDecodeThenTrim) {
    // Blanks appear three times among the 22 bytes, so runs at the ends are common. The others are
    // white space, pieces of byte-order marks and of UTF-8 sequences, and a NUL, which together
    // produce values where trimming and decoding could get in each other's way.
    static char const alphabet[] = {' ',    ' ',    '\t',   '\r',   '\n',   '\x0B', '\x0C', '\xA0',
                                    '\x85', '\x20', 'a',    '\xC7', '\xEF', '\xBB', '\xBF', '\xFE',
                                    '\xFF', '\xC2', '\xE2', '\x80', '\0',   '\x1A'};
    // A fixed seed with the plain remainder gives the same 3000 values on each run and platform,
    // so a case number in a failure can be looked up again.
    std::mt19937 random(33);
    std::vector<std::string> values;
    for (int i = 0; i < 3000; ++i) {
        std::string value(random() % 21, ' ');
        for (auto& c : value) c = alphabet[random() % std::size(alphabet)];
        values.push_back(std::move(value));
    }
    TableBuilder builder({{"C", 'C', 20}});
    // Values are 0 to 20 bytes long and are filled with blanks to the field's 20, because add_raw
    // takes the record's bytes as they are.
    for (auto const& v : values)
        builder.add_raw(' ', v + std::string(20 - std::min<std::size_t>(v.size(), 20), ' '));
    ScratchFolder folder;
    auto table = open_table(folder.write("T.DTA", builder.bytes()));
    ASSERT_TRUE(table);
    auto const records = read_all(*table);
    ASSERT_EQ(records.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string padded = values[i];
        padded.resize(20, ' ');
        // The slow order, decoding first, serves as the reference. It matters after a UTF-16 mark:
        // the filling blanks then pair up as 20 20, which is the character U+2020 and not white
        // space, so cutting them off beforehand would change the text.
        std::string const decoded = decode_text(padded);
        std::string_view const trimmed = trim_white_space(decoded);
        // Text with nothing left after trimming is expected as Null, not as an empty Text.
        DbfValue const expected = trimmed.empty() ? DbfValue(Null{}) : DbfValue(Text{std::string(trimmed)});
        ASSERT_EQ(records[i].fields[0].second, expected) << "case " << i;
    }
}

}  // namespace
}  // namespace quartalo::dbf
