// The JSON text of a scan result, and the quartalo-scan tool that prints it.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "pcpaie/scan.h"
#include "pcpaie/scan_json.h"
#include "test_system.h"

#ifdef QUARTALO_HAVE_NLOHMANN_JSON
#include <nlohmann/json.hpp>
#endif

namespace quartalo::pcpaie {
namespace {

// Checks the JSON text of scan results character for character, first on results filled in by
// hand, then on the sample folder. The same encoder output serves as the reference for the scan
// tool, which runs as a separate program and has its exit status and both streams compared. Two
// further tests are built only when nlohmann JSON is present: one holds the size functions against
// the length the encoder really writes, the other parses the text back and compares it with the
// scanned values.
constexpr std::string_view empty_tail =
    "],\"stats\":{\"paiesRecords\":0,\"periodsSkipped\":0,\"employeesWithSalary\":0}}";

// A warning carries the text because it reaches the output as one plain JSON string. Everything
// else keeps its default, so only that string varies between cases.
std::string json_of_warning(std::string text) {
    ScanResult result;
    result.warnings.push_back(std::move(text));
    return encode_scan_json(result);
}

TEST(EncodeScanJson, EscapesStrings) {
    struct Case {
        std::string_view name;
        std::string text;
        std::string_view written;
    };
    // Cases with a NUL or several control bytes give their length explicitly. Built from the
    // pointer alone, "a\0b" would end after the first letter and the escape would never be
    // exercised.
    Case const cases[] = {
        {"plain", "abc", R"("abc")"},
        {"quotation mark", "a\"b", R"("a\"b")"},
        {"reverse solidus", "C:\\paie", R"("C:\\paie")"},
        {"short escapes", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"other controls in lower-case hex", std::string("\x01\x1f\x0b", 3), R"("\u0001\u001f\u000b")"},
        {"NUL", std::string("a\0b", 3), R"("a\u0000b")"},
        {"DEL and solidus unescaped", "\x7f/", "\"\x7f/\""},
        {"Arabic and accents unescaped", "بن علي — é", "\"بن علي — é\""},
        {"empty", "", R"("")"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const expected = "{\"company\":null,\"employees\":[],\"years\":[],\"warnings\":[" +
                                     std::string(c.written) + std::string(empty_tail);
        EXPECT_EQ(json_of_warning(c.text), expected);
    }
}

TEST(EncodeScanJson, WritesEveryMemberInOrder) {
    ScanResult result;
    result.company = CompanyInfo{"1612345678", "SARL \"Atlas\"", "Rue 1 Oran", "1602", 2025};
    EmployeeRecord a;
    a.matricule = "00001";
    a.nom = "سعدي";
    a.prenom = "Amina";
    a.nas = "123456789031";
    a.naissance = "1985-01-02";
    a.entree = "2020-03-01";
    a.fonction = "Comptable";
    a.nas_fixed = true;
    // Index 1 is the second quarter. The quarters left unset must still be written, as zeros, so
    // each year in the text has four entries.
    a.years[2024][1] = {3, 12345600};
    // Both fields sit at an end of their range. The magnitude of the smallest 64-bit value does
    // not fit a positive one, so an encoder that negated it before writing the digits would
    // overflow.
    a.years[2022][3] = {255, std::numeric_limits<std::int64_t>::min()};
    EmployeeRecord b;
    b.matricule = "P9";
    b.no_cnas = true;
    b.from_paies_only = true;
    result.employees = {a, b};
    // The overall list is written in the order given here, 2024 then 2022, whereas the years
    // inside an employee come out ascending because they are the keys of a map.
    result.years = {2024, 2022};
    result.warnings = {"w1", "w2"};
    // The first count is the largest unsigned 64-bit value: passing through a signed integer or a
    // double would change its digits.
    result.stats = {18446744073709551615u, 2, 1};

    std::string const expected =
        R"({"company":{"matricule":"1612345678","raisonSociale":"SARL \"Atlas\"","adresse":"Rue 1 Oran",)"
        R"("centrePayeur":"1602","anneeCloture":2025},"employees":[)"
        R"({"matricule":"00001","nom":"سعدي","prenom":"Amina","nas":"123456789031","naissance":"1985-01-02",)"
        R"("entree":"2020-03-01","sortie":"","fonction":"Comptable","noCnas":false,"nasFixed":true,)"
        R"("fromPaiesOnly":false,"years":{"2022":[{"months":0,"centimes":0},{"months":0,"centimes":0},)"
        R"({"months":0,"centimes":0},{"months":255,"centimes":-9223372036854775808}],)"
        R"("2024":[{"months":0,"centimes":0},{"months":3,"centimes":12345600},{"months":0,"centimes":0},)"
        R"({"months":0,"centimes":0}]}},)"
        R"({"matricule":"P9","nom":"","prenom":"","nas":"","naissance":"","entree":"","sortie":"","fonction":"",)"
        R"("noCnas":true,"nasFixed":false,"fromPaiesOnly":true,"years":{}}],)"
        R"("years":[2024,2022],"warnings":["w1","w2"],)"
        R"("stats":{"paiesRecords":18446744073709551615,"periodsSkipped":2,"employeesWithSalary":1}})";
    EXPECT_EQ(encode_scan_json(result), expected);
}

// Binary mode keeps line ends as the tool wrote them. A file that does not open gives an empty
// text, the same as an empty file.
std::string read_file(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the scan tool with its output streams captured in files.
ToolRun run_scan_tool(std::vector<std::string> const& arguments) {
    // The folder outlives both reads: the returned ToolRun is built before this local goes out of
    // scope.
    testing::TempFolder capture;
    std::vector<std::string> command{QUARTALO_SCAN_TOOL};
    command.insert(command.end(), arguments.begin(), arguments.end());
    int const status = test_support::run_program(command, capture.path("out"), capture.path("err"));
    return {status, read_file(capture.path("out")), read_file(capture.path("err"))};
}

TEST(ScanTool, PrintsExactlyTheJsonTextOrTheFailure) {
    Result<ScanResult> const scanned = scan_folder(QUARTALO_SAMPLE_DIR);
    ASSERT_TRUE(scanned.has_value()) << scanned.error();
    ToolRun const ok = run_scan_tool({QUARTALO_SAMPLE_DIR});
    EXPECT_EQ(ok.status, 0);
    // Equality is exact, so the tool may add nothing to the text, not even a final line end. The
    // failure message below does end with one.
    EXPECT_EQ(ok.out, encode_scan_json(*scanned));
    EXPECT_EQ(ok.err, "");

    ToolRun const missing = run_scan_tool({"/nonexistent/quartalo-folder"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "PERS0.DTA introuvable — ce dossier ne ressemble pas à un dossier PCPAIE.\n");

    // Three outcomes have three statuses: 0 for a printed result, 1 for a folder that cannot be
    // scanned, 2 for a wrong call. Standard output stays empty in the last two.
    ToolRun const usage = run_scan_tool({});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_TRUE(usage.err.starts_with("usage: quartalo-scan FOLDER")) << usage.err;
}

#ifdef QUARTALO_HAVE_NLOHMANN_JSON
TEST(ScanJsonSize, MeasuresWhatTheEncoderWrites) {
    Result<ScanResult> const scanned = scan_folder(QUARTALO_SAMPLE_DIR);
    ASSERT_TRUE(scanned) << scanned.error();
    ScanResult result = *scanned;
    result.warnings.push_back(std::string("\x01\"\\\n\xC3", 5));  // escapes, and a cut UTF-8 sequence
    // This amount takes 20 characters, sign included, the longest a 64-bit integer can need.
    result.employees.at(0).years[2030][3].centimes = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(scan_json_size(result), encode_scan_json(result).size());
    // The bound takes every year at its longest: reached when every quarter is.
    EXPECT_GT(scan_json_size_bound(result), scan_json_size(result));
    ScanResult longest = result;
    // Keeps each employee's number of years but gives every year its longest form: ten digits
    // counting down from 4294967295, months of three digits and amounts of 20 characters. Distinct
    // years matter, since equal keys would merge in the map.
    for (EmployeeRecord& e : longest.employees) {
        std::map<std::uint32_t, std::array<QuarterTotals, 4>> years;
        for (std::size_t n = 0; n < e.years.size(); ++n)
            years[std::numeric_limits<std::uint32_t>::max() - static_cast<std::uint32_t>(n)].fill(
                {255, std::numeric_limits<std::int64_t>::min()});
        e.years = std::move(years);
    }
    EXPECT_EQ(scan_json_size_bound(longest), scan_json_size(longest));
    // The bound depends on how many years there are, not on their values, so replacing the values
    // leaves it unchanged.
    EXPECT_EQ(scan_json_size_bound(longest), scan_json_size_bound(result));
    for (EmployeeRecord const& e : result.employees) {
        // With a single employee no separating comma is written, and the brackets of the list are
        // in both texts, so the difference is the object alone.
        ScanResult alone;
        alone.employees = {e};
        ScanResult none;
        // The employee's object is what its presence adds to the text.
        EXPECT_EQ(employee_json_size(e), scan_json_size(alone) - scan_json_size(none)) << e.matricule;
    }
}

TEST(EncodeScanJson, SampleFolderGivesValidJson) {
    Result<ScanResult> const scanned = scan_folder(QUARTALO_SAMPLE_DIR);
    ASSERT_TRUE(scanned.has_value()) << scanned.error();
    // The parser throws on malformed text, which fails the test before any value is compared.
    nlohmann::json const doc = nlohmann::json::parse(encode_scan_json(*scanned));

    EXPECT_EQ(doc.at("company").at("matricule"), "1612345678");
    EXPECT_EQ(doc.at("employees").size(), scanned->employees.size());
    EXPECT_EQ(doc.at("years"), nlohmann::json({2025, 2024, 2023, 2022}));
    EXPECT_EQ(doc.at("stats").at("paiesRecords"), scanned->stats.paies_records);
    for (auto const& e : doc.at("employees")) {
        for (auto const& [year, quarters] : e.at("years").items()) {
            ASSERT_EQ(quarters.size(), 4u);
            for (auto const& q : quarters) EXPECT_TRUE(q.at("centimes").is_number_integer());
        }
    }
    // Arabic names come back as the same characters.
    bool arabic = false;
    for (auto const& e : doc.at("employees")) {
        std::string const nom = e.at("nom");
        // In UTF-8 the basic Arabic letters start with the byte 0xD8 or 0xD9, so the first byte of
        // a name is enough to tell.
        arabic |= !nom.empty() && (nom[0] == '\xD8' || nom[0] == '\xD9');
    }
    EXPECT_TRUE(arabic);
}
#endif

}  // namespace
}  // namespace quartalo::pcpaie
