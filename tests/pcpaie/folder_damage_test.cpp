// Damaged payroll folders through the whole scan: a table cut short fails the
// scan with the reader's text, a damaged memo loses only its amounts, a huge
// table is streamed, and a crowded folder is only listed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "fixture.h"
#ifdef QUARTALO_HAVE_NLOHMANN_JSON
#include <nlohmann/json.hpp>
#endif
#include "pcpaie/scan.h"
#include "pcpaie/scan_json.h"

namespace quartalo::pcpaie {
namespace {

using dbfwrite::MemoBuilder;
using dbfwrite::TableBuilder;
using Scratch = testing::TempFolder;

void put_u16le(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

constexpr std::string_view no_master =
    "PERS0.DTA introuvable — ce dossier ne ressemble pas à un dossier PCPAIE.";

std::string pers0_bytes() {
    TableBuilder pers(
        {{"MATRICULE", 'C', 10}, {"NOM", 'C', 20}, {"N_SECU_SLE", 'C', 20}, {"NO_CNAS", 'L', 1}});
    pers.add({"000001", "ALI", "123456789012", "N"});
    pers.add({"000002", "OMAR", "", "N"});
    return pers.bytes();
}

std::string dossier_bytes() {
    TableBuilder dossier({{"DOSS_NOM", 'C', 20}, {"DOSS_NSECU", 'C', 12}});
    dossier.add({"SARL ESSAI", "12345678"});
    return dossier.bytes();
}

std::string items_bytes() {
    TableBuilder items({{"LIBELLE", 'C', 10}, {"IS_SECU_S", 'L', 1}});
    items.add({"BASE", "T"});
    return items.bytes();
}

struct Pay {
    std::string table;
    std::string memo;
};

// Two pay records of employee 000001 in March 2024, each R001 1000.00.
Pay pay_bytes(std::uint16_t record_length = 0) {
    MemoBuilder memo;
    std::string const block = std::to_string(memo.add("R001 1000.00\r\n"));
    TableBuilder table({{"MATRICULE", 'C', 10}, {"MOIS", 'C', 10}, {"MONTANTS", 'M', 10}});
    table.add({"000001", "03/2024", block});
    table.add({"000001", "03/2024", block});
    std::string bytes = table.bytes(false);
    if (record_length != 0) {
        // The same records padded out to a longer record length.
        std::size_t const header = 32 + 3 * 32 + 1;
        std::string widened = bytes.substr(0, header);
        put_u16le(widened, 10, record_length);
        for (std::size_t at = header; at < bytes.size(); at += table.record_length()) {
            std::string record = bytes.substr(at, table.record_length());
            record.resize(record_length, ' ');
            widened += record;
        }
        bytes = widened;
    }
    return {bytes, memo.bytes()};
}

std::int64_t march_centimes(pcpaie::ScanResult const& result) {
    for (auto const& e : result.employees) {
        if (e.matricule != "000001") continue;
        auto const year = e.years.find(2024);
        return year == e.years.end() ? 0 : year->second[0].centimes;
    }
    return -1;
}

// Writes the normal folder, then lets the case damage it.
struct FolderCase {
    char const* name;
    std::function<void(Scratch const&)> damage;
    std::optional<std::string> failure;
    std::function<void(pcpaie::ScanResult const&)> check;
};

void write_folder(Scratch const& folder) {
    folder.write("DOSSIER.DTA", dossier_bytes());
    folder.write("RUBRIQUEX.DTA", items_bytes());
    folder.write("PERS0.DTA", pers0_bytes());
    Pay const pay = pay_bytes();
    folder.write("PAIES.DTA", pay.table);
    folder.write("PAIES.DBT", pay.memo);
}

auto const no_check = [](pcpaie::ScanResult const&) {};

std::vector<FolderCase> const& folder_cases() {
    static std::vector<FolderCase> const cases = {
        {"undamaged", [](Scratch const&) {}, std::nullopt,
         [](auto const& r) { EXPECT_EQ(march_centimes(r), 200000); }},
        // Tolerated: the scan goes on without what it cannot read.
        {"memo file of one byte", [](Scratch const& f) { f.write("PAIES.DBT", "\x01"); }, std::nullopt,
         [](auto const& r) { EXPECT_EQ(march_centimes(r), 0); }},
        {"memo file is a folder",
         [](Scratch const& f) {
             std::filesystem::remove(f.path("PAIES.DBT"));
             std::filesystem::create_directory(f.path("PAIES.DBT"));
         },
         std::nullopt, [](auto const& r) { EXPECT_EQ(march_centimes(r), 0); }},
        {"memo file is a socket",
         [](Scratch const& f) {
             std::filesystem::remove(f.path("PAIES.DBT"));
             // Where the system has no sockets as entries, a folder stands in.
             if (!test_support::make_socket_entry(f.path("PAIES.DBT")))
                 std::filesystem::create_directory(f.path("PAIES.DBT"));
         },
         std::nullopt, [](auto const& r) { EXPECT_EQ(march_centimes(r), 0); }},
        {"pay table cut inside its second record",
         [](Scratch const& f) { f.write("PAIES.DTA", pay_bytes().table.substr(0, 32 + 96 + 1 + 31 + 10)); },
         std::nullopt,
         [](auto const& r) {
             EXPECT_EQ(march_centimes(r), 100000);
             EXPECT_NE(
                 std::find(
                     r.warnings.begin(), r.warnings.end(),
                     "Table PAIES.DTA incomplète : 1 enregistrements lus pour 2 annoncés par son en-tête. "
                     "Le dernier enregistrement est coupé."),
                 r.warnings.end());
         }},
        {"pay table with record length 0",
         [](Scratch const& f) {
             std::string bytes = pay_bytes().table;
             put_u16le(bytes, 10, 0);
             f.write("PAIES.DTA", bytes);
         },
         std::nullopt, [](auto const& r) { EXPECT_EQ(r.stats.paies_records, 0u); }},
        {"pay table with record length 65535 and two records",
         [](Scratch const& f) { f.write("PAIES.DTA", pay_bytes(65535).table); }, std::nullopt,
         [](auto const& r) { EXPECT_EQ(march_centimes(r), 200000); }},
        // A matricule that is not text, read beside a period and an empty memo
        // that are not text either: each must keep its own text.
        {"pay table with numeric matricules and date periods",
         [](Scratch const& f) {
             TableBuilder pers({{"MATRICULE", 'C', 20}, {"NOM", 'C', 20}});
             pers.add({"12", "ALI"});
             pers.add({"1234567890123456", "OMAR"});
             f.write("PERS0.DTA", pers.bytes());
             MemoBuilder memo;
             std::string const block = std::to_string(memo.add("R500 10.00\r\n"));
             TableBuilder pay({{"MATRICULE", 'N', 20}, {"MOIS", 'D', 30}, {"MONTANTS", 'M', 10}});
             pay.add({"12", "03/2024", ""});
             pay.add({"1234567890123456", "2024-03 ----------------------", ""});
             pay.add({"1234567890123456", "2024-04 ----------------------", block});
             f.write("PAIES.DTA", pay.bytes());
             f.write("PAIES.DBT", memo.bytes());
         },
         std::nullopt,
         [](auto const& r) {
             ASSERT_EQ(r.employees.size(), 2u);
             EXPECT_EQ(r.employees[0].matricule, "12");
             EXPECT_EQ(r.employees[1].matricule, "1234567890123456");
             for (auto const& e : r.employees) {
                 EXPECT_FALSE(e.from_paies_only) << e.matricule;
                 ASSERT_EQ(e.years.count(2024), 1u) << e.matricule;
             }
             EXPECT_EQ(r.employees[0].years.at(2024)[0].months, 1);
             EXPECT_EQ(r.employees[1].years.at(2024)[0].months, 1);
             EXPECT_EQ(r.employees[1].years.at(2024)[1].centimes, 1000);
         }},
        {"employee table with header length 33: no fields, no employees",
         [](Scratch const& f) {
             std::string bytes = pers0_bytes();
             put_u16le(bytes, 8, 33);
             f.write("PERS0.DTA", bytes);
         },
         std::nullopt, no_check},
        {"employee table is a folder",
         [](Scratch const& f) {
             std::filesystem::remove(f.path("PERS0.DTA"));
             std::filesystem::create_directory(f.path("PERS0.DTA"));
         },
         std::string(no_master), no_check},
        // Must fail with the reader's text, and nothing else.
        {"employer table of 10 bytes",
         [](Scratch const& f) { f.write("DOSSIER.DTA", dossier_bytes().substr(0, 10)); },
         "DOSSIER.DTA: Cannot read header: unexpected end of file", no_check},
        {"item table cut in its descriptors",
         [](Scratch const& f) { f.write("RUBRIQUEX.DTA", items_bytes().substr(0, 50)); },
         "RUBRIQUEX.DTA: Cannot read field descriptor: unexpected end of file", no_check},
        {"employee table with header length 65535",
         [](Scratch const& f) {
             std::string bytes = pers0_bytes();
             put_u16le(bytes, 8, 65535);
             f.write("PERS0.DTA", bytes);
         },
         "PERS0.DTA: Cannot read field descriptor: unexpected end of file", no_check},
        {"pay table empty", [](Scratch const& f) { f.write("PAIES.DTA", ""); },
         "PAIES.DTA: Cannot read header: unexpected end of file", no_check},
    };
    return cases;
}

// With QUARTALO_KEEP_DAMAGED_FOLDERS naming a folder, every case's folder is
// copied into it, numbered, so that the scan built for another system can
// be compared with this one on the same bytes (tools/test-windows.sh).
// Entries that are neither files nor folders (a pipe, a socket) cannot be
// copied and are left out.
void keep_copy(Scratch const& folder, std::size_t number) {
    char const* const keep = std::getenv("QUARTALO_KEEP_DAMAGED_FOLDERS");
    if (keep == nullptr || *keep == '\0') return;
    namespace fs = std::filesystem;
    fs::path const from = base::path_from_text(folder.path());
    fs::path const to = fs::path(keep) / std::to_string(number);
    fs::create_directories(to);
    for (fs::directory_entry const& entry : fs::recursive_directory_iterator(from)) {
        fs::path const target = to / fs::relative(entry.path(), from);
        std::error_code error;
        if (entry.is_directory(error))
            fs::create_directories(target);
        else if (entry.is_regular_file(error))
            fs::copy_file(entry.path(), target);
    }
}

TEST(DamagedFolder, ScanEndsOrFailsWithTheReadersText) {
    std::size_t number = 0;
    for (FolderCase const& c : folder_cases()) {
        SCOPED_TRACE(c.name);
        Scratch folder;
        write_folder(folder);
        c.damage(folder);
        keep_copy(folder, ++number);
        auto const result = pcpaie::scan_folder(folder.path());
        if (c.failure) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), *c.failure);
            continue;
        }
        ASSERT_TRUE(result) << result.error();
#ifdef QUARTALO_HAVE_NLOHMANN_JSON
        EXPECT_TRUE(nlohmann::json::accept(pcpaie::encode_scan_json(*result)));
#endif
        c.check(*result);
    }
}

