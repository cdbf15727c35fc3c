// Folder scans over small payroll folders written in the test.

#include "pcpaie/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "dbf/dbf.h"
#include "fixture.h"
#include "pcpaie/scan_context.h"
#include "pcpaie/scan_json.h"

namespace quartalo::pcpaie {
namespace {

using dbfwrite::MemoBuilder;
using dbfwrite::TableBuilder;
using testing::dossier_table;
using testing::employee_row;
using testing::items_table;
using testing::Pay;
using testing::pers0_table;
using testing::TempFolder;
using testing::write_paies;

// Writes small payroll tables into temporary folders, scans them and checks the employees,
// quarterly totals, counts and warnings that come out. Most tests run the whole scan, in which pay
// records are matched with employees from the master table and with item codes taken from the item
// table. A smaller group calls one reading step alone and looks at what it leaves in a
// ScanContext. Where two scans must agree entirely, their JSON texts are compared, which covers
// every written field at once. The warning texts are compared in full and in order, so changing
// their wording or the order of the steps shows up here.
constexpr std::string_view pers0_missing =
    "PERS0.DTA introuvable — ce dossier ne ressemble pas à un dossier PCPAIE.";
constexpr std::string_view dossier_missing = "DOSSIER.DTA introuvable — employeur à saisir.";
constexpr std::string_view items_missing = "RUBRIQUEX.DTA introuvable — cotisable lu via R500 uniquement.";
constexpr std::string_view paies_missing = "PAIES.DTA introuvable — aucun salaire importé.";

// A fatal gtest assertion cannot be used in a function that returns a value, so a failed scan is
// recorded here and an empty result handed back. The calling test goes on, and its later checks
// then fail too.
ScanResult scan_ok(TempFolder const& folder) {
    Result<ScanResult> result = scan_folder(folder.path());
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error());
    if (!result) return {};
    return std::move(result).value();
}

// The pointer leads into the result's own vector, so the result must outlive it and stay
// unchanged. An unknown matricule gives null.
EmployeeRecord const* find(ScanResult const& result, std::string_view matricule) {
    auto it = std::find_if(result.employees.begin(), result.employees.end(),
                           [&](EmployeeRecord const& e) { return e.matricule == matricule; });
    return it == result.employees.end() ? nullptr : &*it;
}

// Keeps the order of the result, so comparing this list checks the sorting as well as who is
// present.
std::vector<std::string> matricules(ScanResult const& result) {
    std::vector<std::string> out;
    for (auto const& e : result.employees) out.push_back(e.matricule);
    return out;
}

// Marks items 001 and 002 as contributory, 003 not.
void write_items(TempFolder const& folder, std::string_view name = "RUBRIQUEX.DTA") {
    // An item's code is its position in the table, which is why the order of the rows matters: the
    // first row becomes 001, and pay lines refer to it as R001.
    folder.write(name, items_table().add({"Base", "T"}).add({"Prime", "T"}).add({"Panier", "F"}).bytes());
}

// Both social security numbers have 12 digits, so these employees raise no warning of their own
// and tests can list the remaining ones exactly.
void write_two_employees(TempFolder const& folder, std::string_view name = "PERS0.DTA") {
    folder.write(name, pers0_table()
                           .add(employee_row("E1", "Haddad", "123456789031", "Karim"))
                           .add(employee_row("E2", "Saadi", "987654321012", "Nadia"))
                           .bytes());
}

TEST(ScanFolder, MasterTableAloneGivesItsEmployeesAndThreeWarnings) {
    struct Case {
        std::string_view name;
        std::string_view pers0_name;
    };
    Case const cases[] = {
        {"upper case", "PERS0.DTA"}, {"lower case", "pers0.dta"}, {"mixed case", "Pers0.Dta"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each spelling, so the table can only be found under the name being
        // tried.
        TempFolder folder;
        write_two_employees(folder, c.pers0_name);
        ScanResult const result = scan_ok(folder);
        EXPECT_FALSE(result.company.has_value());
        EXPECT_EQ(matricules(result), (std::vector<std::string>{"E1", "E2"}));
        EXPECT_TRUE(result.years.empty());
        EXPECT_EQ(result.stats.paies_records, 0u);
        EXPECT_EQ(result.stats.employees_with_salary, 0u);
        // The order of the warnings follows the steps of the scan: employer, items, then pay. A
        // missing table among these three costs only a warning, while the master table is
        // required.
        EXPECT_EQ(result.warnings,
                  (std::vector<std::string>{std::string(dossier_missing), std::string(items_missing),
                                            std::string(paies_missing)}));
        EXPECT_TRUE(encode_scan_json(result).starts_with("{\"company\":null,"));
    }
}

TEST(ScanFolder, LowerCaseTablesReadLikeUpperCase) {
    // The two folders hold the same data and differ only in the case of their file names, the pay
    // memo file included.
    TempFolder upper;
    TempFolder lower;
    for (auto [folder, suffix] : {std::pair{&upper, "DTA"}, std::pair{&lower, "dta"}}) {
        std::string const s = suffix;
        bool const is_lower = s == "dta";
        folder->write(is_lower ? "dossier.dta" : "DOSSIER.DTA",
                      dossier_table().add({"SARL", "", "ORAN", "1234567890"}).bytes());
        folder->write(is_lower ? "rubriquex.dta" : "RUBRIQUEX.DTA", items_table().add({"Base", "T"}).bytes());
        write_two_employees(*folder, is_lower ? "pers0.dta" : "PERS0.DTA");
        write_paies(*folder, {{"E1", "2024-01", "R001 100"}}, is_lower ? "paies.dta" : "PAIES.DTA",
                    is_lower ? "paies.dbt" : "PAIES.DBT");
    }
    EXPECT_EQ(encode_scan_json(scan_ok(lower)), encode_scan_json(scan_ok(upper)));
    // Two scans that both missed the pay table would also be equal, so one amount is checked: 100
    // under R001 is 10000 centimes, which needs the item table, the pay table and its memo file to
    // be read.
    EXPECT_EQ(scan_ok(lower).employees.at(0).years.at(2024)[0].centimes, 10000);
}

TEST(ScanFolder, FailsWithoutTheMasterTable) {
    // Other tables, even with a usable pay record in them, do not make up for the missing master
    // table.
    TempFolder only_others;
    only_others.write("DOSSIER.DTA", dossier_table().add({"SARL"}).bytes());
    write_paies(only_others, {{"E1", "2024-01", "R500 1"}});

    TempFolder sub_folder;
    // An entry with the right name counts only if it is a file.
    std::filesystem::create_directory(sub_folder.path("PERS0.DTA"));

    TempFolder parent;
    struct Case {
        std::string_view name;
        std::string path;
    };
    // All four cases must end in the same text: a caller cannot tell a wrong path from a folder
    // that merely lacks the table.
    Case const cases[] = {
        {"other tables only", only_others.path()},
        {"folder named PERS0.DTA", sub_folder.path()},
        {"no such folder", parent.path("missing")},
        {"a file, not a folder", only_others.path("DOSSIER.DTA")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Result<ScanResult> const result = scan_folder(c.path);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), pers0_missing);
    }
}

TEST(ScanFolder, FailsWithTheReaderTextNamingTheTableWhenATableDoesNotOpen) {
    // 20 bytes cannot hold a table header.
    std::string const broken(20, '\x03');
    struct Case {
        std::string_view table;
        bool with_master;
    };
    Case const cases[] = {
        {"DOSSIER.DTA", false},  // found to be broken before the master is missed
        {"RUBRIQUEX.DTA", false},
        {"PERS0.DTA", true},
        {"PAIES.DTA", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.table);
        TempFolder folder;
        // For the PERS0.DTA case the good table written here is overwritten by the broken one just
        // below. For PAIES.DTA it must stay, because the scan needs a readable master before it
        // gets to the pay table.
        if (c.with_master) write_two_employees(folder);
        folder.write(c.table, broken);
        // The expected reason comes from opening the same file directly, so this test checks the
        // table name put in front of it without fixing the reader's own wording.
        Result<dbf::DbfTable> const direct = dbf::open_table(folder.path(c.table));
        ASSERT_FALSE(direct.has_value());
        Result<ScanResult> const result = scan_folder(folder.path());
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), std::string(c.table) + ": " + direct.error());
    }
}

