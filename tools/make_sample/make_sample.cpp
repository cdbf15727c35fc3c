// quartalo-make-sample: writes a synthetic payroll folder (DOSSIER, RUBRIQUEX,
// PERS0, PAIES with its memo file) from a seed.
//
//   quartalo-make-sample OUTDIR                         the demo folder
//   quartalo-make-sample OUTDIR --employees N --years Y  a large plain folder
//   quartalo-make-sample OUTDIR --second-company         another client's demo folder
//   ... --memo-lines N                                    memos of N item lines in wide columns
//
// The demo folder holds about forty employees over 2022-2025 and a handful of
// records that trip the scan's rules. A large folder pays every employee every
// month of every year, so N employees over Y years give N * Y * 12 records.
// The same arguments always give the same bytes.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dbfwrite/dbf_writer.h"

namespace {

using quartalo::dbfwrite::FieldSpec;
using quartalo::dbfwrite::MemoBuilder;
using quartalo::dbfwrite::TableBuilder;
using quartalo::dbfwrite::to_windows_1256;

// splitmix64: small, fast, and the same sequence on every platform, unlike
// the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// A number from lo to hi, both included.
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <class T, std::size_t N>
    T const& pick(std::array<T, N> const& items) {
        return items[static_cast<std::size_t>(between(0, static_cast<std::int64_t>(N) - 1))];
    }

private:
    std::uint64_t m_state;
};

constexpr std::array<std::string_view, 20> family_names = {
    "Benali",  "Bouzid",   "Haddad",    "Khelifi",  "Saadi",   "Boudiaf", "Mansouri",
    "Cherif",  "Belkacem", "Ait Ahmed", "Zerrouki", "Hamidi",  "Brahimi", "Slimani",
    "Meziane", "Lounis",   "Touati",    "Djebbar",  "Rahmani", "Ouali",
};
constexpr std::array<std::string_view, 20> first_names = {
    "Karim", "Nadia",   "Yacine", "Amina", "Sofiane", "Lynda",   "Mourad",  "Samira", "Rachid",  "Meriem",
    "Farid", "Nassima", "Walid",  "Houda", "Kamel",   "Sabrina", "Mohamed", "Fatima", "Yasmine", "Hichem",
};
constexpr std::array<std::string_view, 12> family_names_ar = {
    "بن علي", "بوزيد",  "حداد",     "خليفي",   "سعدي",  "منصوري",
    "شريف",   "بلقاسم", "إبراهيمي", "سليماني", "زروقي", "رحماني",
};
constexpr std::array<std::string_view, 12> first_names_ar = {
    "كريم",  "نادية", "ياسين", "أمينة", "سفيان", "مراد",
    "سميرة", "رشيد",  "مريم",  "فريد",  "خديجة", "عبد القادر",
};

struct Job {
    std::string_view title;
    std::int64_t base_min;  // monthly base salary in dinars
    std::int64_t base_max;
    bool responsibility;
};
constexpr std::array<Job, 11> jobs = {{
    {"Comptable", 48000, 70000, false},
    {"Chauffeur", 30000, 38000, false},
    {"Agent de sécurité", 26000, 32000, false},
    {"Technicien de maintenance", 40000, 55000, false},
    {"Magasinier", 29000, 36000, false},
    {"Secrétaire de direction", 38000, 50000, false},
    {"Ingénieur d'état", 75000, 110000, false},
    {"Commercial", 42000, 60000, false},
    {"Directeur administratif", 120000, 160000, true},
    {"Agent d'entretien", 25000, 30000, false},
    {"محاسب رئيسي", 65000, 85000, true},
}};

// The item table: position n is item R(n, three digits). Contributory items
// are flagged; the others are paid but not declared.
struct Item {
    int code;
    std::string_view label;
    bool contributory;
};
constexpr std::array<Item, 12> items = {{
    {1, "Salaire de base", true},
    {5, "Retenue pour absence", true},
    {10, "Prime de rendement individuel", true},
    {15, "Indemnité d'expérience professionnelle", true},
    {20, "Prime de panier", false},
    {25, "Indemnité de transport", false},
    {30, "Heures supplémentaires", true},
    {40, "Prime de responsabilité", true},
    {50, "Allocations familiales", false},
    {60, "Indemnité de zone", true},
    {70, "Prime de scolarité", false},
    {80, "Avance sur salaire", false},
}};
constexpr int item_table_size = 90;

std::string cp(std::string_view utf8) {
    return to_windows_1256(utf8);
}

