// Damaged tables and memo files: whatever the bytes, the reader ends or
// fails with one of its texts, never reads outside its buffers (run this
// under the sanitizers too) and gives only well-formed values.

#include <gtest/gtest.h>

#include <random>

#include "dbf/dbf.h"
#include "dbf/text.h"
#include "fixture.h"

namespace quartalo::dbf {
namespace {

using dbfwrite::MemoBuilder;
using dbfwrite::TableBuilder;
using testing::put_u16le;
using testing::ScratchFolder;

// Decoding replaces malformed sequences, so a text that comes back unchanged was well formed
// already. An empty text passes.
bool is_utf8(std::string const& text) {
    return decode_utf8(text) == text;
}

// These are the only failures accepted when opening a damaged table; an error with another
// beginning fails the test.
bool is_open_failure(std::string const& text) {
    for (char const* prefix :
         {"Cannot read header: ", "Cannot read field descriptor: ", "Cannot read header terminator: "})
        if (text.starts_with(prefix)) return true;
    return false;
}

TEST(DamagedInput, NeverBreaksTheReader) {
    MemoBuilder memo;
    std::vector<std::uint64_t> blocks;
    // The lengths grow from 0 to 11 * 11 * 97 = 11,737 bytes, so memos range from one block to
    // many. The closing 0xC7 is not valid UTF-8 by itself, which makes the decoder do some work.
    for (int i = 0; i < 12; ++i)
        blocks.push_back(
            memo.add(std::string(static_cast<std::size_t>(i * i * 97), static_cast<char>('A' + i)) + "\xC7"));
    TableBuilder builder({{"NOM", 'C', 10},
                          {"MONTANT", 'N', 8},
                          {"NAISS", 'D', 8},
                          {"ACTIF", 'L', 1},
                          {"MONTANTS", 'M', 10},
                          {"TAUX", 'F', 6},
                          {"AUTRE", 'X', 3}});
    for (int i = 0; i < 40; ++i)
        builder.add({"\xE3\xCD\xE3\xCF", std::to_string(i * 1.5), "20240131", i % 2 ? "T" : "F",
                     std::to_string(blocks[static_cast<std::size_t>(i) % blocks.size()]), "1.25", "abc"},
                    i % 7 == 0);
    // The sound images are built once, and each round damages fresh copies of them.
    std::string const table_bytes = builder.bytes();
    std::string const memo_bytes = memo.bytes();
    // The header is 32 bytes, then 32 for each of the seven fields, then one terminator byte: 257
    // in all.
    std::size_t const header_length = 32 + 7 * 32 + 1;

    ScratchFolder folder;
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(4242);
    // A bound of zero gives 0, since a remainder by zero is undefined.
    auto const pick = [&random](std::size_t bound) { return bound == 0 ? 0 : random() % bound; };
    for (int round = 0; round < 600; ++round) {
        std::string table = table_bytes;
        std::string memo_file = memo_bytes;
        int const changes = 1 + static_cast<int>(pick(4));
        for (int change = 0; change < changes; ++change) {
            switch (pick(8)) {
                case 0:
                    // Bytes 8 and 9 hold the header length. Half the time the value stays below
                    // 70, far short of the true 257, and otherwise it can be anything in 16 bits.
                    put_u16le(table, 8, static_cast<std::uint16_t>(pick(2) ? pick(70) : pick(65536)));
                    break;
                case 1:
                    // Bytes 10 and 11 hold the record length; the small values include 0, with
                    // which a reader could stay in place forever.
                    put_u16le(table, 10, static_cast<std::uint16_t>(pick(2) ? pick(8) : pick(65536)));
                    break;
                case 2:
                    table[32 + pick(7) * 32 + 16] = static_cast<char>(pick(256));
                    break;  // a field length
                case 3:
                    table[32 + pick(7) * 32 + 11] = static_cast<char>("CNDLMWF?"[pick(8)]);
                    break;  // a type
                case 4:
                    table[pick(header_length)] = static_cast<char>(pick(256));
                    break;
                case 5:
                    table[header_length + pick(table.size() - header_length)] = static_cast<char>(pick(256));
                    break;
                case 6:
                    // The memo file may shrink to nothing, which is why the default case checks
                    // for an empty one first.
                    memo_file.resize(pick(memo_file.size() + 1));
                    break;
                default:
                    if (!memo_file.empty())
                        memo_file[pick(memo_file.size())] = static_cast<char>(pick(2) ? 0x1A : pick(256));
                    break;
            }
        }
        // The table is cut only after the changes, because their offsets count on its full length.
        if (pick(4) == 0) table.resize(pick(table.size() + 1));
        // The memo file has to be in place before the table is opened, as opening is when it is
        // looked up.
        folder.write("T.DBT", memo_file);
        auto opened = open_table(folder.write("T.DTA", table));
        if (!opened) {
            ASSERT_TRUE(is_open_failure(opened.error())) << opened.error();
            continue;
        }
        DbfTable& t = *opened;
        for (auto const& field : t.fields()) ASSERT_TRUE(is_utf8(field.name));
        // No more whole records than this fit in the file, so a reader that stops advancing fails
        // the count instead of looping without end.
        std::size_t const most = t.record_length() == 0 ? 0 : table.size() / t.record_length();
        std::size_t count = 0;
        for (;;) {
            auto next = next_record(t);
            ASSERT_TRUE(next) << next.error();
            if (!next->has_value()) break;
            ASSERT_LE(++count, most);
            DbfRecord const& record = **next;
            ASSERT_EQ(record.fields.size(), t.fields().size());
            for (auto const& [name, value] : record.fields) {
                if (auto const* text = std::get_if<Text>(&value)) {
                    ASSERT_TRUE(is_utf8(text->value));
                    // A memo gives at most 65,534 bytes, 64 KiB less its two leading bytes, and
                    // one byte becomes at most three in UTF-8.
                    ASSERT_LE(text->value.size(), 3u * 65'534u);
                }
                if (auto const* date = std::get_if<Date>(&value)) {
                    ASSERT_TRUE(is_utf8(date->value));
                }
            }
        }
    }
}

}  // namespace
}  // namespace quartalo::dbf