TEST(ScanFolder, SortsEmployeesByBytesAndYearsNewestFirst) {
    TempFolder folder;
    // The rows are deliberately out of order. By bytes "10" comes before "9", since matricules are
    // compared as text and not as numbers, and digits come before letters.
    folder.write("PERS0.DTA", pers0_table()
                                  .add(employee_row("9"))
                                  .add(employee_row(dbfwrite::to_windows_1256("ب1")))
                                  .add(employee_row("A1"))
                                  .add(employee_row("10"))
                                  .bytes());
    write_paies(folder,
                {{"9", "2022-05", "R500 1"}, {"10", "2024-01", "R500 1"}, {"10", "2022-11", "R500 1"}});
    ScanResult const result = scan_ok(folder);
    // Bytes compare unsigned: the Arabic letter (0xD8 0xA8) comes after every ASCII text.
    EXPECT_EQ(matricules(result), (std::vector<std::string>{"10", "9", "A1", "ب1"}));
    // The records name 2022 twice and 2024 once; each year is listed a single time.
    EXPECT_EQ(result.years, (std::vector<std::uint32_t>{2024, 2022}));
    // Only 9 and 10 have pay records. The other two employees stay in the list but are not counted
    // here.
    EXPECT_EQ(result.stats.employees_with_salary, 2u);
}

TEST(ScanFolder, AppendsCountedWarningsInOrder) {
    TempFolder folder;
    folder.write("DOSSIER.DTA", dossier_table().add({"SARL"}).bytes());
    write_items(folder);
    // The row is widened to nine columns to reach the last one, the flag for employees who are not
    // affiliated. Its social security number is a good one, so this employee appears in the last
    // warning only.
    auto no_cnas = employee_row("E5", "", "123456789031");
    no_cnas.resize(9);
    no_cnas[8] = "T";
    folder.write("PERS0.DTA", pers0_table()
                                  .add(employee_row("E1", "", ""))               // empty: counted
                                  .add(employee_row("E2", "", "12345678901"))    // 11 digits: counted
                                  .add(employee_row("E3", "", "1234567890"))     // 10 digits: fine
                                  .add(employee_row("E4", "", "1234567890295"))  // shortened
                                  .add(no_cnas)
                                  .bytes());
    // The first and last records have periods that cannot be read, TOT-PAIE and month 13, which
    // makes two skipped. P1 is not in the master table and has a usable number, so it counts as an
    // unknown matricule but not among the bad numbers.
    write_paies(folder, {
                            {"E3", "TOT-PAIE", "R001 5"},
                            {"E3", "2024-01", "R001 5"},
                            {"P1", "2024-01", "R001 5", "Nom", "", "123456789031"},
                            {"E3", "2024-13", "R001 5"},
                        });
    ScanResult const result = scan_ok(folder);
    // All the tables exist here, so no warning about a missing one comes before the counted ones.
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{
                  "2 enregistrement(s) PAIES à période illisible ignoré(s) (TOT-PAIE inclus).",
                  "2 salarié(s) avec N° SS absent ou non standard (à compléter dans le tableau).",
                  "1 matricule(s) présent(s) dans PAIES mais absent(s) de PERS0 — fiche(s) à compléter.",
                  "1 N° SS à plus de 12 chiffres raccourci(s) automatiquement (clé CNAS vérifiée).",
                  "1 salarié(s) marqué(s) non affilié(s) (NO_CNAS) — exclus par défaut.",
              }));
    EXPECT_EQ(result.stats.periods_skipped, 2u);
    // Skipped records are still part of this count: two read and two skipped make four.
    EXPECT_EQ(result.stats.paies_records, 4u);
}