std::string padded(std::int64_t value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

// Centimes as the package writes amounts: dinars, a point, two digits.
std::string amount_text(std::int64_t centimes) {
    std::string sign = centimes < 0 ? "-" : "";
    std::int64_t const magnitude = centimes < 0 ? -centimes : centimes;
    return sign + std::to_string(magnitude / 100) + "." + padded(magnitude % 100, 2);
}

int nas_key_of(std::string_view ten_digits) {
    int weighted = 0;
    for (std::size_t i = 0; i < 10; ++i) weighted += (i % 2 == 0 ? 2 : 1) * (ten_digits[i] - '0');
    return 99 - weighted;
}

// A social-security number whose key checks: two digits of birth year, then
// eight more, then the key. Drawn again until a key is possible.
std::string valid_nas(Random& random, int birth_year) {
    for (;;) {
        std::string digits = padded(birth_year % 100, 2);
        for (int i = 0; i < 8; ++i) digits += static_cast<char>('0' + random.between(0, 9));
        int const key = nas_key_of(digits);
        if (key >= 1 && key <= 99) return digits + padded(key, 2);
    }
}

struct Month {
    int year;
    int month;
    int index() const { return year * 12 + month - 1; }
};

enum class NasKind { valid, spaced, missing, thirteen_fixed, ten_digits, key_mismatch };

struct Employee {
    std::string matricule;
    std::string nom;
    std::string prenom;
    std::string nas_stored;
    std::string naissance;
    std::string entree;
    std::string sortie;
    std::string emploi;
    bool no_cnas = false;
    bool in_master = true;
    bool uses_r500 = false;
    Job job;
    std::int64_t base = 0;  // dinars at the first year
    int children = 0;
    int first_month = 0;  // Month::index() of the first and last paid month
    int last_month = 0;
};

std::string date_text(int year, int month, int day) {
    return padded(year, 4) + padded(month, 2) + padded(day, 2);
}

Employee make_employee(Random& random, int number, int first_year, int last_year, bool demo) {
    Employee e;
    e.matricule = padded(number, 5);
    bool const arabic = random.chance(35);
    e.nom = arabic ? std::string(random.pick(family_names_ar)) : std::string(random.pick(family_names));
    e.prenom = arabic ? std::string(random.pick(first_names_ar)) : std::string(random.pick(first_names));
    e.job = jobs[static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(jobs.size()) - 1))];
    e.emploi = std::string(e.job.title);
    e.base = random.between(e.job.base_min, e.job.base_max) / 100 * 100;
    e.children = static_cast<int>(random.between(0, 4));
    e.uses_r500 = random.chance(15);
    // Nobody is hired before twenty.
    int const birth_year =
        static_cast<int>(random.between(std::min(1962, first_year - 40), std::min(first_year - 21, 2001)));
    // Drawn one at a time: the order in which a call's arguments are evaluated
    // is the compiler's choice, and the sample must not depend on it (the day
    // first, as the committed sample was made).
    auto const birth_day = static_cast<int>(random.between(1, 28));
    auto const birth_month = static_cast<int>(random.between(1, 12));
    e.naissance = date_text(birth_year, birth_month, birth_day);
    e.nas_stored = valid_nas(random, birth_year);

    Month entry{static_cast<int>(random.between(std::min(std::max(2008, birth_year + 20), first_year - 1),
                                                first_year - 1)),
                static_cast<int>(random.between(1, 12))};
    Month leave{last_year, 12};
    if (demo && number > 3) {
        // A few hired during the covered years, a few gone before its end; the
        // first three stay all along, as they carry the special slips below.
        if (random.chance(20))
            entry = {static_cast<int>(random.between(first_year, last_year)),
                     static_cast<int>(random.between(1, 12))};
        if (random.chance(15)) {
            int const year = static_cast<int>(random.between(std::max(entry.year, first_year), last_year));
            leave = {year, static_cast<int>(random.between(year == entry.year ? entry.month : 1, 12))};
            e.sortie = date_text(leave.year, leave.month, 28);
        }
    }
    e.entree = date_text(entry.year, entry.month, 1);
    e.first_month = std::max(entry.index(), Month{first_year, 1}.index());
    e.last_month = leave.index();
    return e;
}

