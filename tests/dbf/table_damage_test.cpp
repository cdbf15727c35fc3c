// Tables and memo files that are cut short, padded out, or claim sizes their
// bytes do not have: the reader ends or fails with its own texts and gives
// Null for what it cannot read, without leaving its buffers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "dbf/dbf.h"
#include "fixture.h"

namespace quartalo::dbf {
namespace {

using dbfwrite::MemoBuilder;
using dbfwrite::TableBuilder;
using testing::put_u16le;
using Scratch = testing::ScratchFolder;

/// What reading a table to its end gave: the failure text of the open or of
/// a read, and the records read before it.
struct ReadOutcome {
    std::optional<std::string> failure;
    std::vector<dbf::DbfRecord> records;
};

/// Opens and reads a table to its end; stops after `limit` records.
ReadOutcome read_table(std::string const& path, std::size_t limit = 1'000'000) {
    ReadOutcome out;
    auto table = dbf::open_table(path);
    if (!table) {
        out.failure = table.error();
        return out;
    }
    while (out.records.size() < limit) {
        auto next = dbf::next_record(*table);
        if (!next) {
            out.failure = next.error();
            return out;
        }
        if (!next->has_value()) {
            // Once at the end, the table stays there.
            auto again = dbf::next_record(*table);
            EXPECT_TRUE(again && !again->has_value());
            return out;
        }
        out.records.push_back(std::move(**next));
    }
    ADD_FAILURE() << "more than " << limit << " records";
    return out;
}

bool is_null(dbf::DbfRecord const& record, std::size_t field) {
    return std::holds_alternative<dbf::Null>(record.fields.at(field).second);
}

constexpr std::size_t header_length_at = 8;
constexpr std::size_t record_length_at = 10;

// NOM C10, MONTANT N8, NAISS D8, ACTIF L1, MONTANTS M20: header 193, record 48.
constexpr std::size_t base_header = 32 + 5 * 32 + 1;
constexpr std::size_t base_record = 1 + 10 + 8 + 8 + 1 + 20;

struct Base {
    std::string table;
    std::string memo;
};

Base base_table(std::vector<std::string> const& blocks = {}) {
    MemoBuilder memo;
    std::string const first = std::to_string(memo.add("R001 1000.00\r\n"));
    TableBuilder table(
        {{"NOM", 'C', 10}, {"MONTANT", 'N', 8}, {"NAISS", 'D', 8}, {"ACTIF", 'L', 1}, {"MONTANTS", 'M', 20}});
    if (blocks.empty()) {
        table.add({"ALI", "12.5", "19800101", "T", first});
        table.add({"OMAR", "-3", "", "N", ""});
        table.add({"SAID", "7", "20240101", "Y", first});
    } else {
        for (std::string const& block : blocks) table.add({"X", "1", "", "T", block});
    }
    return {table.bytes(), memo.bytes()};
}

std::string with_u16(std::string bytes, std::size_t at, std::uint16_t value) {
    put_u16le(bytes, at, value);
    return bytes;
}

// Each case: the table file and its memo file (nullopt: none), then what
// reading gives: a failure text, or the record count and a check of values.
struct TableCase {
    char const* name;
    std::function<std::string()> table;
    std::function<std::optional<std::string>()> memo;
    std::optional<std::string> failure;
    std::optional<std::size_t> records;
    std::function<void(std::vector<dbf::DbfRecord> const&)> check;
};

auto const plain_memo = [] { return std::optional<std::string>(base_table().memo); };
auto const no_memo = [] { return std::optional<std::string>(); };
auto const no_check = [](std::vector<dbf::DbfRecord> const&) {};

void all_fields_null(std::vector<dbf::DbfRecord> const& records, std::size_t from) {
    for (auto const& record : records)
        for (std::size_t f = from; f < record.fields.size(); ++f) EXPECT_TRUE(is_null(record, f)) << f;
}

void memo_null(std::vector<dbf::DbfRecord> const& records) {
    for (auto const& record : records) EXPECT_TRUE(is_null(record, 4));
}

std::vector<TableCase> const& table_cases() {
    static std::vector<TableCase> const cases = {
        // Tolerated: the sizes in the header disagree with the data.
        {"header length 0: no fields, records from byte 0",
         [] { return with_u16(base_table().table, header_length_at, 0); }, plain_memo, std::nullopt,
         std::nullopt,
         [](auto const& records) {
             EXPECT_FALSE(records.empty());
             for (auto const& r : records) EXPECT_TRUE(r.fields.empty());
         }},
        {"header length 1", [] { return with_u16(base_table().table, header_length_at, 1); }, plain_memo,
         std::nullopt, std::nullopt,
         [](auto const& records) {
             for (auto const& r : records) EXPECT_TRUE(r.fields.empty());
         }},
        {"header length 32, one short of a terminator",
         [] { return with_u16(base_table().table, header_length_at, 32); }, plain_memo, std::nullopt,
         std::nullopt,
         [](auto const& records) {
             for (auto const& r : records) EXPECT_TRUE(r.fields.empty());
         }},
        {"header length 33: no fields", [] { return with_u16(base_table().table, header_length_at, 33); },
         plain_memo, std::nullopt, std::nullopt,
         [](auto const& records) {
             for (auto const& r : records) EXPECT_TRUE(r.fields.empty());
         }},
        {"record length 0: no records", [] { return with_u16(base_table().table, record_length_at, 0); },
         plain_memo, std::nullopt, 0, no_check},
        {"record length 1: flag bytes only, every field Null",
         [] { return with_u16(base_table().table, record_length_at, 1); }, plain_memo, std::nullopt,
         std::nullopt,
         [](auto const& records) {
             EXPECT_FALSE(records.empty());
             all_fields_null(records, 0);
         }},
        {"record length 33: the memo field past it Null",
         [] { return with_u16(base_table().table, record_length_at, 33); }, plain_memo, std::nullopt,
         std::nullopt,
         [](auto const& records) {
             ASSERT_FALSE(records.empty());
             EXPECT_EQ(dbf::field_text(records[0], "NOM"), "ALI");
             EXPECT_EQ(dbf::field_number(records[0], "MONTANT"), 12.5);
             EXPECT_EQ(dbf::field_text(records[0], "NAISS"), "19800101");
             EXPECT_TRUE(dbf::field_flag(records[0], "ACTIF"));
             all_fields_null(records, 4);
         }},
        {"record length 20: every field from the third on Null",
         [] { return with_u16(base_table().table, record_length_at, 20); }, plain_memo, std::nullopt,
         std::nullopt,
         [](auto const& records) {
             ASSERT_FALSE(records.empty());
             EXPECT_EQ(dbf::field_text(records[0], "NOM"), "ALI");
             all_fields_null(records, 2);
         }},
        {"record length 65535 on a tiny file: no records",
         [] { return with_u16(base_table().table, record_length_at, 65535); }, plain_memo, std::nullopt, 0,
         no_check},
        {"descriptors claiming more bytes than the record",
         [] {
             std::string bytes = base_table().table;
             bytes[32 + 32 + 16] = static_cast<char>(255);  // MONTANT claims 255 bytes
             return bytes;
         },
         plain_memo, std::nullopt, std::nullopt,
         [](auto const& records) {
             ASSERT_FALSE(records.empty());
             EXPECT_EQ(dbf::field_text(records[0], "NOM"), "ALI");
             all_fields_null(records, 1);
         }},
        {"logical field of length 0",
         [] {
             std::string bytes = base_table().table;
             bytes[32 + 3 * 32 + 16] = 0;  // ACTIF holds no byte; MONTANTS moves up one
             return bytes;
         },
         plain_memo, std::nullopt, 3,
         [](auto const& records) {
             for (auto const& r : records) EXPECT_TRUE(is_null(r, 3));
         }},
        {"data cut inside the last record",
         [] {
             std::string bytes = base_table().table;
             return bytes.substr(0, base_header + 2 * base_record + 5);
         },
         plain_memo, std::nullopt, 2, no_check},
        {"record count in the header far too large",
         [] {
             std::string bytes = base_table().table;
             for (std::size_t i = 4; i < 8; ++i) bytes[i] = '\xFF';
             return bytes;
         },
         plain_memo, std::nullopt, 3, no_check},
        // Memo block numbers at and near the end of the 64-bit range, and
        // ones whose offset would wrap round to the memo file's own header.
        {"memo block numbers near 2^64",
         [] {
             return base_table({"18446744073709551615", "18446744073709551614", "18446744073709551616",
                                "36028797018963968", "36028797018963969", "36028797018963967", "+0", "-1"})
                 .table;
         },
         plain_memo, std::nullopt, 8, memo_null},
        {"memo file of one byte", [] { return base_table().table; },
         [] { return std::optional<std::string>("\x01"); }, std::nullopt, 3, memo_null},
        {"memo file empty", [] { return base_table().table; }, [] { return std::optional<std::string>(""); },
         std::nullopt, 3, memo_null},
        {"memo file cut inside a memo, no terminator", [] { return base_table().table; },
         [] { return std::optional<std::string>(base_table().memo.substr(0, 512 + 6)); }, std::nullopt, 3,
         [](auto const& records) { EXPECT_EQ(dbf::field_text(records[0], "MONTANTS"), "R001"); }},
        {"no memo file", [] { return base_table().table; }, no_memo, std::nullopt, 3, memo_null},
        // Must fail, with the reader's texts.
        {"header length 65535 on a small file",
         [] { return with_u16(base_table().table, header_length_at, 65535); }, plain_memo,
         "Cannot read field descriptor: unexpected end of file", std::nullopt, no_check},
        {"descriptors present, terminator missing",
         [] { return base_table().table.substr(0, base_header - 1); }, plain_memo,
         "Cannot read header terminator: unexpected end of file", std::nullopt, no_check},
        {"cut inside a descriptor", [] { return base_table().table.substr(0, 32 + 40); }, plain_memo,
         "Cannot read field descriptor: unexpected end of file", std::nullopt, no_check},
    };
    return cases;
}

TEST(DamagedTable, EndsOrFailsWithItsOwnTexts) {
    for (TableCase const& c : table_cases()) {
        SCOPED_TRACE(c.name);
        Scratch folder;
        std::string const path = folder.write("T.DTA", c.table());
        if (auto memo = c.memo()) folder.write("T.DBT", *memo);
        ReadOutcome const got = read_table(path);
        EXPECT_EQ(got.failure, c.failure);
        if (c.records) {
            EXPECT_EQ(got.records.size(), *c.records);
        }
        c.check(got.records);
    }
}

TEST(DamagedTable, FilesOf0To31BytesHaveNoHeader) {
    Scratch folder;
    std::string const full = base_table().table;
    for (std::size_t size = 0; size < 32; ++size) {
        SCOPED_TRACE(size);
        ReadOutcome const got = read_table(folder.write("T.DTA", full.substr(0, size)));
        EXPECT_EQ(got.failure, "Cannot read header: unexpected end of file");
    }
}

TEST(DamagedTable, MemoFileThatIsAFolderGivesNull) {
    Scratch folder;
    std::string const path = folder.write("T.DTA", base_table().table);
    std::filesystem::create_directory(folder.file("T.DBT"));
    ReadOutcome const got = read_table(path);
    EXPECT_EQ(got.failure, std::nullopt);
    ASSERT_EQ(got.records.size(), 3u);
    memo_null(got.records);
}

// A table written on by another program while it is read: whatever the file
// holds at each read, records come out whole and the reading ends.
class ChangingTable : public ::testing::Test {
protected:
    static constexpr std::size_t count = 20000;  // well past one read-ahead of the reader