TEST(ScanFolder, TotalsContributoryPayPerQuarter) {
    TempFolder folder;
    write_items(folder);
    folder.write("PERS0.DTA", pers0_table().add(employee_row("E1")).add(employee_row("E2")).bytes());
    // February adds R001 and R002 to 35000.50 and leaves out R003, which is not contributory. In
    // March the R500 line gives the amount, 40000, and the item lines beside it are not added to
    // it. The suffix in 2024-03B keeps the amount in March's quarter without counting a month.
    write_paies(folder, {
                            {"E1", "2024-02", "R001 30000.50\nR002 5000\nR003 1200"},
                            {"E1", "2024-03", "R001 30000.50\r\nR002 5000\r\nR500 40000\r\n"},
                            {"E1", "2024-03B", "R001 100"},  // amount, no month
                            {"E1", "2024-05", "R001 0.125"},
                            {"E1", "2024-11", "R001 -0.125"},
                            {"E1", "2024-12", "R001 100\nR002 -300"},  // a correction larger than the pay
                            {"E1", "2024-04", "R001 999", "", "", "", true},  // deleted
                            {"E2", "2023-07", ""},  // no memo: amount 0, still a year and a month
                        });
    ScanResult const result = scan_ok(folder);
    EmployeeRecord const* e1 = find(result, "E1");
    ASSERT_NE(e1, nullptr);
    ASSERT_EQ(e1->years.size(), 1u);
    auto const& q = e1->years.at(2024);
    EXPECT_EQ(q[0].months, 2);
    // In centimes: February 3500050, March 4000000 and the extra slip 10000, while only the first
    // two count as months.
    EXPECT_EQ(q[0].centimes, 3500050 + 4000000 + 10000);
    EXPECT_EQ(q[1].months, 1);
    // 0.125 is 12.5 centimes and rounds to 13; the negative amount in November rounds to -13, so
    // halves move away from zero. The deleted April record would have added a second month and
    // 99900 centimes to this quarter.
    EXPECT_EQ(q[1].centimes, 13);
    EXPECT_EQ(q[2].months, 0);
    EXPECT_EQ(q[2].centimes, 0);
    EXPECT_EQ(q[3].months, 2);
    // December is 100 less 300, that is -20000 centimes. A negative month is kept as it is, not
    // raised to zero, and still counts as a month.
    EXPECT_EQ(q[3].centimes, -13 - 20000);

    EmployeeRecord const* e2 = find(result, "E2");
    ASSERT_NE(e2, nullptr);
    EXPECT_EQ(e2->years.at(2023)[2].months, 1);
    EXPECT_EQ(e2->years.at(2023)[2].centimes, 0);
    EXPECT_EQ(result.stats.employees_with_salary, 2u);
    // Eight records are written; the deleted one is not counted.
    EXPECT_EQ(result.stats.paies_records, 7u);
}

// The pay step knows a record's employee and period by the stored bytes of
// its fields when they repeat those of the record before, as they do in the
// order pay runs write them. Whatever that order, and however each record
// pads or spells the same matricule and period, the result is the same.
TEST(ScanFolder, ReadsTheSameWhateverTheOrderAndTheStoredFormOfTheRecords) {
    std::vector<std::string> const employees = {"E1",  "E2", "E3", "E10",
                                                "E11", "X7", "X8"};  // X: not in PERS0
    // The fixed seed makes the varied spellings repeatable. The engine is shared by all the
    // folders written below, so each varied folder draws its own mix.
    std::mt19937 random(41);
    // Gives the matricule and period as one record stores them. The plain form is the same each
    // time; the varied one picks among four paddings, a no-break space among them, and five ways
    // to write the period. For March 2024 these are "2024-03", the same after a space, "03/2024",
    // "03-2024" and "032024".
    auto const stored_as = [&](std::string const& matricule, int year, int month, bool varied) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02d", month);
        std::string const mm = digits;
        std::string const yyyy = std::to_string(year);
        if (!varied) return std::pair(matricule, yyyy + "-" + mm);
        std::string const matricules[] = {matricule, " " + matricule, matricule + " ", "\u00A0" + matricule};
        std::string const periods[] = {yyyy + "-" + mm, " " + yyyy + "-" + mm, mm + "/" + yyyy,
                                       mm + "-" + yyyy, mm + yyyy};
        return std::pair(matricules[random() % 4], periods[random() % 5]);
    };
    auto const write_folder = [&](TempFolder const& folder, std::string_view order, bool varied) {
        write_items(folder);
        folder.write("PERS0.DTA", pers0_table()
                                      .add(employee_row("E1", "Haddad", "123456789031", "Karim"))
                                      .add(employee_row("E2"))
                                      .add(employee_row("E3", "Saadi"))
                                      .add(employee_row("E10"))
                                      .add(employee_row("E11", "Amrani", "", "Lina"))
                                      .bytes());
        struct Slip {
            std::size_t employee;
            int year;
            int month;
        };
        std::vector<Slip> slips;
        // Builds the slips month by month, with all the employees inside each month. The modulo
        // leaves gaps that differ between employees: the first has no slip in months 5 and 10, the
        // second none in 4 and 9. Month counts therefore differ too, and a slip credited to the
        // wrong person would show.
        for (int year = 2023; year <= 2024; ++year)
            for (int month = 1; month <= 12; ++month)
                for (std::size_t e = 0; e < employees.size(); ++e)
                    if ((e + static_cast<std::size_t>(month)) % 5 != 0) slips.push_back({e, year, month});
        // A stable sort keeps each employee's slips in calendar order, so the same employee
        // repeats over many records while the period changes at each one.
        if (order == "employee")
            std::stable_sort(slips.begin(), slips.end(),
                             [](Slip const& a, Slip const& b) { return a.employee < b.employee; });
        // A new engine with its own seed is made for each call, so the plain and the varied folder
        // get the same shuffled order and differ only in spelling.
        if (order == "shuffled") std::shuffle(slips.begin(), slips.end(), std::mt19937(43));
        std::vector<Pay> pays;
        for (Slip const& slip : slips) {
            std::string const& matricule = employees[slip.employee];
            auto [stored_matricule, stored_period] = stored_as(matricule, slip.year, slip.month, varied);
            // The amount identifies employee and month: the first employee's January is 1001.25,
            // the second's 2001.25. If a record were taken for its neighbour's, some quarterly
            // total would change.
            std::string const memo =
                "R001 " + std::to_string(1000 * (slip.employee + 1) + slip.month) + ".25";
            // Names and number depend on the employee alone. The first value found wins when
            // identities are completed, so differing values would make the result depend on the
            // order.
            pays.push_back({stored_matricule, stored_period, memo, "Nom " + matricule, "Prenom " + matricule,
                            "99887766554" + std::to_string(slip.employee % 10)});
            // These totals must not add to pay, though they carry an amount. They do count as
            // skipped periods, and their number is the same in every order, so the warning text
            // stays equal too.
            if (slip.month == 12) pays.push_back({stored_matricule, "TOT-PAIE", memo});
        }
        write_paies(folder, pays);
    };

    TempFolder reference_folder;
    // The reference uses the simplest layout: month order and plain spelling.
    write_folder(reference_folder, "month", false);
    std::string const reference = encode_scan_json(scan_ok(reference_folder));
    // X8 is known only from the pay records, so finding it shows that the reference really
    // contains pay data. Without this, equal but empty results would pass.
    ASSERT_NE(reference.find("\"X8\""), std::string::npos);
    for (std::string_view const order : {"month", "employee", "shuffled"}) {
        // Three orders with two spellings make six folders. The first of them repeats the
        // reference layout in a new folder.
        for (bool const varied : {false, true}) {
            SCOPED_TRACE(std::string(order) + (varied ? ", varied" : ", plain"));
            TempFolder folder;
            write_folder(folder, order, varied);
            EXPECT_EQ(encode_scan_json(scan_ok(folder)), reference);
        }
    }
}