void apply_nas_kind(Employee& e, NasKind kind) {
    std::string const twelve = e.nas_stored.substr(0, 12);
    switch (kind) {
        case NasKind::valid:
            break;
        case NasKind::spaced:
            e.nas_stored = twelve.substr(0, 2) + " " + twelve.substr(2, 4) + " " + twelve.substr(6, 4) + " " +
                           twelve.substr(10, 2);
            break;
        case NasKind::missing:
            e.nas_stored.clear();
            break;
        case NasKind::thirteen_fixed:
            e.nas_stored = twelve + "7";
            break;
        case NasKind::ten_digits:
            e.nas_stored = twelve.substr(0, 10);
            break;
        case NasKind::key_mismatch: {
            char& last = e.nas_stored[11];
            last = last == '9' ? '0' : static_cast<char>(last + 1);
            break;
        }
    }
}

// One pay slip's item lines, CRLF-separated as the package writes them.
std::string pay_memo(Random& random, Employee const& e, Month m, int first_year) {
    // About 5 % a year of raises, and the minimum wage floor that rose in 2024.
    std::int64_t base = e.base * (100 + 5 * (m.year - first_year)) / 100 * 100;  // centimes
    std::int64_t const floor = (m.year > 2024 || (m.year == 2024 && m.month >= 5)) ? 2400000 : 2000000;
    if (e.job.base_min >= 25000 && base < floor) base = floor;

    std::vector<std::pair<int, std::int64_t>> lines;
    lines.emplace_back(1, base);
    if (random.chance(4)) lines.emplace_back(5, -base / 22 * random.between(1, 3));
    lines.emplace_back(10, base * random.between(0, 10) / 100);
    // Experience allowance: one percent of base per year served.
    std::int64_t const years_served =
        std::clamp<std::int64_t>(m.year - std::stoi(e.entree.substr(0, 4)), 0, 30);
    if (years_served > 0) lines.emplace_back(15, base * years_served / 100);
    lines.emplace_back(20, 22 * 20000);
    lines.emplace_back(25, 22 * 10000);
    if (random.chance(20)) lines.emplace_back(30, base / 173 * random.between(4, 20) * 150 / 100);
    if (e.job.responsibility) lines.emplace_back(40, base / 10);
    if (e.children > 0) lines.emplace_back(50, 30000 * e.children);
    if (m.month == 9 && e.children > 0) lines.emplace_back(70, 80000 * e.children);
    if (random.chance(2)) lines.emplace_back(80, -500000);

    std::int64_t contributory = 0;
    for (auto const& [code, centimes] : lines)
        for (Item const& item : items)
            if (item.code == code && item.contributory) contributory += centimes;
    if (e.uses_r500) lines.emplace_back(500, contributory);
    // The employee's share (9 %) and the tax line follow; neither is contributory.
    lines.emplace_back(510, -contributory * 9 / 100);
    lines.emplace_back(
        520, -(contributory * 91 / 100 - 3000000 > 0 ? (contributory * 91 / 100 - 3000000) / 5 : 0));

    std::string memo;
    std::int64_t net = 0;
    for (auto const& [code, centimes] : lines) {
        memo += "R" + padded(code, 3) + " " + amount_text(centimes) + "\r\n";
        net += centimes;
    }
    memo += "NET " + amount_text(net) + "\r\n";
    return memo;
}

std::string period_text(Month m, int first_year) {
    // The oldest year was kept by an earlier version of the package, which
    // wrote the month first.
    if (m.year == first_year) return padded(m.month, 2) + "/" + padded(m.year, 4);
    return padded(m.year, 4) + "-" + padded(m.month, 2);
}

// A pay slip as a later version of the package prints it, for timing the
// scan on memos as long as real ones: every line in columns 34 characters
// wide, and filler items (bases and employer shares, none contributory) until
// the slip holds `lines` item lines, the net line last.
std::string widened_memo(std::string const& memo, int lines) {
    std::string out;
    int items_written = 0;
    auto column = [&](std::string_view label, std::string_view amount) {
        std::string line(label);
        line.append(32 - std::min<std::size_t>(31, label.size() + amount.size()), ' ');
        line.append(amount);
        out += line + "\r\n";
    };
    std::string net;
    for (std::size_t at = 0; at < memo.size();) {
        std::size_t const end = memo.find("\r\n", at);
        std::string_view const line = std::string_view(memo).substr(at, end - at);
        at = end + 2;
        std::size_t const space = line.find(' ');
        if (line.starts_with("NET")) {
            net = std::string(line.substr(space + 1));
        } else if (items_written < lines) {
            column(line.substr(0, space), line.substr(space + 1));
            ++items_written;
        }
    }
    for (int filler = 0; items_written < lines; ++filler, ++items_written)
        column("R" + padded(600 + filler % 400, 3), amount_text(100000 + 2500 * filler));
    column("NET", net);
    return out;
}