    void SetUp() override {
        TableBuilder table({{"NOM", 'C', 12}, {"N", 'N', 8}});
        for (std::size_t i = 0; i < count; ++i) table.add({"REC" + std::to_string(i), std::to_string(i)});
        m_bytes = table.bytes();
        m_record = table.record_length();
        m_path = m_folder.write("T.DTA", m_bytes);
    }

    // Every record is one the table held, in order from the first.
    void expect_whole(std::vector<dbf::DbfRecord> const& records, std::size_t from = 0) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            ASSERT_EQ(dbf::field_text(records[i], "NOM"), "REC" + std::to_string(from + i));
            ASSERT_EQ(dbf::field_number(records[i], "N"), static_cast<double>(from + i));
        }
    }

    std::vector<dbf::DbfRecord> read_rest(dbf::DbfTable& table) {
        std::vector<dbf::DbfRecord> out;
        for (;;) {
            auto next = dbf::next_record(table);
            EXPECT_TRUE(next) << next.error();
            if (!next || !next->has_value()) return out;
            out.push_back(std::move(**next));
        }
    }

    std::size_t data_start() const { return 32 + 2 * 32 + 1; }

    Scratch m_folder;
    std::string m_bytes;
    std::size_t m_record = 0;
    std::string m_path;
};

