#include "dbf/memo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <random>

#include "base/file.h"
#include "base/path_text.h"
#include "dbf/dbf.h"
#include "fixture.h"
#include "test_system.h"

namespace quartalo::dbf {
namespace {

using dbfwrite::MemoBuilder;
using dbfwrite::TableBuilder;
using testing::read_all;
using testing::ScratchFolder;
using namespace std::string_literals;

constexpr std::size_t block = 512;

// A memo file image: the header block, then the given raw bytes at block 1.
std::string memo_image(std::string_view from_block_one) {
    std::string bytes(block, '\0');
    bytes += from_block_one;
    return bytes;
}

// A table with one memo field, one record per block-number text.
std::string memo_table(std::vector<std::string> const& block_texts) {
    TableBuilder builder({{"ID", 'N', 4}, {"MONTANTS", 'M', 10}});
    for (std::size_t i = 0; i < block_texts.size(); ++i) builder.add({std::to_string(i), block_texts[i]});
    return builder.bytes();
}

std::vector<DbfValue> memo_values(std::string const& table_path) {
    auto table = open_table(table_path);
    EXPECT_TRUE(table) << table.error();
    std::vector<DbfValue> values;
    if (!table) return values;
    for (auto const& r : read_all(*table)) values.push_back(r.fields.at(1).second);
    return values;
}

// What one positioned read of 64 KiB at the block gives, cut at 0x1A.
std::string plain_memo_bytes(std::string const& file, std::uint64_t number) {
    if (number * block >= file.size()) return {};
    std::string piece = file.substr(number * block, 65536);
    if (piece.size() < 2) return {};
    piece.erase(0, 2);
    return piece.substr(0, piece.find('\x1A'));
}

TEST(ReadMemo, TextBetweenTheTwoLeadingBytesAndTheTerminator) {
    struct Case {
        char const* name;
        std::string from_block_one;
        std::uint64_t number;
        std::string text;
    };
    std::string const long_text(70'000, 'a');
    const Case cases[] = {
        {"block 1 text starts at byte 514", "\xFF\xFFhello\x1A"s + "after", 1, "hello"},
        {"leading bytes are skipped whatever they hold", "ABhello\x1A", 1, "hello"},
        {"terminator right after the two bytes", "\xFF\xFF\x1Atext", 1, ""},
        {"no terminator runs to the end of file", "\xFF\xFFto the end", 1, "to the end"},
        {"only the two bytes", "\xFF\xFF", 1, ""},
        {"one byte in the block", "\xFF", 1, ""},
        {"block past the end", "\xFF\xFFx\x1A", 2, ""},
        {"far past the end", "\xFF\xFFx\x1A", 1'000'000'000, ""},
        {"spans blocks", "\xFF\xFF" + std::string(600, 'b') + "\x1A", 1, std::string(600, 'b')},
        {"starts inside a later block", std::string(block, 'x') + "\xFF\xFFsecond\x1A", 2, "second"},
        {"longer than 64 KiB is cut", "\xFF\xFF" + long_text + "\x1A", 1, std::string(65'534, 'a')},
        {"65,533 bytes then the terminator", "\xFF\xFF" + std::string(65'533, 'c') + "\x1A", 1,
         std::string(65'533, 'c')},
        {"terminator just past 64 KiB", "\xFF\xFF" + std::string(65'534, 'd') + "\x1A", 1,
         std::string(65'534, 'd')},
        {"windows-1256 text", "\xFF\xFF\xC7\xE1\x1A", 1, "\u0627\u0644"},
        {"UTF-8 mark after the two bytes", "\xFF\xFF\xEF\xBB\xBF\xD8\xA7\x1A", 1, "\u0627"},
        {"UTF-16LE mark", "\xFF\xFF\xFF\xFE\x27\x06"s + "A\0\x1A"s, 1, "\u0627A"},
        {"UTF-16BE mark", "\xFF\xFF\xFE\xFF\x06\x27\0A\x1A"s, 1, "\u0627A"},
        {"text is not trimmed", "\xFF\xFF  a b \r\n\x1A", 1, "  a b \r\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        folder.write("T.DBT", memo_image(c.from_block_one));
        auto table = open_table(folder.write("T.DTA", memo_table({})));
        ASSERT_TRUE(table) << table.error();
        ASSERT_TRUE(table->has_memo_file());
        auto text = read_memo(*table, c.number);
        ASSERT_TRUE(text) << text.error();
        EXPECT_EQ(text->size(), c.text.size());
        EXPECT_EQ(*text, c.text);
    }
}

// Block numbers whose offset does not fit in 64 bits, or in a file offset,
// read as empty memos: never at a wrapped-around position.
TEST(ReadMemo, BlockNumbersBeyondAnyOffsetAreEmpty) {
    ScratchFolder folder;
    folder.write("T.DBT", memo_image("\xFF\xFFone\x1A"));
    auto table = open_table(folder.write("T.DTA", memo_table({})));
    ASSERT_TRUE(table);
    for (std::uint64_t number : {std::uint64_t{1} << 54, (std::uint64_t{1} << 55) - 1, std::uint64_t{1} << 55,
                                 (std::uint64_t{1} << 55) + 1,  // × 512 wraps to 512: block 1
                                 ~std::uint64_t{0}}) {
        SCOPED_TRACE(number);
        auto text = read_memo(*table, number);
        ASSERT_TRUE(text) << text.error();
        EXPECT_EQ(*text, "");
    }
}

TEST(MemoField, BlockNumberTextsAndValues) {
    ScratchFolder folder;
    MemoBuilder memo;
    std::uint64_t const first = memo.add("R500 45000.00\r\nR100 1.5");
    std::uint64_t const blank = memo.add(" \r\n\t");
    std::uint64_t const padded = memo.add("  spaced  ");
    std::uint64_t const empty = memo.add("");
    ASSERT_EQ(first, 1u);
    folder.write("PAIES.DBT", memo.bytes());

    struct Case {
        char const* name;
        std::string field;
        DbfValue value;
    };
    const Case cases[] = {
        {"right-aligned block", std::to_string(first), Text{"R500 45000.00\r\nR100 1.5"}},
        {"left-aligned block", std::to_string(padded) + "         ", Text{"  spaced  "}},
        {"plus sign", "+" + std::to_string(first), Text{"R500 45000.00\r\nR100 1.5"}},
        {"leading zeros", "0000000001", Text{"R500 45000.00\r\nR100 1.5"}},
        {"twenty digits that fit", "00000000000000000001", Text{"R500 45000.00\r\nR100 1.5"}},
        {"no-break space before", "\xC2\xA0" + std::to_string(first), Text{"R500 45000.00\r\nR100 1.5"}},
        {"ideographic space after", std::to_string(first) + "\xE3\x80\x80",
         Text{"R500 45000.00\r\nR100 1.5"}},
        {"tab and blanks around", "\t " + std::to_string(first) + " \t", Text{"R500 45000.00\r\nR100 1.5"}},
        {"largest 64-bit block", "18446744073709551615", Null{}},
        {"memo of white space", std::to_string(blank), Null{}},
        {"empty memo", std::to_string(empty), Null{}},
        {"block 0", "0", Null{}},
        {"block past the end", "999", Null{}},
        {"blank field", "", Null{}},
        {"negative", "-5", Null{}},
        {"lone plus", "+", Null{}},
        {"lone minus", "-", Null{}},
        {"two signs", "++1", Null{}},
        {"blank inside", "1 2", Null{}},
        {"binary pointer", "\x01\0\0\0"s, Null{}},
        {"decimal point", "1.0", Null{}},
        {"too large for 64 bits", "99999999999999999999", Null{}},
    };
    std::vector<std::string> fields;
    for (auto const& c : cases) fields.push_back(c.field);
    TableBuilder builder({{"ID", 'N', 4}, {"MONTANTS", 'M', 20}});
    for (std::size_t i = 0; i < fields.size(); ++i) builder.add({std::to_string(i), fields[i]});
    auto const values = memo_values(folder.write("PAIES.DTA", builder.bytes()));
    ASSERT_EQ(values.size(), std::size(cases));
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(values[i], cases[i].value);
    }
}

TEST(MemoField, TypeWIsAMemoToo) {
    ScratchFolder folder;
    MemoBuilder memo;
    memo.add("wide");
    folder.write("T.DBT", memo.bytes());
    TableBuilder builder({{"W", 'W', 10}});
    builder.add({"1"});
    auto table = open_table(folder.write("T.DTA", builder.bytes()));
    ASSERT_TRUE(table);
    auto records = read_all(*table);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(field_text(records[0], "W"), "wide");
}

TEST(FindMemoFile, FindsTheStemAndDbtInAnyLetterCase) {
    struct Case {
        char const* name;
        char const* table;
        std::vector<std::string> present;
        char const* attached;  // nullptr: no memo file
    };
    const Case cases[] = {
        {"upper-case extension", "PAIES.DTA", {"PAIES.DBT"}, "PAIES.DBT"},
        {"lower-case extension", "PAIES.DTA", {"PAIES.dbt"}, "PAIES.dbt"},
        {"lower-case table", "paies.dta", {"paies.dbt"}, "paies.dbt"},
        {"any case", "PAIES.DTA", {"paies.dbt"}, "paies.dbt"},
        {"mixed case", "Paies.Dta", {"pAIES.dBt"}, "pAIES.dBt"},
        {"other extension", "PAIES.DTA", {"PAIES.FPT"}, nullptr},
        {"only the last extension goes", "PAIES.OLD.DTA", {"PAIES.OLD.DBT"}, "PAIES.OLD.DBT"},
        {"neither", "PAIES.DTA", {}, nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        MemoBuilder memo;
        memo.add("memo text");
        for (auto const& name : c.present) folder.write(name, memo.bytes());
        std::string const table_path = folder.write(c.table, memo_table({"1"}));
        auto found = find_memo_file(table_path);
        ASSERT_TRUE(found) << found.error();
        ASSERT_EQ(found->has_value(), c.attached != nullptr);
        if (c.attached != nullptr) {
            // The very file, however the path spells it: where names ignore
            // case (Windows), the first probe's spelling finds any of them.
            EXPECT_TRUE(std::filesystem::equivalent(base::path_from_text((*found)->path()),
                                                    base::path_from_text(folder.file(c.attached))))
                << (*found)->path();
        }
        std::vector<DbfValue> expected{c.attached != nullptr ? DbfValue(Text{"memo text"})
                                                             : DbfValue(Null{})};
        EXPECT_EQ(memo_values(table_path), expected);
    }
}

// Two memo files whose names differ only in letter case (copied from a
// system that tells them apart) cannot be told apart here: which one holds
// the pay amounts is not guessed, the table does not open.
TEST(FindMemoFile, TwoFilesOfOneNameFailTheOpen) {
    ScratchFolder folder;
    MemoBuilder memo;
    memo.add("memo text");
    folder.write("PAIES.DBT", memo.bytes());
    folder.write("paies.dbt", memo.bytes());
    if (std::filesystem::equivalent(folder.file("PAIES.DBT"), folder.file("paies.dbt")))
        GTEST_SKIP() << "this file system ignores letter case: the two names are one file";
    std::string const table_path = folder.write("PAIES.DTA", memo_table({"1"}));
    std::string const expected =
        "PAIES.DBT en double : le dossier contient PAIES.DBT et paies.dbt, dont les noms ne diffèrent que "
        "par "
        "la casse des lettres. Gardez-en un seul.";
    auto found = find_memo_file(table_path);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), expected);
    auto table = open_table(table_path);
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error(), expected);
}

// A pipe is not a file anyone can finish reading: it must read as empty
// rather than wait for a writer that never comes.
TEST(FindMemoFile, APipeInPlaceOfTheMemoFileReadsAsEmpty) {
    ScratchFolder folder;
    if (!test_support::make_fifo(folder.file("PAIES.DBT"))) GTEST_SKIP() << "this system has no named pipes";
    std::string const table_path = folder.write("PAIES.DTA", memo_table({"1"}));
    EXPECT_EQ(memo_values(table_path), std::vector<DbfValue>{DbfValue(Null{})});
    auto found = find_memo_file(table_path);
    ASSERT_TRUE(found) << found.error();
    EXPECT_FALSE(found->has_value());

    ASSERT_TRUE(test_support::make_fifo(folder.file("PIPE.DTA")));
    auto table = open_table(folder.file("PIPE.DTA"));
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error(), "Cannot read header: unexpected end of file");
}

TEST(FindMemoFile, PathsWithoutAFileName) {
    auto found = find_memo_file("/tmp/");
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->has_value());
    found = find_memo_file("");
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->has_value());
}

// A table named without a folder finds its memo file beside it, in the
// current folder, like any other.
TEST(FindMemoFile, BareFileNameLooksInTheCurrentFolder) {
    ScratchFolder folder;
    MemoBuilder memo;
    memo.add("here");
    folder.write("BARE.DBT", memo.bytes());
    folder.write("BARE.DTA", memo_table({"1"}));
    std::filesystem::path const previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(folder.file("BARE.DTA")).parent_path());
    auto const values = memo_values("BARE.DTA");
    std::filesystem::current_path(previous);
    EXPECT_EQ(values, std::vector<DbfValue>{Text{"here"}});
}

using test_support::UnopenableEntry;

TEST(OpenTable, MemoFileOnlyForMemoFields) {
    ScratchFolder folder;
    folder.write("T.DBT", memo_image("\xFF\xFFx\x1A"));
    std::string const no_memo_fields = TableBuilder({{"C", 'C', 3}, {"N", 'N', 3}}).add({"a", "1"}).bytes();
    auto table = open_table(folder.write("T.DTA", no_memo_fields));
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->has_memo_file());
    auto text = read_memo(*table, 1);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "No memo file open");

    // Not even looked for: one that cannot be opened does not matter.
    UnopenableEntry locked(folder.file("U.DBT"));
    ASSERT_TRUE(locked.ready());
    EXPECT_TRUE(open_table(folder.write("U.DTA", no_memo_fields)));
}

// Only a regular file is taken for a memo file: a folder, a pipe or a socket
// under that name is as if there were none, and a regular file of the same
// name in another letter case is taken instead.
TEST(FindMemoFile, EntriesThatAreNotRegularFilesCountAsMissing) {
    {
        ScratchFolder probe;
        if (!test_support::make_fifo(probe.file("P")))
            GTEST_SKIP() << "this system has no pipes or sockets as entries";
    }
    struct Case {
        char const* name;
        char const* odd_entry;
        char const* regular;   // a real memo file beside it, or nullptr
        char const* attached;  // nullptr: no memo file
    };
    Case const cases[] = {
        {"socket", "PAIES.DBT", nullptr, nullptr},
        {"socket, then a lower-case file", "PAIES.DBT", "PAIES.dbt", "PAIES.dbt"},
        {"folder", "PAIES.DBT", nullptr, nullptr},
        {"pipe found ignoring case", "paies.DBT", nullptr, nullptr},
        {"link to a regular file", "PAIES.DBT", nullptr, "PAIES.DBT"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        MemoBuilder memo;
        memo.add("memo text");
        std::string const odd = folder.file(c.odd_entry);
        std::optional<UnopenableEntry> socket;
        std::string const kind = c.name;
        if (kind.starts_with("socket")) {
            socket.emplace(odd);
            ASSERT_TRUE(socket->ready());
        } else if (kind == "folder") {
            std::filesystem::create_directory(odd);
        } else if (kind.starts_with("pipe")) {
            ASSERT_TRUE(test_support::make_fifo(odd));
        } else {
            std::filesystem::create_symlink(folder.write("ELSEWHERE.BIN", memo.bytes()), odd);
        }
        if (c.regular != nullptr) folder.write(c.regular, memo.bytes());
        std::string const table_path = folder.write("PAIES.DTA", memo_table({"1"}));

        auto found = find_memo_file(table_path);
        ASSERT_TRUE(found) << found.error();
        ASSERT_EQ(found->has_value(), c.attached != nullptr);
        if (c.attached != nullptr) {
            EXPECT_EQ((*found)->path(), folder.file(c.attached));
        }
        std::vector<DbfValue> const expected{c.attached != nullptr ? DbfValue(Text{"memo text"})
                                                                   : DbfValue(Null{})};
        EXPECT_EQ(memo_values(table_path), expected);
    }
}

// A regular memo file that refuses to be opened for reading fails the open.
TEST(OpenTable, MemoFileThatCannotBeOpenedFailsTheOpen) {
    ScratchFolder folder;
    std::string const memo_path = folder.file("T.DBT");
    test_support::UnopenableFile locked(memo_path);
    if (!locked.ready()) GTEST_SKIP() << "no regular file here refuses to be opened";
    auto table = open_table(folder.write("T.DTA", memo_table({"1"})));
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error(),
              "Cannot open memo file " + memo_path + ": " + base::error_text_with_code(locked.open_error()));
}

// A table entry that cannot be opened fails the open with the system's reason.
TEST(OpenTable, TableThatCannotBeOpenedFails) {
    ScratchFolder folder;
    UnopenableEntry locked_table(folder.file("S.DTA"));
    ASSERT_TRUE(locked_table.ready());
    std::string const reason = base::error_text_with_code(UnopenableEntry::open_error());
    auto const table = open_table(folder.file("S.DTA"));
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error(), "Cannot open " + folder.file("S.DTA") + ": " + reason);
}

// A memo that cannot be read leaves its field Null; the record still comes.
// The process's own memory, seen as a regular file, fails reads at offsets
// that are not mapped.
TEST(MemoField, ReadFailureGivesNull) {
    ScratchFolder folder;
    // Only a POSIX system has a process's memory as a file (Wine even maps the path to a drive).
    if (!test_support::make_fifo(folder.file("P"))) GTEST_SKIP() << "no /proc/self/mem on this system";
    std::error_code absent;
    if (!std::filesystem::exists("/proc/self/mem", absent))
        GTEST_SKIP() << "no /proc/self/mem on this system";
    std::filesystem::create_symlink("/proc/self/mem", folder.file("T.DBT"));
    auto table = open_table(folder.write("T.DTA", memo_table({"1", "2"})));
    ASSERT_TRUE(table) << table.error();
    ASSERT_TRUE(table->has_memo_file());
    auto text = read_memo(*table, 1);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "Cannot read memo block: " + base::error_text_with_code(EIO));
    auto records = read_all(*table);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].fields[0].second, DbfValue(Number{1}));
    EXPECT_EQ(records[1].fields[1].second, DbfValue(Null{}));
}