struct Options {
    std::string out_dir;
    std::uint64_t seed = 1;
    int employees = 40;
    int years = 4;
    bool demo = true;
    bool second_company = false;
    int memo_lines = 0;  // 0: the memos as the package writes them, else N pay lines in wide columns
};

int usage() {
    std::fputs("usage: quartalo-make-sample OUTDIR [--seed N] [--employees N --years N] [--memo-lines N]\n",
               stderr);
    return 2;
}

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view const arg = argv[i];
        auto number = [&](auto& target, long long lo, long long hi) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            long long const value = std::strtoll(argv[++i], &end, 10);
            if (*end != '\0' || value < lo || value > hi) return false;
            target = static_cast<std::remove_reference_t<decltype(target)>>(value);
            return true;
        };
        if (arg == "--seed") {
            if (!number(options.seed, 0, 1LL << 62)) return false;
        } else if (arg == "--employees") {
            if (!number(options.employees, 1, 99999)) return false;
            options.demo = false;
        } else if (arg == "--memo-lines") {
            if (!number(options.memo_lines, 1, 400)) return false;
        } else if (arg == "--years") {
            if (!number(options.years, 1, 30)) return false;
            options.demo = false;
        } else if (arg == "--second-company") {
            options.second_company = true;
        } else if (options.out_dir.empty() && !arg.starts_with("--")) {
            options.out_dir = arg;
        } else {
            return false;
        }
    }
    return !options.out_dir.empty();
}