TEST_F(ChangingTable, ShrinksWhileRead) {
    struct Case {
        char const* name;
        std::size_t keep;  // bytes left in the file after the first record was read
    };
    Case const cases[] = {
        {"to nothing", 0},
        {"inside the header", 40},
        {"inside a record far on", data_start() + 15000 * m_record + 3},
        {"on a record boundary", data_start() + 100 * m_record},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        m_path = m_folder.write("T.DTA", m_bytes);
        auto table = dbf::open_table(m_path);
        ASSERT_TRUE(table) << table.error();
        auto first = dbf::next_record(*table);
        ASSERT_TRUE(first && first->has_value());
        std::filesystem::resize_file(base::path_from_text(m_path), c.keep);
        auto const rest = read_rest(*table);
        EXPECT_LE(rest.size(), count - 1);
        expect_whole(rest, 1);
    }
}

TEST_F(ChangingTable, GrowsWhileRead) {
    auto table = dbf::open_table(m_path);
    ASSERT_TRUE(table) << table.error();
    auto first = dbf::next_record(*table);
    ASSERT_TRUE(first && first->has_value());

    // Appended records, after the end marker, as a second writer would leave them.
    TableBuilder more({{"NOM", 'C', 12}, {"N", 'N', 8}});
    for (std::size_t i = count; i < count + 50; ++i) more.add({"REC" + std::to_string(i), std::to_string(i)});
    std::string const tail = more.bytes(false).substr(data_start());
    std::string grown = m_bytes.substr(0, m_bytes.size() - 1) + tail;
    {
        // Written over in place, as another program would: not truncated first.
        std::fstream file(base::path_from_text(m_path), std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(file.is_open());
        ASSERT_TRUE(file.write(grown.data(), static_cast<std::streamsize>(grown.size())).flush());
    }
    auto const rest = read_rest(*table);
    // The reader may or may not see what was added after it started; either
    // way what it gives is whole.
    EXPECT_TRUE(rest.size() == count - 1 || rest.size() == count + 50 - 1) << rest.size();
    expect_whole(rest, 1);

    // Added after the end was reached: the table stays at its end.
    std::filesystem::resize_file(base::path_from_text(m_path), m_bytes.size() * 2);
    auto after = dbf::next_record(*table);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->has_value());
}

