// The folder scan: four table steps on one context, then the result.

#include "pcpaie/scan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "base/path_text.h"
#include "base/strings.h"
#include "dbf/dbf.h"
#include "pcpaie/scan_context.h"
#include "pcpaie/scan_json.h"
#include "pcpaie/text_index.h"

namespace quartalo::pcpaie {
namespace {

// Every text the scan shows the user, in one place.
constexpr std::string_view no_employer_file = "DOSSIER.DTA introuvable — employeur à saisir.";
constexpr std::string_view empty_employer_file = "DOSSIER.DTA vide.";
constexpr std::string_view no_items_file = "RUBRIQUEX.DTA introuvable — cotisable lu via R500 uniquement.";
constexpr std::string_view no_master_file =
    "PERS0.DTA introuvable — ce dossier ne ressemble pas à un dossier PCPAIE.";
constexpr std::string_view no_pay_file = "PAIES.DTA introuvable — aucun salaire importé.";
constexpr std::string_view counted_periods_skipped =
    " enregistrement(s) PAIES à période illisible ignoré(s) (TOT-PAIE inclus).";
constexpr std::string_view counted_nas_odd =
    " salarié(s) avec N° SS absent ou non standard (à compléter dans le tableau).";
constexpr std::string_view counted_pay_only =
    " matricule(s) présent(s) dans PAIES mais absent(s) de PERS0 — fiche(s) à compléter.";
constexpr std::string_view counted_nas_fixed =
    " N° SS à plus de 12 chiffres raccourci(s) automatiquement (clé CNAS vérifiée).";
constexpr std::string_view counted_no_cnas =
    " salarié(s) marqué(s) non affilié(s) (NO_CNAS) — exclus par défaut.";
constexpr std::string_view counted_texts_cut =
    " texte(s) à plus de 255 caractères raccourci(s) automatiquement (noms, fonctions, numéros ou dates).";
// "Table PAIES.DTA incomplète : 1313 enregistrements lus pour 1517 annoncés par son en-tête."
constexpr std::string_view cut_table_start = "Table ";
constexpr std::string_view cut_table_read = " incomplète : ";
constexpr std::string_view cut_table_announced = " enregistrements lus pour ";
constexpr std::string_view cut_table_end = " annoncés par son en-tête.";
constexpr std::string_view cut_table_last_record = " Le dernier enregistrement est coupé.";
constexpr std::string_view result_too_large =
    "Dossier trop volumineux : la lecture donnerait plus de 64 Mo de données. Ce dossier PCPAIE semble "
    "endommagé.";

// A table of the folder, open, with its file name as the folder spells it.
struct FolderTable {
    dbf::DbfTable table;
    std::string file_name;
};

// The table of that name in the folder, letter case ignored; nothing when
// the folder has none.
Result<std::optional<FolderTable>> open_folder_table(std::string_view folder, std::string_view name) {
    Result<std::optional<std::string>> path = dbf::find_file_in_folder(folder, name);
    if (!path) return std::move(path).failure();
    if (!*path) return std::optional<FolderTable>();
    Result<dbf::DbfTable> table = dbf::open_table(**path);
    if (!table) return std::move(table).failure();
    return std::optional<FolderTable>(
        FolderTable{std::move(table).value(), base::path_text(base::path_from_text(**path).filename())});
}

// A table read to its end that holds fewer records than its header
// announces, or whose last record is cut, was most likely copied or saved
// only in part: the reader still takes what is there, and the user is told.
void warn_when_cut(FolderTable const& folder_table, ScanContext& context) {
    dbf::TableExtent const& extent = folder_table.table.extent();
    if (!extent.looks_cut()) return;
    std::string warning(cut_table_start);
    warning += folder_table.file_name;
    warning += cut_table_read;
    warning += std::to_string(extent.whole_records);
    warning += cut_table_announced;
    warning += std::to_string(extent.announced);
    warning += cut_table_end;
    if (extent.last_record_cut) warning += cut_table_last_record;
    context.warnings.push_back(std::move(warning));
}

std::uint32_t closing_year(double value) {
    if (std::isnan(value) || value < 0) return 0;
    if (value > 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// What the pay records tell about an employee; the first record that gives
// a value wins.
struct PayIdentity {
    std::string nas;
    std::string nom;
    std::string prenom;
    bool nas_fixed = false;
    // Which of nas, nom and prenom were cut to the text limit, one bit each.
    std::uint8_t cut = 0;
};

constexpr std::uint8_t nas_cut = 1;
constexpr std::uint8_t nom_cut = 2;
constexpr std::uint8_t prenom_cut = 4;
constexpr std::uint8_t matricule_cut_bit = 8;

// One entry per matricule met in the pay records, at the matricule's number
// in the order first met, beside its identity in a list of the same order.
// Every record visits one, so it holds what a record needs at hand: the
// quarters of the year last paid are remembered, as records come month
// after month. The pointers stay valid because neither an unordered_map nor
// a std::map moves its elements when it grows.
struct PayEntry {
    EmployeeRecord* employee = nullptr;
    std::array<QuarterTotals, 4>* quarters = nullptr;
    std::uint32_t year = 0;
    bool from_master = false;
    // Every identity text is filled: later records need not be read for it.
    bool identity_complete = false;
    // The bytes of the MATRICULE field of a record of this entry, as stored:
    // a record that stores the same bytes has the same matricule.
    std::string stored_matricule;
};

// A pay run adds one record per employee for its month, in the same order
// month after month: a record's employee is most often the one after the
// record before's, in the order first met, or that same one (a table sorted
// by employee). It is known by the bytes of its MATRICULE field before the
// field is read.
std::optional<std::size_t> entry_stored_as(std::vector<PayEntry> const& entries, std::string_view stored,
                                           std::size_t last) {
    if (stored.empty()) return std::nullopt;
    for (std::size_t const candidate : {last + 1, last})
        if (candidate < entries.size() && entries[candidate].stored_matricule == stored) return candidate;
    return std::nullopt;
}

// The period of the last record read, by the bytes of its MOIS field: the
// records of one pay run share their period, and those bytes read the same.
struct LastPeriod {
    bool known = false;
    std::string stored;
    std::optional<PayPeriod> period;
};

// The fields of the pay table the step reads, in the order the step names
// them: looked up once by name, since records hold them at the same places.
enum PayField : std::size_t { pay_matricule, pay_nas, pay_nom, pay_prenom, pay_mois, pay_montants };

std::optional<PayPeriod> period_of(dbf::RecordView const& record, dbf::NamedFields& fields,
                                   LastPeriod& last) {
    std::optional<std::string_view> const stored = fields.stored_bytes(record, pay_mois);
    if (stored && last.known && *stored == last.stored) return last.period;
    std::optional<PayPeriod> period = parse_period(fields.texts(record, {pay_mois})[pay_mois]);
    if (stored) {
        last.known = true;
        last.stored.assign(*stored);
        last.period = period;
    }
    return period;
}

// Takes one identity text when the entry has none yet. It counts towards the
// result when it may end up there: for an employee of the master only when
// the master left that text empty.
Result<void> fill_identity_text(std::string& target, std::string_view text, std::uint8_t bit,
                                PayIdentity& identity, std::string const* master_value,
                                ScanContext& context) {
    std::uint32_t cut = 0;
    target = limited_text(text, cut);
    if (cut != 0) identity.cut |= bit;
    if (master_value != nullptr && !master_value->empty()) return {};
    return grow_result(context, target.size());
}

Result<void> fill_identity(PayIdentity& identity, PayEntry& entry, dbf::RecordView const& record,
                           dbf::NamedFields& fields, ScanContext& context) {
    std::span<std::string_view const> const texts = fields.texts(record, {pay_nas, pay_nom, pay_prenom});
    EmployeeRecord const* const master = entry.from_master ? entry.employee : nullptr;
    if (identity.nas.empty()) {
        NormalizedNas normalized = normalize_nas(texts[pay_nas]);
        if (!normalized.nas.empty()) {
            identity.nas_fixed = normalized.nas_fixed;
            Result<void> done = fill_identity_text(identity.nas, normalized.nas, nas_cut, identity,
                                                   master ? &master->nas : nullptr, context);
            if (!done) return done;
        }
    }
    if (identity.nom.empty()) {
        Result<void> done = fill_identity_text(identity.nom, texts[pay_nom], nom_cut, identity,
                                               master ? &master->nom : nullptr, context);
        if (!done) return done;
    }
    if (identity.prenom.empty()) {
        Result<void> done = fill_identity_text(identity.prenom, texts[pay_prenom], prenom_cut, identity,
                                               master ? &master->prenom : nullptr, context);
        if (!done) return done;
    }
    // Most employees have every identity text from their first record on.
    entry.identity_complete = !identity.nas.empty() && !identity.nom.empty() && !identity.prenom.empty();
    return {};
}

// The smallest JSON an employee's year can take: four empty quarters.
std::uint64_t empty_year_size() {
    static std::uint64_t const size = [] {
        EmployeeRecord e;
        std::size_t const without = employee_json_size(e);
        e.years[2000];
        return employee_json_size(e) - without;
    }();
    return size;
}

// The reader's failures say what went wrong but not in which table; the page
// shows them as "TABLE : reason". A failure that already starts with the
// table's name (its absence), and the scan's own limit on the whole result,
// stay as they are.
Failure naming_table(std::string_view table, Failure failure) {
    if (std::string_view(failure.text).starts_with(table) || failure.text == result_too_large) return failure;
    std::string text(table);
    text += ": ";
    text += failure.text;
    return fail(std::move(text));
}

// The contributory amount of a memo as the reader hands it over, decoded or not.
double contributory_amount(dbf::StoredText const& memo, ContributoryCodes const& codes) {
    return memo.windows_1256 ? contributory_amount_windows_1256(memo.bytes, codes)
                             : contributory_amount(memo.bytes, codes);
}

void add_counted_warning(std::vector<std::string>& warnings, std::uint64_t count, std::string_view text) {
    if (count == 0) return;
    std::string warning = std::to_string(count);
    warning += text;
    warnings.push_back(std::move(warning));
}

}  // namespace

Result<void> grow_result(ScanContext& context, std::uint64_t bytes) {
    context.result_size += bytes;
    if (context.result_size > result_limit) return fail(std::string(result_too_large));
    return {};
}

std::string limited_text(std::string_view text, std::uint32_t& cut) {
    std::string out(text.substr(0, std::min(text.size(), 4 * text_limit)));
    if (base::cut_to_characters(out, text_limit) || out.size() < text.size()) ++cut;
    return out;
}

Result<void> read_employer_file(std::string_view folder, ScanContext& context) {
    Result<std::optional<FolderTable>> opened = open_folder_table(folder, "DOSSIER.DTA");
    if (!opened) return opened.failure();
    if (!*opened) {
        context.warnings.emplace_back(no_employer_file);
        return {};
    }
    FolderTable& dossier = **opened;
    enum : std::size_t { nsecu, nom, rue, vil, sec1, clot_annee };
    dbf::NamedFields fields(dossier.table,
                            {"DOSS_NSECU", "DOSS_NOM", "DOSS_RUE", "DOSS_VIL", "DOSS_SEC1", "CLOT_ANNEE"});
    Result<std::optional<dbf::RecordView>> next = dbf::next_record_view(dossier.table);
    if (!next) return next.failure();
    if (!*next) {
        context.warnings.emplace_back(empty_employer_file);
    } else {
        dbf::RecordView const& record = **next;
        std::span<std::string_view const> const texts = fields.texts(record);
        CompanyInfo company;
        std::uint32_t cut = 0;
        std::string matricule = digits_of(texts[nsecu]);
        // Twelve digits are the employer number and its two-digit key; the
        // declaration takes the number alone.
        if (matricule.size() == 12) matricule.resize(10);
        company.matricule = limited_text(matricule, cut);
        company.raison_sociale = limited_text(texts[nom], cut);
        std::string_view const street = texts[rue];
        std::string_view const town = texts[vil];
        std::string adresse(street);
        if (!street.empty() && !town.empty()) adresse += ' ';
        adresse += town;
        company.adresse = limited_text(adresse, cut);
        company.centre_payeur = limited_text(digits_of(texts[sec1]), cut);
        context.employer_texts_cut = cut;
        company.annee_cloture = closing_year(fields.number(record, clot_annee));
        context.company = std::move(company);
    }
    // The employer is the first record alone, but the rest is read all the
    // same to tell whether the table was cut short.
    Result<void> rest = dbf::skip_to_end(dossier.table);
    if (!rest) return rest;
    warn_when_cut(dossier, context);
    return {};
}

Result<void> read_contributory_items(std::string_view folder, ScanContext& context) {
    Result<std::optional<FolderTable>> opened = open_folder_table(folder, "RUBRIQUEX.DTA");
    if (!opened) return opened.failure();
    if (!*opened) {
        context.warnings.emplace_back(no_items_file);
        return {};
    }
    FolderTable& items = **opened;
    dbf::NamedFields fields(items.table, {"IS_SECU_S"});
    // The item table has no code field: an item's code is its live position.
    for (std::uint64_t position = 1;; ++position) {
        Result<std::optional<dbf::RecordView>> next = dbf::next_record_view(items.table);
        if (!next) return next.failure();
        if (!*next) break;
        if (fields.flag(**next, 0)) context.contributory_codes.add_position(position);
    }
    warn_when_cut(items, context);
    return {};
}

Result<void> read_employee_master(std::string_view folder, ScanContext& context) {
    Result<std::optional<FolderTable>> opened = open_folder_table(folder, "PERS0.DTA");
    if (!opened) return opened.failure();
    if (!*opened) return fail(std::string(no_master_file));
    FolderTable& master = **opened;
    enum : std::size_t { matricule, nas, nom, prenom, naissance, entree, sortie, emploi, no_cnas };
    dbf::NamedFields fields(master.table, {"MATRICULE", "N_SECU_SLE", "NOM", "PRENOM", "NAISS_DATE",
                                           "DTE_ENTREE", "DTE_SORTIE", "EMPLOI", "NO_CNAS"});
    for (;;) {
        Result<std::optional<dbf::RecordView>> next = dbf::next_record_view(master.table);
        if (!next) return next.failure();
        if (!*next) break;
        dbf::RecordView const& record = **next;
        std::span<std::string_view const> const texts = fields.texts(record);

        EmployeeRecord employee;
        std::uint32_t cut = 0;
        employee.matricule = limited_text(texts[matricule], cut);
        if (employee.matricule.empty()) continue;
        NormalizedNas normalized = normalize_nas(texts[nas]);
        employee.nas = limited_text(normalized.nas, cut);
        employee.nas_fixed = normalized.nas_fixed;
        employee.nom = limited_text(texts[nom], cut);
        employee.prenom = limited_text(texts[prenom], cut);
        employee.naissance = limited_text(format_date_text(texts[naissance]), cut);
        employee.entree = limited_text(format_date_text(texts[entree]), cut);
        employee.sortie = limited_text(format_date_text(texts[sortie]), cut);
        employee.fonction = limited_text(texts[emploi], cut);
        employee.no_cnas = fields.flag(record, no_cnas);

        // A later record of the same matricule replaces the earlier one
        // whole, its size and its cut texts with it.
        auto const earlier = context.employees.find(employee.matricule);
        if (earlier != context.employees.end()) context.result_size -= employee_json_size(earlier->second);
        Result<void> grown = grow_result(context, employee_json_size(employee));
        if (!grown) return grown;
        if (cut != 0)
            context.employee_texts_cut.insert_or_assign(employee.matricule, cut);
        else if (!context.employee_texts_cut.empty())
            context.employee_texts_cut.erase(employee.matricule);
        std::string key = employee.matricule;
        context.employees.insert_or_assign(std::move(key), std::move(employee));
    }
    warn_when_cut(master, context);
    return {};
}

Result<void> read_pay_records(std::string_view folder, ScanContext& context) {
    Result<std::optional<FolderTable>> opened = open_folder_table(folder, "PAIES.DTA");
    if (!opened) return opened.failure();
    if (!*opened) {
        context.warnings.emplace_back(no_pay_file);
        return {};
    }
    FolderTable& pay = **opened;
    dbf::NamedFields fields(pay.table, {"MATRICULE", "N_SECU_SLE", "NOM", "PRENOM", "MOIS", "MONTANTS"});
    TextIndex matricules;
    std::vector<PayEntry> entries;
    std::vector<PayIdentity> identities;
    std::size_t last_number = 0;
    LastPeriod last_period;
    for (;;) {
        Result<std::optional<dbf::RecordView>> next = dbf::next_record_view(pay.table);
        if (!next) return next.failure();
        if (!*next) break;
        dbf::RecordView const& record = **next;
        // A view into a memo lasts until the next memo read, which a later
        // field, if a memo too, would make: the reader keeps such texts apart.
        ++context.paies_records;
        std::optional<std::string_view> const matricule_bytes = fields.stored_bytes(record, pay_matricule);
        std::optional<std::size_t> const known =
            matricule_bytes ? entry_stored_as(entries, *matricule_bytes, last_number) : std::nullopt;
        std::string_view matricule;
        std::uint32_t matricule_cut = 0;
        std::string long_matricule;
        if (!known) {
            matricule = fields.texts(record, {pay_matricule})[pay_matricule];
            if (matricule.empty()) continue;
            if (matricule.size() > text_limit) {
                long_matricule = limited_text(matricule, matricule_cut);
                matricule = long_matricule;
            }
        }

        // The amount is read at once, as the memo's bytes are good only
        // until the next memo read; it depends on nothing the identity
        // changes, and is wanted only for a readable period.
        std::optional<PayPeriod> const period = period_of(record, fields, last_period);
        std::int64_t centimes = 0;
        if (period)
            centimes = to_centimes(
                contributory_amount(fields.stored_text(record, pay_montants), context.contributory_codes));

        std::size_t number = 0;
        if (known) {
            number = *known;
        } else {
            TextIndex::Added const added = matricules.add_near(matricule, last_number);
            number = added.index;
            if (added.inserted) {
                PayEntry created;
                auto const master = context.employees.find(matricule);
                if (master != context.employees.end()) {
                    created.employee = &master->second;
                    created.from_master = true;
                } else {
                    // A matricule the master does not know may become an
                    // employee of its own: it counts from now, so that many
                    // distinct ones end the scan at the limit rather than
                    // fill the memory.
                    EmployeeRecord unknown;
                    unknown.matricule = std::string(matricule);
                    Result<void> grown = grow_result(context, employee_json_size(unknown));
                    if (!grown) return grown;
                }
                entries.push_back(std::move(created));
                identities.emplace_back();
                if (matricule_cut != 0 && !entries.back().from_master)
                    identities.back().cut |= matricule_cut_bit;
            }
            if (matricule_bytes) entries[number].stored_matricule.assign(*matricule_bytes);
        }
        last_number = number;
        PayEntry& entry = entries[number];
        if (!entry.identity_complete) {
            Result<void> filled = fill_identity(identities[number], entry, record, fields, context);
            if (!filled) return filled;
        }

        if (!period) {
            ++context.periods_skipped;
            continue;
        }
        PayLine const line{*period, centimes};

        if (entry.employee == nullptr) {
            // Unknown to the master (found so when the entry was made): the
            // first readable period makes it an employee of its own.
            EmployeeRecord created;
            created.matricule = matricules.text(number);
            created.from_paies_only = true;
            entry.employee =
                &context.employees.emplace(matricules.text(number), std::move(created)).first->second;
        }
        if (entry.quarters == nullptr || entry.year != line.period.year) {
            auto [year, inserted] = entry.employee->years.try_emplace(line.period.year);
            if (inserted) {
                Result<void> grown = grow_result(context, empty_year_size());
                if (!grown) return grown;
            }
            entry.quarters = &year->second;
            entry.year = line.period.year;
        }
        add_to_quarter(*entry.quarters, line);
    }

    // Identities fill only what the employee master left empty, also for an
    // employee whose every period was unreadable; a matricule known only from
    // such records created no employee and is dropped.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PayEntry const& entry = entries[i];
        if (entry.employee == nullptr) continue;
        EmployeeRecord& e = *entry.employee;
        PayIdentity& identity = identities[i];
        std::uint32_t cut = (identity.cut & matricule_cut_bit) != 0 ? 1 : 0;
        if (e.nas.empty()) {
            e.nas = std::move(identity.nas);
            e.nas_fixed = identity.nas_fixed;
            cut += (identity.cut & nas_cut) != 0 ? 1 : 0;
        }
        if (e.nom.empty()) {
            e.nom = std::move(identity.nom);
            cut += (identity.cut & nom_cut) != 0 ? 1 : 0;
        }
        if (e.prenom.empty()) {
            e.prenom = std::move(identity.prenom);
            cut += (identity.cut & prenom_cut) != 0 ? 1 : 0;
        }
        if (cut != 0) context.employee_texts_cut[matricules.text(i)] += cut;
    }
    warn_when_cut(pay, context);
    return {};
}

Result<ScanResult> scan_folder(std::string_view path) {
    ScanContext context;
    struct Step {
        Result<void> (*read)(std::string_view, ScanContext&);
        std::string_view table;
    };
    static constexpr Step steps[] = {{read_employer_file, "DOSSIER.DTA"},
                                     {read_contributory_items, "RUBRIQUEX.DTA"},
                                     {read_employee_master, "PERS0.DTA"},
                                     {read_pay_records, "PAIES.DTA"}};
    for (Step const& step : steps) {
        Result<void> done = step.read(path, context);
        if (!done) return naming_table(step.table, std::move(done).failure());
    }

    ScanResult result;
    result.employees.reserve(context.employees.size());
    for (auto& entry : context.employees) result.employees.push_back(std::move(entry.second));
    context.employees.clear();
    // std::string compares its bytes as unsigned values: 10 before 9, A1 after 99.
    std::sort(result.employees.begin(), result.employees.end(),
              [](EmployeeRecord const& a, EmployeeRecord const& b) { return a.matricule < b.matricule; });

    std::uint64_t nas_odd = 0;
    std::uint64_t pay_only = 0;
    std::uint64_t nas_fixed = 0;
    std::uint64_t no_cnas = 0;
    for (EmployeeRecord const& e : result.employees) {
        for (auto const& entry : e.years) result.years.push_back(entry.first);
        if (!e.years.empty()) ++result.stats.employees_with_salary;
        if (e.nas.size() != 10 && e.nas.size() != 12) ++nas_odd;
        if (e.from_paies_only) ++pay_only;
        if (e.nas_fixed) ++nas_fixed;
        if (e.no_cnas) ++no_cnas;
    }
    std::sort(result.years.begin(), result.years.end(), std::greater<>());
    result.years.erase(std::unique(result.years.begin(), result.years.end()), result.years.end());

    add_counted_warning(context.warnings, context.periods_skipped, counted_periods_skipped);
    add_counted_warning(context.warnings, nas_odd, counted_nas_odd);
    add_counted_warning(context.warnings, pay_only, counted_pay_only);
    add_counted_warning(context.warnings, nas_fixed, counted_nas_fixed);
    add_counted_warning(context.warnings, no_cnas, counted_no_cnas);
    std::uint64_t texts_cut = context.employer_texts_cut;
    for (auto const& [matricule, cut] : context.employee_texts_cut) texts_cut += cut;
    add_counted_warning(context.warnings, texts_cut, counted_texts_cut);

    result.company = std::move(context.company);
    result.warnings = std::move(context.warnings);
    result.stats.paies_records = context.paies_records;
    result.stats.periods_skipped = context.periods_skipped;
    // The sizes counted on the way took every quarter at its smallest. The
    // quarters are measured only when the result could pass the limit with
    // every year at its longest.
    if (scan_json_size_bound(result) > result_limit && scan_json_size(result) > result_limit)
        return fail(std::string(result_too_large));
    return result;
}

}  // namespace quartalo::pcpaie