TEST(ScanFolder, CountsRecordsWithoutMatriculeOrPeriod) {
    TempFolder folder;
    folder.write("PERS0.DTA", pers0_table().add(employee_row("E1")).bytes());
    std::vector<Pay> pays;
    // Of the 100 records, numbers 0 to 9 have a blank matricule, 10 to 14 an unreadable period,
    // and the remaining 85 are good.
    for (int i = 0; i < 100; ++i) {
        std::string matricule = i < 10 ? "  " : "E1";
        std::string mois = i >= 10 && i < 15 ? "TOT-PAIE" : "2024-01";
        pays.push_back({matricule, mois, "R500 1"});
    }
    write_paies(folder, pays);
    ScanResult const result = scan_ok(folder);
    EXPECT_EQ(result.stats.paies_records, 100u);
    // Records without a matricule are left out of this figure: only the five TOT-PAIE records are
    // in it, although all 100 are in the count above.
    EXPECT_EQ(result.stats.periods_skipped, 5u);
    // The count goes up once per record and does not look for repeats, so 85 records for the same
    // January give 85.
    EXPECT_EQ(result.employees.at(0).years.at(2024)[0].months, 85);
    EXPECT_EQ(result.employees.at(0).years.at(2024)[0].centimes, 8500);
}

TEST(ScanFolder, StopsMonthsAt255AndSaturatesCentimes) {
    TempFolder folder;
    folder.write("PERS0.DTA", pers0_table().add(employee_row("E1")).add(employee_row("E2")).bytes());
    // 300 records pass the limit of 255 for months. The amount has no such stop at that point and
    // goes on to 300 times 100 centimes.
    std::vector<Pay> pays(300, Pay{"E1", "2024-01", "R500 1"});
    // Each record is worth 5e18 centimes and the largest 64-bit value is about 9.22e18, so the
    // second one already passes it. The sum must stay at the limit and not wrap round to a
    // negative amount; the records for April do the same downwards.
    for (int i = 0; i < 3; ++i) pays.push_back({"E2", "2024-01", "R500 5e16"});
    for (int i = 0; i < 3; ++i) pays.push_back({"E2", "2024-04", "R500 -5e16"});
    // An infinite amount brings the quarter to the upper limit at once. The record after it then
    // takes off 1, which is 100 centimes.
    pays.push_back({"E2", "2024-07", "R500 inf"});
    pays.push_back({"E2", "2024-07", "R500 -1"});
    write_paies(folder, pays);
    ScanResult const result = scan_ok(folder);
    auto const& e1 = find(result, "E1")->years.at(2024);
    EXPECT_EQ(e1[0].months, 255);
    EXPECT_EQ(e1[0].centimes, 30000);
    auto const& e2 = find(result, "E2")->years.at(2024);
    EXPECT_EQ(e2[0].centimes, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(e2[1].centimes, std::numeric_limits<std::int64_t>::min());
    // Once held at the limit, a quarter moves off it again with the next record.
    EXPECT_EQ(e2[2].centimes, std::numeric_limits<std::int64_t>::max() - 100);
}

TEST(ScanFolder, CompletesIdentitiesFromPayRecords) {
    TempFolder folder;
    folder.write("PERS0.DTA", pers0_table()
                                  .add(employee_row("E1", "", "", ""))                         // all empty
                                  .add(employee_row("E2", "Haddad", "123456789031", "Karim"))  // all filled
                                  .add(employee_row("E3", "", "", ""))  // paid only on unreadable periods
                                  .bytes());
    // Each detail is completed separately. E1 takes its name from the first record, whose first
    // name is empty, so the first name and the number come from the second. The third record finds
    // nothing left to fill.
    write_paies(folder, {
                            // Unreadable periods still give identity details, and the first value wins.
                            {"E1", "TOT-PAIE", "", "Saadi", "", ""},
                            {"E1", "2024-01", "R500 1", "Other", "Nadia", "1234567890295"},
                            {"E1", "2024-02", "R500 1", "Other", "Other", "987654321012"},
                            {"E2", "2024-01", "R500 1", "Hadad", "K.", "111111111111"},
                            {"P1", "2024-01", "R500 1", "Touati", "Amina", ""},
                            {"P1", "2024-02", "R500 1", "", "", "99 8877 6655 44"},
                            {"P2", "TOT-PAIE", "R500 1", "Lounis", "Farid", "123456789031"},
                            {"E3", "TOT-PAIE", "R500 1", "Brahimi", "Sofiane", "1234567890295"},
                            {"E3", "2024-13", "R500 1", "Other", "Other", "987654321012"},
                        });
    ScanResult const result = scan_ok(folder);
    // P2 is missing on purpose: it is not in the master table and its only record has an
    // unreadable period, so no employee is made for it.
    EXPECT_EQ(matricules(result), (std::vector<std::string>{"E1", "E2", "E3", "P1"}));

    EmployeeRecord const& e1 = *find(result, "E1");
    EXPECT_EQ(e1.nom, "Saadi");
    EXPECT_EQ(e1.prenom, "Nadia");
    // The 13 digits 1234567890295 lose their last one, and the flag below records that the number
    // was changed.
    EXPECT_EQ(e1.nas, "123456789029");
    EXPECT_TRUE(e1.nas_fixed);
    EXPECT_FALSE(e1.from_paies_only);

    // The master table wins: the pay record's different spelling, initial and number are all
    // ignored.
    EmployeeRecord const& e2 = *find(result, "E2");
    EXPECT_EQ(e2.nom, "Haddad");
    EXPECT_EQ(e2.prenom, "Karim");
    EXPECT_EQ(e2.nas, "123456789031");

    EmployeeRecord const& p1 = *find(result, "P1");
    EXPECT_TRUE(p1.from_paies_only);
    EXPECT_EQ(p1.nom, "Touati");
    EXPECT_EQ(p1.prenom, "Amina");
    // P1's first record has no number, so the second supplies it, and the spaces are removed: 99
    // 8877 6655 44 becomes 12 digits.
    EXPECT_EQ(p1.nas, "998877665544");
    EXPECT_EQ(p1.naissance, "");
    EXPECT_EQ(p1.fonction, "");
    EXPECT_FALSE(p1.no_cnas);

    // No readable period, so no pay, but its records still name it.
    EmployeeRecord const& e3 = *find(result, "E3");
    EXPECT_EQ(e3.nom, "Brahimi");
    EXPECT_EQ(e3.prenom, "Sofiane");
    EXPECT_EQ(e3.nas, "123456789029");
    EXPECT_TRUE(e3.nas_fixed);
    EXPECT_TRUE(e3.years.empty());
    // One record of E1, one of P2 and two of E3. Giving an identity does not make a record any
    // less skipped.
    EXPECT_EQ(result.stats.periods_skipped, 4u);
}

TEST(ScanFolder, GivesTheSameResultTwice) {
    TempFolder folder;
    write_items(folder);
    write_two_employees(folder);
    write_paies(folder, {{"E1", "2024-01", "R001 10"}, {"E2", "2023-01", "R002 20"}});
    // Both scans read the same files, so any state kept from the first to the second would show as
    // a difference.
    EXPECT_EQ(encode_scan_json(scan_ok(folder)), encode_scan_json(scan_ok(folder)));
}

// Identity and function texts keep at most 255 characters, however long the
// field that gives them; a memo field in place of a name gives 64 KiB.
TEST(ScanFolder, CutsLongTextsTo255CharactersAndCountsThem) {
    std::string const alef = "\xC7";  // two bytes in UTF-8: the cut must fall between characters
    std::string const long_name = std::string(300, 'N');
    // One byte per letter in the file becomes two in UTF-8, so a limit counted in bytes would give
    // a shorter text than one counted in characters.
    std::string const arabic_memo(65534, alef[0]);
    std::string const digits(300, '7');
    TempFolder folder;
    MemoBuilder memo;
    // A memo field holds the number of a block in the memo file, written as text, which is how one
    // short column can lead to a very long value.
    std::string const block = std::to_string(memo.add(arabic_memo));
    TableBuilder pers({{"MATRICULE", 'C', 10},
                       {"NOM", 'M', 10},
                       {"PRENOM", 'C', 254},
                       {"N_SECU_SLE", 'M', 10},
                       {"NAISS_DATE", 'M', 10},
                       {"EMPLOI", 'M', 10}});
    std::string const nas_block = std::to_string(memo.add(digits));
    std::string const short_block = std::to_string(memo.add("Comptable"));
    pers.add({"E1", block, std::string(254, 'P'), nas_block, block, block});  // four cut
    pers.add({"E2", short_block, "Karim", "", "", short_block});              // none cut
    // This name is too long as well, but the next record has the same matricule and replaces this
    // one. Its cut must not be counted, or the total at the end would be 8 and not 7.
    pers.add({"E3", block, "", "", "", ""});                                  // replaced below
    pers.add({"E3", "", "", "", "", ""});
    folder.write("PERS0.DTA", pers.bytes());
    folder.write("PERS0.DBT", memo.bytes());
    // A matricule of 300 characters known only from the pay records, and a
    // name given by them to an employee who had none.
    TableBuilder pay({{"MATRICULE", 'M', 10}, {"NOM", 'M', 10}, {"MOIS", 'C', 8}});
    MemoBuilder pay_memo;
    std::string const long_block = std::to_string(pay_memo.add(long_name));
    std::string const e3_block = std::to_string(pay_memo.add("E3"));
    // Matricule and name are both too long here, which counts as two cuts for one record. The next
    // record adds one more by giving E3 its name.
    pay.add({long_block, long_block, "2024-01"});
    pay.add({e3_block, long_block, "2024-02"});
    folder.write("PAIES.DTA", pay.bytes());
    folder.write("PAIES.DBT", pay_memo.bytes());

    ScanResult const result = scan_ok(folder);
    // The expected text has 255 letters but 510 bytes.
    std::string const alef_255 = [] {
        std::string out;
        for (int i = 0; i < 255; ++i) out += "\u0627";
        return out;
    }();
    EmployeeRecord const& e1 = *find(result, "E1");
    EXPECT_EQ(e1.nom, alef_255);
    // At 254 characters this one is under the limit, so it comes back whole and is not counted.
    EXPECT_EQ(e1.prenom, std::string(254, 'P'));
    // 300 digits come out as 255, cut like any other text here and not brought down to 12.
    EXPECT_EQ(e1.nas, std::string(255, '7'));
    EXPECT_EQ(e1.naissance, alef_255);
    EXPECT_EQ(e1.fonction, alef_255);
    EXPECT_EQ(find(result, "E2")->nom, "Comptable");
    EXPECT_EQ(find(result, "E3")->nom, std::string(255, 'N'));
    // The employee is filed under the cut matricule, so the search uses the 255-character form.
    EmployeeRecord const* const long_one = find(result, std::string(255, 'N'));
    ASSERT_NE(long_one, nullptr);
    EXPECT_TRUE(long_one->from_paies_only);
    EXPECT_EQ(long_one->nom, std::string(255, 'N'));
    // E1's four, E3's name from the pay records, the long matricule and its name.
    EXPECT_EQ(result.warnings.back(),
              "7 texte(s) à plus de 255 caractères raccourci(s) automatiquement (noms, fonctions, numéros ou "
              "dates).");
}

TEST(ScanFolder, CutsTheEmployersLongTexts) {
    TempFolder folder;
    MemoBuilder memo;
    std::string const block = std::to_string(memo.add(std::string(1000, 'S')));
    // The table has only three of the usual employer columns. The missing ones do not stop the
    // scan.
    TableBuilder dossier({{"DOSS_NOM", 'M', 10}, {"DOSS_RUE", 'C', 200}, {"DOSS_VIL", 'C', 100}});
    dossier.add({block, std::string(200, 'R'), std::string(100, 'V')});
    folder.write("DOSSIER.DTA", dossier.bytes());
    folder.write("DOSSIER.DBT", memo.bytes());
    write_two_employees(folder);
    ScanResult const result = scan_ok(folder);
    ASSERT_TRUE(result.company);
    EXPECT_EQ(result.company->raison_sociale, std::string(255, 'S'));
    // Street and town are joined first and cut afterwards: 200 characters, a space and 54 of the
    // town's 100 make 255. Neither part is too long by itself, yet the address counts as one cut,
    // and the name as the other.
    EXPECT_EQ(result.company->adresse, std::string(200, 'R') + " " + std::string(54, 'V'));
    EXPECT_EQ(result.warnings.back(),
              "2 texte(s) à plus de 255 caractères raccourci(s) automatiquement (noms, fonctions, numéros ou "
              "dates).");
}

// A result whose JSON text would pass 64 MiB is refused before it is built.
TEST(ScanFolder, FailsPastTheResultLimit) {
    constexpr std::string_view too_large =
        "Dossier trop volumineux : la lecture donnerait plus de 64 Mo de données. Ce dossier PCPAIE semble "
        "endommagé.";
    TempFolder folder;
    MemoBuilder memo;
    // All the rows point to this one block, so the files stay small while the result repeats the
    // text for each employee and field.
    std::string const block = std::to_string(memo.add(std::string(1000, 'A')));
    // Each employee carries about 1.3 KB of cut texts: 60,000 of them pass the limit.
    TableBuilder pers({{"MATRICULE", 'C', 6},
                       {"NOM", 'M', 6},
                       {"PRENOM", 'M', 6},
                       {"EMPLOI", 'M', 6},
                       {"NAISS_DATE", 'M', 6},
                       {"DTE_ENTREE", 'M', 6}});
    // Five texts of 255 characters for 60,000 employees make 76,500,000 bytes, above the
    // 67,108,864 of 64 MiB even before any field name is counted.
    for (int i = 0; i < 60000; ++i) pers.add({std::to_string(i), block, block, block, block, block});
    folder.write("PERS0.DTA", pers.bytes());
    folder.write("PERS0.DBT", memo.bytes());
    Result<ScanResult> const refused = scan_folder(folder.path());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), too_large);

    // Half as many stay below it.
    TableBuilder fewer({{"MATRICULE", 'C', 6},
                        {"NOM", 'M', 6},
                        {"PRENOM", 'M', 6},
                        {"EMPLOI", 'M', 6},
                        {"NAISS_DATE", 'M', 6},
                        {"DTE_ENTREE", 'M', 6}});
    // Here the texts come to 38,250,000 bytes, which leaves ample room for the field names and
    // punctuation.
    for (int i = 0; i < 30000; ++i) fewer.add({std::to_string(i), block, block, block, block, block});
    // Only the table is replaced. The memo file from before stays in the folder, and the block
    // number in the new rows still points into it.
    folder.write("PERS0.DTA", fewer.bytes());
    Result<ScanResult> const taken = scan_folder(folder.path());
    ASSERT_TRUE(taken) << taken.error();
    // The limit applies to the encoded text, so the real encoder output is measured and not an
    // estimate.
    EXPECT_LE(encode_scan_json(*taken).size(), result_limit);
}