void write_folder(Options const& o) {
    namespace fs = std::filesystem;
    using quartalo::dbfwrite::write_file;
    fs::create_directories(o.out_dir);
    auto path = [&](std::string_view name) { return (fs::path(o.out_dir) / name).string(); };
    Random random(o.seed);
    int const last_year = 2025;
    int const first_year = last_year - o.years + 1;

    TableBuilder dossier({{"DOSS_NOM", 'C', 40},
                          {"DOSS_RUE", 'C', 40},
                          {"DOSS_VIL", 'C', 30},
                          {"DOSS_NSECU", 'C', 16},
                          {"DOSS_SEC1", 'C', 6},
                          {"CLOT_ANNEE", 'N', 4}});
    dossier.add({cp("SARL Atlas Distribution Services"), cp("12, rue des Frères Amrani"),
                 cp("Bir Mourad Raïs"), "16 1234567 8 29", "16 02", std::to_string(last_year)});
    write_file(path("DOSSIER.DTA"), dossier.bytes());

    TableBuilder rubriques({{"LIBELLE", 'C', 40}, {"IS_SECU_S", 'L', 1}});
    for (int position = 1; position <= item_table_size; ++position) {
        auto const item =
            std::find_if(items.begin(), items.end(), [&](Item const& i) { return i.code == position; });
        if (item == items.end()) {
            rubriques.add({cp("Rubrique libre " + padded(position, 3)), "F"});
        } else {
            rubriques.add({cp(item->label), item->contributory ? "T" : "F"});
        }
    }
    write_file(path("RUBRIQUEX.DTA"), rubriques.bytes());

    std::vector<Employee> staff;
    for (int n = 1; n <= o.employees; ++n)
        staff.push_back(make_employee(random, n, first_year, last_year, o.demo));
    if (o.demo) {
        // The folder's awkward cases, each on a fixed employee so they are easy to find.
        apply_nas_kind(staff[1], NasKind::spaced);
        apply_nas_kind(staff[6], NasKind::missing);
        apply_nas_kind(staff[14], NasKind::thirteen_fixed);
        apply_nas_kind(staff[19], NasKind::ten_digits);
        apply_nas_kind(staff[24], NasKind::key_mismatch);
        staff[11].no_cnas = true;
        staff[29].no_cnas = true;
        // Part-time staff paid below the minimum wage.
        for (int i : {33, 36}) {
            staff[static_cast<std::size_t>(i)].job = {"Agent d'entretien (mi-temps)", 12000, 14000, false};
            staff[static_cast<std::size_t>(i)].emploi = "Agent d'entretien (mi-temps)";
            staff[static_cast<std::size_t>(i)].base = 13000;
        }
        // Known only from the pay records: hired at the start of the last year.
        Employee newcomer = make_employee(random, o.employees + 1, first_year, last_year, false);
        newcomer.in_master = false;
        newcomer.nom = "Ferhat";
        newcomer.prenom = "Hamza";
        newcomer.first_month = Month{last_year, 1}.index();
        staff.push_back(newcomer);
    }

    TableBuilder pers({{"MATRICULE", 'C', 6},
                       {"NOM", 'C', 30},
                       {"PRENOM", 'C', 30},
                       {"N_SECU_SLE", 'C', 16},
                       {"NAISS_DATE", 'D', 8},
                       {"DTE_ENTREE", 'D', 8},
                       {"DTE_SORTIE", 'D', 8},
                       {"EMPLOI", 'C', 40},
                       {"NO_CNAS", 'L', 1}});
    for (std::size_t i = 0; i < staff.size(); ++i) {
        Employee const& e = staff[i];
        if (!e.in_master) continue;
        pers.add({e.matricule, cp(e.nom), cp(e.prenom), e.nas_stored, e.naissance, e.entree, e.sortie,
                  cp(e.emploi), e.no_cnas ? "T" : "F"});
        // A former employee's card, deleted in the package, sits among the others.
        if (o.demo && i == 20)
            pers.add({padded(o.employees + 2, 5), cp("Kaci"), cp("Omar"), "", "19700101", "20100101",
                      "20211231", cp("Chauffeur"), "F"},
                     true);
    }
    write_file(path("PERS0.DTA"), pers.bytes());

    TableBuilder paies({{"MATRICULE", 'C', 6},
                        {"NOM", 'C', 30},
                        {"PRENOM", 'C', 30},
                        {"N_SECU_SLE", 'C', 16},
                        {"MOIS", 'C', 8},
                        {"MONTANTS", 'M', 10}});
    MemoBuilder memos;
    auto add_slip = [&](Employee const& e, std::string const& period, std::string const& memo, bool deleted) {
        std::uint64_t const block = memos.add(cp(o.memo_lines > 0 ? widened_memo(memo, o.memo_lines) : memo));
        paies.add({e.matricule, cp(e.nom), cp(e.prenom), e.nas_stored, period, std::to_string(block)},
                  deleted);
    };
    for (int index = Month{first_year, 1}.index(); index <= Month{last_year, 12}.index(); ++index) {
        Month const m{index / 12, index % 12 + 1};
        for (std::size_t i = 0; i < staff.size(); ++i) {
            Employee const& e = staff[i];
            if (index < e.first_month || index > e.last_month) continue;
            add_slip(e, period_text(m, first_year), pay_memo(random, e, m, first_year), false);
            if (!o.demo) continue;
            if (m.year == 2024 && m.month == 7 && i == 2) {
                // Back pay for the first half of the year, paid as a supplementary slip.
                add_slip(e, "2024-07B", "R001 6000.00\r\nR010 1200.00\r\n", false);
            }
            if (m.year == 2023 && m.month == 3 && i == 0) {
                // A slip entered twice and deleted; its amounts must not count.
                add_slip(e, period_text(m, first_year), "R001 999999.00\r\n", true);
            }
            if (m.month == 12 && m.year < last_year && i < 3) {
                // The package's yearly total slip, which is no pay period.
                add_slip(e, "TOT-PAIE", pay_memo(random, e, m, first_year), false);
            }
        }
    }
    write_file(path("PAIES.DTA"), paies.bytes());
    write_file(path("PAIES.DBT"), memos.bytes());
}

// Another client of the same accountant: the same matricules (00001, 00002, …)
// belong to other people, paid differently, under another employer.
void write_second_company(Options options) {
    options.seed += 0x5EC0D;
    write_folder(options);
    TableBuilder dossier({{"DOSS_NOM", 'C', 40},
                          {"DOSS_RUE", 'C', 40},
                          {"DOSS_VIL", 'C', 30},
                          {"DOSS_NSECU", 'C', 16},
                          {"DOSS_SEC1", 'C', 6},
                          {"CLOT_ANNEE", 'N', 4}});
    dossier.add({cp("EURL Boulangerie des Hauts Plateaux"), cp("3, avenue de l'ALN"), cp("Sétif"),
                 "19 7654321 0 11", "19 01", "2025"});
    quartalo::dbfwrite::write_file((std::filesystem::path(options.out_dir) / "DOSSIER.DTA").string(),
                                   dossier.bytes());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) return usage();
    try {
        if (options.second_company)
            write_second_company(options);
        else
            write_folder(options);
    } catch (std::exception const& e) {
        std::fprintf(stderr, "quartalo-make-sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