// The reader serves memos from a window over the file. Whatever the order
// and size of the memos, each must read exactly as one positioned 64 KiB
// read of its block would.
TEST(ReadMemo, AnyOrderReadsLikeOneReadPerMemo) {
    std::mt19937_64 random(20261215);
    std::string file(block, '\0');
    std::vector<std::uint64_t> starts;
    for (int i = 0; i < 400; ++i) {
        starts.push_back(file.size() / block);
        std::size_t length;
        switch (random() % 6) {
            case 0:
                length = random() % 8;
                break;
            case 1:
                length = 65'530 + random() % 10;
                break;
            case 2:
                length = 70'000 + random() % 200'000;
                break;
            default:
                length = random() % 3'000;
                break;
        }
        std::string memo(length, '\0');
        for (auto& c : memo) c = static_cast<char>('A' + random() % 26);
        file += "\xFF\xFF";
        file += memo;
        if (random() % 8 != 0) file += '\x1A';  // some memos run on into the next
        file.resize((file.size() + block - 1) / block * block, '\0');
    }
    file.resize(file.size() - 100);  // the last block is cut short

    ScratchFolder folder;
    folder.write("T.DBT", file);
    auto found = find_memo_file(folder.file("T.DTA"));
    ASSERT_TRUE(found);
    ASSERT_TRUE(found->has_value());
    MemoFile& memo = **found;

    std::uint64_t const blocks = (file.size() + block - 1) / block;
    std::vector<std::uint64_t> order;
    for (std::uint64_t b : starts) order.push_back(b);                                // one after another
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) order.push_back(*it);  // backwards
    for (int i = 0; i < 3000; ++i)
        order.push_back(1 + random() % (blocks + 3));                    // anywhere, past the end too
    for (std::uint64_t b = 1; b <= blocks + 1; ++b) order.push_back(b);  // every block in turn

    std::size_t mismatches = 0;
    for (std::uint64_t b : order) {
        auto text = memo.read_text_bytes(b);
        ASSERT_TRUE(text) << text.error();
        if (*text != plain_memo_bytes(file, b) && ++mismatches <= 5)
            ADD_FAILURE() << "block " << b << ": " << text->size() << " bytes, expected "
                          << plain_memo_bytes(file, b).size();
    }
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace quartalo::dbf