// Steps read alone.

TEST(ReadEmployerFile, BuildsTheCompanyFromTheFirstLiveRecord) {
    struct Case {
        std::string_view name;
        char year_type;
        std::vector<std::string> values;
        CompanyInfo company;
    };
    // The values are name, street, town, employer number, pay centre and closing year. The
    // employer number keeps its digits, and 12 of them are cut to 10: "16 1234 5678 29" gives
    // 1612345678. Letters drop out of the pay centre, so 16A02 gives 1602. The year loses its
    // fraction, becomes 0 when negative or not a number, and stops at 4294967295.
    Case const cases[] = {
        {"12 digits with spaces keep 10",
         'N',
         {"SARL Atlas", "12 rue Didouche", "Alger", "16 1234 5678 29", "16A02", "2023"},
         {"1612345678", "SARL Atlas", "12 rue Didouche Alger", "1602", 2023}},
        {"11 digits kept",
         'N',
         {"", "", "ORAN   ", "12345678901", "", "2023.7"},
         {"12345678901", "", "ORAN", "", 2023}},
        {"street alone", 'N', {"  X  ", " Rue 1 ", "", "", "", "-5"}, {"", "X", "Rue 1", "", 0}},
        {"year as text", 'C', {"", "", "", "", "", "2023"}, {"", "", "", "", 2023}},
        {"year text not a number", 'C', {"", "", "", "", "", "deux"}, {"", "", "", "", 0}},
        {"year blank", 'C', {"", "", "", "", "", ""}, {"", "", "", "", 0}},
        {"year too large", 'N', {"", "", "", "", "", "9e12"}, {"", "", "", "", 4294967295u}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // The second record is there to be ignored: if it were read, its name and number would
        // appear in each case.
        folder.write("DOSSIER.DTA",
                     dossier_table(c.year_type).add(c.values).add({"Second", "", "", "999"}).bytes());
        ScanContext context;
        ASSERT_TRUE(read_employer_file(folder.path(), context).has_value());
        ASSERT_TRUE(context.company.has_value());
        CompanyInfo const& got = *context.company;
        EXPECT_EQ(got.matricule, c.company.matricule);
        EXPECT_EQ(got.raison_sociale, c.company.raison_sociale);
        EXPECT_EQ(got.adresse, c.company.adresse);
        EXPECT_EQ(got.centre_payeur, c.company.centre_payeur);
        EXPECT_EQ(got.annee_cloture, c.company.annee_cloture);
        // Odd or empty values are accepted silently; this step does not warn about them.
        EXPECT_TRUE(context.warnings.empty());
    }
}

TEST(ReadEmployerFile, SkipsDeletedRecordsAndWarnsWhenNoneIsLive) {
    TempFolder folder;
    folder.write("DOSSIER.DTA", dossier_table().add({"Gone"}, true).add({"Live"}).bytes());
    ScanContext context;
    ASSERT_TRUE(read_employer_file(folder.path(), context).has_value());
    EXPECT_EQ(context.company->raison_sociale, "Live");

    // Overwrites the table in the same folder, now with nothing but a deleted record.
    folder.write("DOSSIER.DTA", dossier_table().add({"Gone"}, true).bytes());
    // A separate context is needed, because the first one already holds a company and would hide
    // that none was found.
    ScanContext empty;
    ASSERT_TRUE(read_employer_file(folder.path(), empty).has_value());
    EXPECT_FALSE(empty.company.has_value());
    // A table without live records has its own text, different from the one for a table that does
    // not exist. Either way the step succeeds and the company stays unset.
    EXPECT_EQ(empty.warnings, (std::vector<std::string>{"DOSSIER.DTA vide."}));
}

TEST(ReadContributoryItems, NumbersLiveRecordsFromOne) {
    struct Case {
        std::string_view name;
        int deleted_position;  // 0: none
        std::vector<std::string> codes;
    };
    // Deleted records take no number. With the third one deleted, the item at position 500 becomes
    // 499, while the two before the gap keep their codes.
    Case const cases[] = {
        {"600 items", 0, {"001", "002", "500"}},
        {"third item deleted", 3, {"001", "002", "499"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        auto table = items_table();
        // Flags three of the 600 positions, one of them far beyond the deleted row, so that a
        // shift in numbering can be seen.
        for (int p = 1; p <= 600; ++p)
            table.add({"Item", p == 1 || p == 2 || p == 500 ? "T" : "F"}, p == c.deleted_position);
        folder.write("RUBRIQUEX.DTA", table.bytes());
        ScanContext context;
        ASSERT_TRUE(read_contributory_items(folder.path(), context).has_value());
        EXPECT_EQ(context.contributory_codes.texts(), c.codes);
        EXPECT_TRUE(context.warnings.empty());
    }
}

TEST(ReadContributoryItems, ReadsTheFlagAsTextAndKeepsLongCodes) {
    TempFolder folder;
    auto table = items_table('C');
    // These take positions 1 to 6. Y, 1 and T mark an item as contributory, giving 002, 003 and
    // 006, while OUI, N and an empty flag do not.
    for (std::string flag : {"OUI", "Y", "1", "N", "", "T"}) table.add({"Item", flag});
    // Fills positions 7 to 999 with unmarked items so that the next one is number 1000. Codes are
    // padded to three digits, and a fourth digit must be kept, not cut. That last flag is a small
    // y, which counts as well.
    for (int p = 7; p < 1000; ++p) table.add({"Item", ""});
    table.add({"Item", "y"});
    folder.write("RUBRIQUEX.DTA", table.bytes());
    ScanContext context;
    ASSERT_TRUE(read_contributory_items(folder.path(), context).has_value());
    EXPECT_EQ(context.contributory_codes.texts(), (std::vector<std::string>{"002", "003", "006", "1000"}));

    // A table that exists but has no records gives no codes and, unlike a missing table, no
    // warning.
    folder.write("RUBRIQUEX.DTA", items_table().bytes());
    ScanContext none;
    ASSERT_TRUE(read_contributory_items(folder.path(), none).has_value());
    EXPECT_TRUE(none.contributory_codes.empty());
    EXPECT_TRUE(none.warnings.empty());
}

TEST(ReadEmployeeMaster, KeepsTheLastRecordOfAMatriculeAndReadsEveryField) {
    TempFolder folder;
    // The second "00012 " matches the first once its space is trimmed, so "Old" is replaced. The
    // row with a blank matricule is left out, which brings five rows down to three employees.
    folder.write("PERS0.DTA", pers0_table('C', 'C')
                                  .add({"00012", "Old"})
                                  .add({"  ", "No matricule"})
                                  .add({"00012 ", "  Haddad ", " Karim", "12.3456.7890.31", "20010915",
                                        "20200301", "", " Comptable ", "Y"})
                                  .add({"00013", dbfwrite::to_windows_1256("بن علي"), "", "", "", "",
                                        "20241231", "", "OUI"})
                                  .add({"00014", "", "", "", "", "", "", "", "1"})
                                  .bytes());
    ScanContext context;
    ASSERT_TRUE(read_employee_master(folder.path(), context).has_value());
    ASSERT_EQ(context.employees.size(), 3u);
    EmployeeRecord const& e = context.employees.at("00012");
    EXPECT_EQ(e.nom, "Haddad");
    EXPECT_EQ(e.prenom, "Karim");
    // The dots are dropped and only the 12 digits remain.
    EXPECT_EQ(e.nas, "123456789031");
    // Dates stored as eight digits come back with hyphens, 20010915 as 2001-09-15, and an empty
    // one stays empty.
    EXPECT_EQ(e.naissance, "2001-09-15");
    EXPECT_EQ(e.entree, "2020-03-01");
    EXPECT_EQ(e.sortie, "");
    EXPECT_EQ(e.fonction, "Comptable");
    EXPECT_TRUE(e.no_cnas);
    EXPECT_EQ(context.employees.at("00013").nom, "بن علي");
    EXPECT_EQ(context.employees.at("00013").sortie, "2024-12-31");
    // OUI is not taken as a yes here, just as in the item table, while Y and 1 are.
    EXPECT_FALSE(context.employees.at("00013").no_cnas);
    EXPECT_TRUE(context.employees.at("00014").no_cnas);
}

TEST(ReadEmployeeMaster, TakesANumericMatriculeAsItsText) {
    TempFolder folder;
    folder.write("PERS0.DTA", pers0_table('N').add({"12"}).bytes());
    ScanContext context;
    ASSERT_TRUE(read_employee_master(folder.path(), context).has_value());
    ASSERT_EQ(context.employees.size(), 1u);
    // The key is the bare text of the number, without padding or decimals, so pay records that
    // write the matricule as text can match it.
    EXPECT_EQ(context.employees.begin()->first, "12");
}

// The demo folder carries one of each awkward case; this keeps the generator honest.
TEST(ScanFolder, DemoSampleShowsEachAwkwardCase) {
    Result<ScanResult> const scanned = scan_folder(QUARTALO_SAMPLE_DIR);
    ASSERT_TRUE(scanned.has_value()) << scanned.error();
    ScanResult const& result = *scanned;
    // The exact list also shows that no table is missing from the sample folder. The counts depend
    // on the generated data, so a change to the generator has to be followed here.
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{
                  "9 enregistrement(s) PAIES à période illisible ignoré(s) (TOT-PAIE inclus).",
                  "1 salarié(s) avec N° SS absent ou non standard (à compléter dans le tableau).",
                  "1 matricule(s) présent(s) dans PAIES mais absent(s) de PERS0 — fiche(s) à compléter.",
                  "1 N° SS à plus de 12 chiffres raccourci(s) automatiquement (clé CNAS vérifiée).",
                  "2 salarié(s) marqué(s) non affilié(s) (NO_CNAS) — exclus par défaut.",
              }));
    EXPECT_EQ(result.years, (std::vector<std::uint32_t>{2025, 2024, 2023, 2022}));
    ASSERT_TRUE(result.company.has_value());
    EXPECT_EQ(result.company->matricule, "1612345678");
    EXPECT_EQ(result.company->annee_cloture, 2025u);
    EXPECT_EQ(result.employees.size(), 41u);
    EXPECT_EQ(find(result, "00042"), nullptr);  // deleted in the master table
    // This empty number is the one in the second warning. The 10-digit number of 00020, checked
    // below, is an accepted length and is not counted.
    EXPECT_EQ(find(result, "00007")->nas, "");
    EXPECT_TRUE(find(result, "00015")->nas_fixed);
    EXPECT_EQ(find(result, "00020")->nas.size(), 10u);
    EXPECT_TRUE(find(result, "00041")->from_paies_only);
    EXPECT_EQ(find(result, "00041")->nom, "Ferhat");
    EXPECT_TRUE(find(result, "00012")->no_cnas);
    // The back-pay slip of July 2024 adds to the third quarter but no month.
    EXPECT_EQ(find(result, "00003")->years.at(2024)[2].months, 3);
}

}  // namespace
}  // namespace quartalo::pcpaie

