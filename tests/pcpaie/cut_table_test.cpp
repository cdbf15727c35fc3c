// Tables cut short, as a copy that stopped part way leaves them: each of the
// four is read to the end of its data, and the scan warns, naming the table
// and both counts. A table longer than its header announces reads as whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "pcpaie/scan.h"
#include "pcpaie/scan_json.h"

namespace quartalo::pcpaie {
namespace {

using dbfwrite::TableBuilder;
using Scratch = testing::TempFolder;

// Every table of the folder with three records, and the files they make.
struct Table {
    std::string name;
    TableBuilder builder;
};

std::vector<Table> three_record_tables() {
    TableBuilder dossier({{"DOSS_NOM", 'C', 20}, {"DOSS_NSECU", 'C', 12}});
    for (char const* name : {"SARL ESSAI", "ANCIEN", "AUTRE"}) dossier.add({name, "12345678"});
    TableBuilder items({{"LIBELLE", 'C', 10}, {"IS_SECU_S", 'L', 1}});
    for (char const* name : {"BASE", "PRIME", "PANIER"}) items.add({name, "T"});
    TableBuilder pers({{"MATRICULE", 'C', 10}, {"NOM", 'C', 20}, {"N_SECU_SLE", 'C', 12}});
    for (char const* matricule : {"000001", "000002", "000003"}) pers.add({matricule, "ALI", "123456789012"});
    // No memo field: the pay table's cut is its own, its amounts in R500 of no memo.
    TableBuilder pay({{"MATRICULE", 'C', 10}, {"MOIS", 'C', 10}});
    for (char const* month : {"2024-01", "2024-02", "2024-07"}) pay.add({"000001", month});
    return {{"DOSSIER.DTA", dossier}, {"RUBRIQUEX.DTA", items}, {"PERS0.DTA", pers}, {"PAIES.DTA", pay}};
}

TEST(CutTable, EachTableIsReadToItsEndWithAWarning) {
    struct Cut {
        char const* name;
        // The table's bytes from its whole image, header length and record length.
        std::string (*bytes)(std::string const& whole, std::size_t header, std::size_t record);
        std::size_t whole_records;
        char const* warning_end;  // nullptr: no warning
    };
    Cut const cuts[] = {
        {"in the middle of its third record",
         [](std::string const& w, std::size_t h, std::size_t r) { return w.substr(0, h + 2 * r + r / 2); }, 2,
         " Le dernier enregistrement est coupé."},
        {"at the boundary after its second record",
         [](std::string const& w, std::size_t h, std::size_t r) { return w.substr(0, h + 2 * r); }, 2, ""},
        {"in the middle of its first record",
         [](std::string const& w, std::size_t h, std::size_t r) { return w.substr(0, h + r / 2); }, 0,
         " Le dernier enregistrement est coupé."},
        {"whole, with the end-of-file byte", [](std::string const& w, std::size_t, std::size_t) { return w; },
         3, nullptr},
        {"longer than its header announces",
         [](std::string const& w, std::size_t h, std::size_t r) {
             std::string bytes = w.substr(0, h + 3 * r);
             bytes[4] = 2;  // the header counts two
             return bytes;
         },
         3, nullptr},
    };
    for (Cut const& cut : cuts) {
        for (std::size_t cut_table = 0; cut_table < 4; ++cut_table) {
            std::vector<Table> tables = three_record_tables();
            std::string const& name = tables[cut_table].name;
            SCOPED_TRACE(name + " cut " + cut.name);
            Scratch folder;
            for (std::size_t t = 0; t < tables.size(); ++t) {
                std::string bytes = tables[t].builder.bytes();
                if (t == cut_table) {
                    auto const header = static_cast<std::size_t>(static_cast<unsigned char>(bytes[8]) |
                                                                 static_cast<unsigned char>(bytes[9]) << 8);
                    bytes = cut.bytes(bytes, header, tables[t].builder.record_length());
                }
                // The table in lower case for one, as the warning names the file as found.
                folder.write(t == 3 ? "paies.dta" : tables[t].name, bytes);
            }
            std::string const file_name = cut_table == 3 ? "paies.dta" : name;

            Result<ScanResult> const result = scan_folder(folder.path());
            ASSERT_TRUE(result) << result.error();
            std::string const expected = "Table " + file_name +
                                         " incomplète : " + std::to_string(cut.whole_records) +
                                         " enregistrements lus pour 3 annoncés par son en-tête." +
                                         (cut.warning_end ? cut.warning_end : "");
            auto const warned = std::find_if(result->warnings.begin(), result->warnings.end(),
                                             [](std::string const& w) { return w.starts_with("Table "); });
            if (cut.warning_end == nullptr) {
                EXPECT_EQ(warned, result->warnings.end()) << *warned;
                continue;
            }
            ASSERT_NE(warned, result->warnings.end());
            EXPECT_EQ(*warned, expected);
            EXPECT_EQ(std::count_if(result->warnings.begin(), result->warnings.end(),
                                    [](std::string const& w) { return w.starts_with("Table "); }),
                      1);

            // What the cut table still holds is read, to its last whole record.
            std::size_t const kept = cut.whole_records;
            switch (cut_table) {
                case 0:
                    EXPECT_EQ(result->company.has_value(), kept > 0);
                    break;
                case 1:
                    break;
                case 2:
                    // Employees the master lost come back from the pay table alone.
                    EXPECT_EQ(std::count_if(result->employees.begin(), result->employees.end(),
                                            [](EmployeeRecord const& e) { return !e.from_paies_only; }),
                              static_cast<std::ptrdiff_t>(kept));
                    break;
                case 3:
                    EXPECT_EQ(result->stats.paies_records, kept);
                    break;
            }
        }
    }
}

// The warning is part of the result: the scan tool still succeeds and
// prints it in the JSON text.
TEST(CutTable, TheScanToolSucceedsAndCarriesTheWarning) {
    std::vector<Table> tables = three_record_tables();
    Scratch folder;
    for (Table const& t : tables) {
        std::string bytes = t.builder.bytes();
        if (t.name == "PAIES.DTA") bytes.resize(bytes.size() - 1 - t.builder.record_length() / 2);
        folder.write(t.name, bytes);
    }
    std::vector<std::string> const command{QUARTALO_SCAN_TOOL, folder.path()};
    int const status = test_support::run_program(command, folder.path("out"), folder.path("err"));
    EXPECT_EQ(status, 0);
    std::ifstream in(base::path_from_text(folder.path("out")), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    EXPECT_NE(out.str().find("\"Table PAIES.DTA incomplète : 2 enregistrements lus pour 3 annoncés par son "
                             "en-tête. Le dernier enregistrement est coupé.\""),
              std::string::npos)
        << out.str();
}

// Two files for one table (PAIES.DTA beside paies.dta, copied from a system
// that tells them apart) would give different employees on different
// machines: the scan refuses the folder, naming both.
TEST(OneTablePerName, TwoFilesOfOneTableFailTheScan) {
    Scratch folder;
    std::vector<Table> tables = three_record_tables();
    for (Table const& t : tables) folder.write(t.name, t.builder.bytes());
    folder.write("paies.dta", tables[3].builder.bytes());
    if (std::filesystem::equivalent(folder.path("PAIES.DTA"), folder.path("paies.dta")))
        GTEST_SKIP() << "this file system ignores letter case: the two names are one file";
    Result<ScanResult> const result = scan_folder(folder.path());
    ASSERT_FALSE(result);
    EXPECT_EQ(
        result.error(),
        "PAIES.DTA en double : le dossier contient PAIES.DTA et paies.dta, dont les noms ne diffèrent que "
        "par la casse des lettres. Gardez-en un seul.");
}

}  // namespace
}  // namespace quartalo::pcpaie