TEST(DamagedFolder, EmployeeTableOf0To31Bytes) {
    Scratch folder;
    write_folder(folder);
    std::string const full = pers0_bytes();
    for (std::size_t size = 0; size < 32; ++size) {
        SCOPED_TRACE(size);
        folder.write("PERS0.DTA", full.substr(0, size));
        auto const result = pcpaie::scan_folder(folder.path());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "PERS0.DTA: Cannot read header: unexpected end of file");
    }
}

TEST(DamagedFolder, ThousandsOfUnrelatedFiles) {
    Scratch folder;
    for (int i = 0; i < 4000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%04d.%s", i % 2 ? "PERS" : "BAK", i, i % 3 ? "DTA" : "TMP");
        std::ofstream(folder.path(name)) << i;
    }
    std::filesystem::create_directory(folder.path("PAIES.DTA.OLD"));
    auto const without = pcpaie::scan_folder(folder.path());
    ASSERT_FALSE(without);
    EXPECT_EQ(without.error(), no_master);

    // The tables among them, in another letter case, are still found.
    folder.write("pers0.dta", pers0_bytes());
    folder.write("rubriqueX.dta", items_bytes());
    Pay const pay = pay_bytes();
    folder.write("Paies.Dta", pay.table);
    folder.write("Paies.DBT", pay.memo);
    auto const with = pcpaie::scan_folder(folder.path());
    ASSERT_TRUE(with) << with.error();
    EXPECT_EQ(with->employees.size(), 2u);
    EXPECT_EQ(march_centimes(*with), 200000);
}