namespace quartalo::pcpaie {
namespace {

// The folder's name is the user's own: one in Arabic letters, given as UTF-8,
// is listed and read like any other, its memo file included.
TEST(ScanFolder, FolderNamedInArabicLetters) {
    TempFolder root;
    std::string const name = "رواتب ٢٠٢٤";
    // On Windows a path built directly from narrow text is read in the system's code page, which
    // would spoil a UTF-8 name, so the conversion goes through path_from_text.
    std::filesystem::create_directory(base::path_from_text(root.path(name)));
    // The helpers write relative to the root, so the subfolder is put in front of each file name,
    // the memo file's included.
    write_items(root, name + "/RUBRIQUEX.DTA");
    write_two_employees(root, name + "/PERS0.DTA");
    write_paies(root, {{"E1", "2024-01", "R001 10"}}, name + "/PAIES.DTA", name + "/PAIES.DBT");

    Result<ScanResult> const result = scan_folder(root.path(name));
    ASSERT_TRUE(result) << result.error();
    // The employer table is the only one not written. Seeing just its warning shows that the other
    // three were found under the Arabic name.
    EXPECT_EQ(result->warnings, std::vector<std::string>{std::string(dossier_missing)});
    ASSERT_EQ(matricules(*result), (std::vector<std::string>{"E1", "E2"}));
    // 10 under R001 gives 1000 centimes only if both the item table and the pay memo were read
    // from this folder.
    EXPECT_EQ(result->employees[0].years.at(2024)[0].centimes, 1000);
}

}  // namespace
}  // namespace quartalo::pcpaie
