// Writes the seed corpora of the fuzz targets: small hand-made cases, plus
// the tables of each payroll folder named on the command line (folders made
// by quartalo-make-sample).
//
//   quartalo-fuzz-seeds OUTDIR [FOLDER...]   ->  OUTDIR/{table,values,scan,bridge}/

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dbfwrite/dbf_writer.h"

namespace fs = std::filesystem;
using quartalo::dbfwrite::MemoBuilder;
using quartalo::dbfwrite::TableBuilder;

namespace {

using Part = std::optional<std::string>;

// The inverse of split_parts in fuzz_support.h.
std::string pack(std::vector<Part> const& parts) {
    std::string out;
    // An absent part is just the length word with its top bit set; a present but empty one is a
    // length of zero. The reader tells a missing file from an empty one by this, so the two must
    // stay distinct.
    for (Part const& part : parts) {
        std::uint32_t const length = part ? static_cast<std::uint32_t>(part->size()) : 0x80000000u;
        // Lowest byte first, as split_parts reads it: a length of 600 (0x258) is written as 58 02
        // 00 00.
        for (int b = 0; b < 4; ++b) out += static_cast<char>((length >> (8 * b)) & 0xFF);
        if (part) out += *part;
    }
    return out;
}

// A file that cannot be opened becomes an absent part rather than an error, so a folder without
// some of the tables still gives a seed.
Part read_file(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(fs::path const& dir, std::string const& name, std::string_view bytes) {
    fs::create_directories(dir);
    quartalo::dbfwrite::write_file((dir / name).string(), bytes);
}

// Works on its own copy, so one good table can serve for several damaged ones. The value goes in
// low byte first, 33 as 21 00, and both `at` and `at + 1` must lie inside the bytes.
std::string with_u16(std::string bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
    return bytes;
}

// A pay table with its memo file, every field type the reader knows.
std::pair<std::string, std::string> mixed_table() {
    // The memos are added first because the rows below store the block numbers, as decimal text,
    // that add returns.
    MemoBuilder memo;
    std::uint64_t const a = memo.add("R001 1000.00\r\nR005 250.5\r\nR500 1250.50\r\n");
    std::uint64_t const b = memo.add("\xEF\xBB\xBFR001 12\n");
    TableBuilder table({{"MATRICULE", 'C', 6},
                        {"PERIODE", 'C', 7},
                        {"MONTANTS", 'M', 10},
                        {"NOTE", 'W', 10},
                        {"NAISS_DATE", 'D', 8},
                        {"NO_CNAS", 'L', 1},
                        {"TAUX", 'N', 8},
                        {"F", 'F', 6}});
    table.add(
        {"000001", "03/2024", std::to_string(a), "+" + std::to_string(b), "19800101", "Y", "12.50", "1e3"});
    // This row and the next hold values a reader must cope with: month 13, a negative block
    // number, a decimal comma, then block numbers of 20 digits, the first being the largest 64-bit
    // unsigned value and the second beyond it.
    table.add({"000002", "2024-13", "0", "-5", "", "?", "12,50", ""}, true);
    table.add(
        {"\xC7\xE1", "032024", "18446744073709551615", "99999999999999999999", "2024", "N", "inf", "x"});
    return {table.bytes(), memo.bytes()};
}

void hand_made(fs::path const& out) {
    auto [table, memo] = mixed_table();
    put(out / "table", "mixed", pack({table, memo}));
    put(out / "table", "mixed-no-memo", pack({table, std::nullopt}));
    // Seven bytes off the end leave the last record incomplete, and the memo file keeps at most
    // its first 600 bytes.
    put(out / "table", "cut", pack({table.substr(0, table.size() - 7), memo.substr(0, 600)}));
    // Offsets 8 and 10 of a DBF header hold the header length and the record length. A header of
    // 33 bytes has room for the fixed 32 and the end mark, but for no field description.
    put(out / "table", "header-33", pack({with_u16(table, 8, 33), std::nullopt}));
    put(out / "table", "header-0", pack({with_u16(table, 8, 0), memo}));
    put(out / "table", "record-0", pack({with_u16(table, 10, 0), memo}));
    put(out / "table", "record-65535", pack({with_u16(table, 10, 65535), memo}));
    // 31 bytes are one short of the fixed part of a DBF header.
    put(out / "table", "short", pack({std::string(31, '\x03'), std::string(1, '\x1A')}));

    // Views rather than C strings: some texts hold NUL bytes.
    using namespace std::string_view_literals;
    static constexpr std::string_view texts[] = {
        "03/2024"sv,
        "2024-03"sv,
        "032024"sv,
        "TOT-PAIE 2024"sv,
        "12-2100-1"sv,
        "1899-12"sv,
        "R001 1000.00\r\nR500 1250.50\r\n"sv,
        "R005 -3e2\nR005 inf\nR005 nan\nR0051.5\n"sv,
        "R500 99999999999999999999.99"sv,
        "1234567890123456"sv,
        "12 34 56 78 90 12"sv,
        "123456789012"sv,
        "\xEF\xBB\xBF 12.5"sv,
        "\xFF\xFE\x31\x00\x32\x00"sv,
        "\xFE\xFF\x00\x31"sv,
        "+.5e-3"sv,
        "-0"sv,
        "\xC2\xA0 42 \xE3\x80\x80"sv,
    };
    int n = 0;
    // The prefix is built with an explicit length of 2 because its second byte is NUL; from a
    // plain C string it would be one byte long.
    for (std::string_view text : texts)
        put(out / "values", "text-" + std::to_string(n++), std::string("\x05\x00", 2) + std::string(text));

    TableBuilder pers(
        {{"MATRICULE", 'C', 6}, {"NOM", 'C', 10}, {"N_SECU_SLE", 'C', 16}, {"NO_CNAS", 'L', 1}});
    pers.add({"000001", "\xC7\xE1", "1234567890123456", "N"});
    pers.add({"", "x", "", "Y"});
    TableBuilder items({{"IS_SECU_S", 'L', 1}});
    items.add({"T"});
    items.add({"F"});
    items.add({"Y"});
    TableBuilder dossier({{"DOSS_NOM", 'C', 20}, {"NUM_CNAS", 'C', 10}});
    dossier.add({"SARL \xC7", "12345678"});
    // Parts are known by position alone: dossier, items, employees, pay table, memo. from_folder
    // and field_type_seeds keep the same order, and a change to it must be made in all of them.
    put(out / "scan", "small", pack({dossier.bytes(), items.bytes(), pers.bytes(), table, memo}));
    // Here the other files are absent, whereas the next seed has all five present with no bytes in
    // them.
    put(out / "scan", "no-pay", pack({std::nullopt, std::nullopt, pers.bytes(), std::nullopt, std::nullopt}));
    put(out / "scan", "empty",
        pack({std::string(), std::string(), std::string(), std::string(), std::string()}));
    // Tables cut short, inside a record and at a record's end, and one whose
    // header counts fewer records than it holds.
    std::string const pers_bytes = pers.bytes();
    std::string longer = items.bytes();
    // Byte 4 is the lowest byte of the header's record count. The table holds three records, and
    // its header now says one.
    longer[4] = 1;
    // The employee table loses its end mark and one whole record, so it stops exactly after the
    // first of its two records. The 5 and 9 bytes taken from the others are less than a record, so
    // those stop inside one.
    put(out / "scan", "cut-tables",
        pack({dossier.bytes().substr(0, dossier.bytes().size() - 5), longer,
              pers_bytes.substr(0, pers_bytes.size() - 1 - pers.record_length()),
              table.substr(0, table.size() - 9), memo}));

    static char const* const arguments[] = {
        R"({"path":"/tmp/quartalo-none"})",
        R"({"path":"C:\\data\\paie","data":[0,1,2,255]})",
        R"( { "data" : [ 1 , 2 ] , "path" : "\u0627" } )",
        R"({"path":"x","data":[]})",
        R"({"path":"x","data":[256,-1,1.5,"a",null,true,{}]})",
        R"({"path":"x","data":[-0,1e2,0.0]})",
        R"({"path":1,"data":{}})",
        R"({"pa\u0074h":"x","data":[1]})",
        R"({})",
        R"([])",
        R"("path")",
        R"({"path":"x","path":"y"})",
    };
    n = 0;
    for (char const* text : arguments) put(out / "bridge", "args-" + std::to_string(n++), text);
}

// The scan finds its fields by name and must take each in whatever type and
// length a table gives it: a numeric matricule, a date-typed period, a memo
// where a name should be. Each seed is a whole folder in which one known field
// of one table has another type and length, or in which every known field of
// one table shares one.
struct KnownTable {
    char const* name;
    std::vector<std::string> fields;
    std::vector<std::string> values;  // one per field, as the payroll package writes them
};

// Gives the text to store in a field of this type; `usual` is used for character fields alone. The
// longer number and date texts are kept for fields wide enough to show them: a numeric field of 20
// gets 16 digits, one of 10 gets "12". The text is not cut here, so it can be longer than a field
// of length 1.
std::string value_for(char type, std::string const& usual, std::uint64_t memo_block, std::uint8_t length) {
    switch (type) {
        case 'N':
        case 'F':
            return length > 12 ? "1234567890123456" : "12";
        case 'D':
            return length > 8 ? "2024-03 ----------------------" : "20240315";
        case 'L':
            return "T";
        case 'M':
            return std::to_string(memo_block);
        default:
            return usual;
    }
}

void field_type_seeds(fs::path const& out) {
    // The tables stand in the order in which the scan seeds pack them. The empty MONTANTS value is
    // replaced by the memo block number whenever that field is a memo.
    std::vector<KnownTable> const tables = {
        {"DOSSIER.DTA",
         {"DOSS_NOM", "DOSS_RUE", "DOSS_VIL", "DOSS_NSECU", "DOSS_SEC1", "CLOT_ANNEE"},
         {"SARL \xC7", "12 RUE", "ORAN", "16 1234567 8 29", "16 02", "2024"}},
        {"RUBRIQUEX.DTA", {"IS_SECU_S"}, {"T"}},
        {"PERS0.DTA",
         {"MATRICULE", "NOM", "PRENOM", "N_SECU_SLE", "NAISS_DATE", "DTE_ENTREE", "DTE_SORTIE", "EMPLOI",
          "NO_CNAS"},
         {"12", "\xC7\xE1", "ALI", "1234567890295", "19800101", "20100101", "", "CHAUFFEUR", "N"}},
        {"PAIES.DTA",
         {"MATRICULE", "NOM", "PRENOM", "N_SECU_SLE", "MOIS", "MONTANTS"},
         {"12", "\xC7\xE1", "ALI", "1234567890295", "03/2024", ""}},
    };
    static constexpr char types[] = {'C', 'N', 'F', 'D', 'L', 'M'};
    static constexpr std::uint8_t lengths[] = {1, 4, 8, 10, 20, 40, 255};

    // Every table's usual layout, a memo block every memo field can point at.
    MemoBuilder memo;
    std::uint64_t const block = memo.add("R500 1250.50\r\nR001 1000\r\n");
    // `odd_field` chooses what is changed: an index below the number of fields changes that field,
    // the number itself changes all of them, and anything larger changes none. For PERS0.DTA with
    // nine fields, 8 is NO_CNAS, 9 is the whole table and 10 leaves it as usual.
    auto build = [&](KnownTable const& table, std::size_t odd_field, char odd_type, std::uint8_t odd_length) {
        std::vector<quartalo::dbfwrite::FieldSpec> specs;
        std::vector<std::string> row;
        for (std::size_t f = 0; f < table.fields.size(); ++f) {
            bool const odd = odd_field == table.fields.size() || f == odd_field;
            char const type = odd ? odd_type : (table.fields[f] == "MONTANTS" ? 'M' : 'C');
            std::uint8_t const length = odd ? odd_length : std::uint8_t{20};
            specs.push_back({table.fields[f], type, length});
            row.push_back(value_for(type, table.values[f], block, length));
        }
        TableBuilder builder(specs);
        // Two records of one matricule: the second reads after the first's values.
        builder.add(row);
        builder.add(row);
        return builder.bytes();
    };
    // One past the "all fields" value, so no field is odd and the type and length passed here go
    // unused.
    auto usual = [&](KnownTable const& table) { return build(table, table.fields.size() + 1, 'C', 20); };

    int n = 0;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        // One field at a time in every type, then every field together.
        for (std::size_t f = 0; f <= tables[t].fields.size(); ++f) {
            for (std::size_t k = 0; k < std::size(types); ++k) {
                // The length moves on with both field and type, so a type meets different lengths
                // from field to field without a seed for each pair: 'C' has length 1 for field 0
                // and 4 for field 1, and 'M' has 40, then 255.
                std::uint8_t const length = lengths[(f + k) % std::size(lengths)];
                std::vector<Part> parts;
                for (std::size_t other = 0; other < tables.size(); ++other)
                    parts.push_back(other == t ? build(tables[t], f, types[k], length)
                                               : usual(tables[other]));
                // The memo goes last, after the four tables, as in the other scan seeds.
                parts.push_back(memo.bytes());
                put(out / "scan", "field-types-" + std::to_string(n++), pack(parts));
                put(out / "table", "field-types-" + std::to_string(n), pack({parts[t], memo.bytes()}));
            }
        }
    }
}

void from_folder(fs::path const& out, fs::path const& folder, std::string const& tag) {
    // The order is that of the scan seeds, with the memo file at index 4; the loop below relies on
    // the four tables coming first.
    static char const* const names[] = {"DOSSIER.DTA", "RUBRIQUEX.DTA", "PERS0.DTA", "PAIES.DTA",
                                        "PAIES.DBT"};
    std::vector<Part> files;
    for (char const* name : names) files.push_back(read_file(folder / name));
    put(out / "scan", tag, pack(files));
    for (std::size_t i = 0; i < 4; ++i) {
        if (!files[i]) continue;
        // The memo file belongs to PAIES.DTA, index 3. The other tables are packed with an absent
        // memo, and so is this one if the folder has no PAIES.DBT.
        Part const memo = i == 3 ? files[4] : std::nullopt;
        put(out / "table", tag + "-" + names[i], pack({files[i], memo}));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: quartalo-fuzz-seeds OUTDIR [FOLDER...]\n", stderr);
        return 2;
    }
    // File system calls such as create_directories report failure by throwing, so one handler here
    // turns a failed write into exit code 1; wrong usage gives 2.
    try {
        fs::path const out = argv[1];
        hand_made(out);
        field_type_seeds(out);
        // Sample names count from 1: the folder in argv[2] becomes "sample-1".
        for (int i = 2; i < argc; ++i) from_folder(out, argv[i], "sample-" + std::to_string(i - 1));
    } catch (std::exception const& e) {
        std::fprintf(stderr, "quartalo-fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