constexpr std::string_view too_large =
    "Dossier trop volumineux : la lecture donnerait plus de 64 Mo de données. Ce dossier PCPAIE semble "
    "endommagé.";

long peak_rss_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return -1;
}

// A pay table of 4 GiB: two real records, then a sparse tail that reads as
// zero bytes. The tail's records are live records with NUL-filled fields, so
// the scan reads every one of them; it streams them, and memory stays flat.
// The record length of 65535 keeps the record count, and so the run time,
// small, while the bytes read are the full 4 GiB. The figure printed is the
// peak resident memory of the process during the scan.
TEST(DamagedFolder, SparsePayTableOfFourGibibytes) {
    Scratch folder;
    write_folder(folder);
    Pay const pay = pay_bytes(65535);
    std::string const path = folder.path("PAIES.DTA");
    folder.write("PAIES.DTA", pay.table);
    constexpr std::uint64_t size = std::uint64_t{4} << 30;
    std::filesystem::resize_file(base::path_from_text(path), size);

    // Start the peak afresh so that earlier tests do not count (Linux: writing
    // 5 to clear_refs resets VmHWM).
    if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
    long const before = peak_rss_kib();
    auto const result = pcpaie::scan_folder(folder.path());
    long const peak = peak_rss_kib();
    ASSERT_TRUE(result) << result.error();
    std::size_t const header = 32 + 3 * 32 + 1;
    EXPECT_EQ(result->stats.paies_records, static_cast<std::uint64_t>((size - header) / 65535));
    EXPECT_EQ(march_centimes(*result), 200000);

    std::printf(
        "[ figure ] 4 GiB sparse PAIES.DTA: %llu records, peak RSS %.1f MiB (%.1f MiB before the scan)\n",
        static_cast<unsigned long long>(result->stats.paies_records), static_cast<double>(peak) / 1024,
        static_cast<double>(before) / 1024);
    RecordProperty("peak_rss_kib", std::to_string(peak));
    // The scan's own growth, as the sanitizers keep the test process large;
    // the bound is far above what streaming needs and far below 4 GiB.
    EXPECT_LT(peak - before, 100 * 1024);
}

