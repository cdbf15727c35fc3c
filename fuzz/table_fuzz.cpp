// A table and its memo file from arbitrary bytes, read to the end through
// every accessor. Input: two parts (see split_parts), the table then the
// memo file; an absent memo part leaves the table without a memo file.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "dbf/dbf.h"
#include "dbf/memo.h"
#include "dbf/text.h"
#include "fuzz_support.h"

using namespace quartalo;

namespace {

void check_utf8(std::string_view text) {
    if (!fuzz::is_valid_utf8(text)) std::abort();
}

void read_values(dbf::DbfRecord const& record) {
    for (auto const& [name, value] : record.fields) {
        check_utf8(name);
        if (auto const* text = std::get_if<dbf::Text>(&value)) check_utf8(text->value);
        if (auto const* date = std::get_if<dbf::Date>(&value)) check_utf8(date->value);
        std::string const text = dbf::field_text(record, name);
        check_utf8(text);
        (void)dbf::field_number(record, name);
        (void)dbf::field_flag(record, name);
        // A Number must read back from its own text, as the scan relies on.
        // (Not through field_text: with two fields of one name it finds the first.)
        if (auto const* number = std::get_if<dbf::Number>(&value); number && std::isfinite(number->value)) {
            auto const back = dbf::parse_decimal(dbf::format_number(number->value));
            if (!back || *back != number->value) std::abort();
        }
    }
    (void)dbf::field_text(record, "MONTANTS");
    (void)dbf::field_number(record, "");
    (void)dbf::field_flag(record, "NO_CNAS");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    auto const parts = fuzz::split_parts(data, size, 2);
    auto const& folder = fuzz::scratch();
    folder.place("T.DTA", parts[0].value_or(std::string_view()));
    folder.place("T.DBT", parts[1]);

    auto table = dbf::open_table((folder.path() / "T.DTA").string());
    if (!table) return 0;
    for (auto const& field : table->fields()) check_utf8(field.name);
    (void)table->record_length();
    bool const has_memo = table->has_memo_file();

    // Every record is at least one byte of the file, so this ends; the cap
    // only keeps a run quick on a table of many empty records.
    for (int n = 0; n < 100000; ++n) {
        auto record = dbf::next_record(*table);
        if (!record) break;
        if (!record->has_value()) {
            // Once at the end, always at the end.
            auto again = dbf::next_record(*table);
            if (!again || again->has_value()) std::abort();
            break;
        }
        if ((*record)->fields.size() != table->fields().size()) std::abort();
        read_values(**record);
    }

    // Memo blocks straight from the input, the far ends of the range included.
    if (has_memo && parts[1] && parts[1]->size() >= 8) {
        std::uint64_t block = 0;
        for (std::size_t b = 0; b < 8; ++b)
            block |= static_cast<std::uint64_t>(static_cast<unsigned char>((*parts[1])[b])) << (8 * b);
        for (std::uint64_t const at : {block, block >> 40, ~std::uint64_t{0}, std::uint64_t{1}}) {
            if (at == 0) continue;
            auto text = dbf::read_memo(*table, at);
            if (text) check_utf8(*text);
        }
    }
    return 0;
}