TEST(ChangingMemo, ShrinksWhileRead) {
    Scratch folder;
    MemoBuilder memo;
    std::vector<std::string> blocks;
    for (int i = 0; i < 300; ++i)
        blocks.push_back(std::to_string(memo.add("R001 " + std::to_string(i) + "\r\n")));
    std::string const path = folder.write("T.DTA", base_table(blocks).table);
    std::string const memo_path = folder.write("T.DBT", memo.bytes());

    auto table = dbf::open_table(path);
    ASSERT_TRUE(table) << table.error();
    auto first = dbf::next_record(*table);
    ASSERT_TRUE(first && first->has_value());
    std::filesystem::resize_file(base::path_from_text(memo_path), 1);
    for (int i = 1;; ++i) {
        auto next = dbf::next_record(*table);
        ASSERT_TRUE(next) << next.error();
        if (!next->has_value()) break;
        // Either the memo as it was (still held from an earlier read) or Null.
        std::string const text = dbf::field_text(**next, "MONTANTS");
        EXPECT_TRUE(text.empty() || text == "R001 " + std::to_string(i) + "\r\n") << text;
    }
}

}  // namespace
}  // namespace quartalo::dbf

namespace quartalo::dbf {
namespace {

// A table read to its end tells how its data compares with its header's
// record count: fewer whole records, or a cut last one, look like a table
// copied in part; more records, or the end-of-file byte, do not.
TEST(TableExtent, TellsACutTableFromAWholeOne) {
    TableBuilder builder({{"C", 'C', 9}});
    for (std::string const value : {"one", "two", "three", "four"}) builder.add({value});
    builder.add({"gone"}, true);  // deleted, still counted by the header
    std::string const whole = builder.bytes(false);
    std::size_t const header = 32 + 32 + 1;
    std::size_t const record = builder.record_length();
    auto with_count = [](std::string bytes, std::uint16_t count) {
        testing::put_u16le(bytes, 4, count);
        return bytes;
    };
    struct Case {
        char const* name;
        std::string bytes;
        std::size_t live_records;
        TableExtent extent;
    };
    Case const cases[] = {
        {"whole", whole, 4, {5, 5, false}},
        {"whole, with the end-of-file byte", whole + "\x1A", 4, {5, 5, false}},
        {"cut inside the third record", whole.substr(0, header + 2 * record + 4), 2, {5, 2, true}},
        {"cut at a record boundary", whole.substr(0, header + 3 * record), 3, {5, 3, false}},
        {"cut inside the first record", whole.substr(0, header + 1), 0, {5, 0, true}},
        {"no records left", whole.substr(0, header), 0, {5, 0, false}},
        {"longer than announced", with_count(whole, 2), 4, {2, 5, false}},
        {"longer than announced, its last record cut", with_count(whole, 2) + "  par", 4, {2, 5, true}},
        {"a stale count of zero", with_count(whole, 0), 4, {0, 5, false}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch folder;
        auto table = open_table(folder.write("T.DTA", c.bytes));
        ASSERT_TRUE(table) << table.error();
        EXPECT_EQ(testing::read_all(*table).size(), c.live_records);
        TableExtent const& got = table->extent();
        EXPECT_EQ(got.announced, c.extent.announced);
        EXPECT_EQ(got.whole_records, c.extent.whole_records);
        EXPECT_EQ(got.last_record_cut, c.extent.last_record_cut);
        EXPECT_EQ(got.looks_cut(), c.extent.whole_records < c.extent.announced || c.extent.last_record_cut);
    }

    // skip_to_end reads the rest unseen, for a reader that wanted the first record only.
    Scratch folder;
    auto table = open_table(folder.write("T.DTA", whole.substr(0, header + 3 * record + 1)));
    ASSERT_TRUE(table);
    auto first = next_record_view(*table);
    ASSERT_TRUE(first && first->has_value());
    ASSERT_TRUE(skip_to_end(*table));
    EXPECT_EQ(table->extent().whole_records, 3u);
    EXPECT_TRUE(table->extent().last_record_cut);
}

}  // namespace
}  // namespace quartalo::dbf