// A pay table of 15 MB naming a million distinct matricules: each would be an
// employee of its own, or, with unreadable periods, an identity kept for one.
// Either way the scan ends at the result limit with its text instead of
// taking them all, and its memory stays bounded. The figures printed are the
// peak resident memory of each scan.
TEST(DamagedFolder, AMillionDistinctMatriculesStayWithinTheLimits) {
    struct Case {
        char const* name;
        char const* period;
    };
    Case const cases[] = {{"readable periods", "2024-01"}, {"unreadable periods", "TOT-PAI"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch folder;
        write_folder(folder);
        MemoBuilder memo;
        std::string const block = std::to_string(memo.add(std::string(300, 'N')));
        TableBuilder pay({{"MATRICULE", 'C', 6}, {"MOIS", 'C', 7}, {"NOM", 'M', 1}});
        for (int i = 0; i < 1'000'000; ++i)
            pay.add({std::to_string(1'000'000 + i).substr(1), c.period, block});
        folder.write("PAIES.DTA", pay.bytes());
        folder.write("PAIES.DBT", memo.bytes());
        EXPECT_LE(std::filesystem::file_size(folder.path("PAIES.DTA")), 16'000'000u);

        // Memory freed by the case before goes back first, so that its reuse
        // does not hide this scan's growth.
        test_support::release_free_memory();
        if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
        long const before = peak_rss_kib();
        auto const result = pcpaie::scan_folder(folder.path());
        long const peak = peak_rss_kib();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), too_large);
        std::printf("[ figure ] a million matricules, %s: peak RSS %.1f MiB (%.1f MiB before the scan)\n",
                    c.name, static_cast<double>(peak) / 1024, static_cast<double>(before) / 1024);
        // The scan's own growth: a few times the 64 MiB of result it may hold.
        EXPECT_LT(peak - before, 512 * 1024);
    }
}

}  // namespace
}  // namespace quartalo::pcpaie
