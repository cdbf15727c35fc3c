/*
 * Turns a client, its years and the learned Latin names into one JSON text, and reads such a text
 * back. On the way out the store is read piece by piece and each year becomes a JSON object with
 * its filed declaration nested inside. On the way in the envelope is checked first, then the
 * client, the years and the names are rebuilt as plain structs without touching the database. A
 * required member that is missing or of the wrong kind ends the reading with a failure that names
 * it. Writer and reader spell the member names separately, so a renamed member has to change on
 * both sides.
 */
#include "clients/client_json.h"

namespace quartalo::clients {
namespace {

using nlohmann::json;

// read_export refuses a file with a higher number, so raising this shuts out programs that still
// hold the lower one. A new member that old readers can ignore does not need it raised.
constexpr int export_version = 1;

Failure import_failure(std::string_view what) {
    return fail("Import : " + std::string(what));
}

json optional_time(std::optional<Millis> at) {
    return at ? json(*at) : json(nullptr);
}

// A member of the wanted kind, or what is wrong.
Result<std::string> text_at(json const& object, char const* key) {
    auto text = text_member(object, key);
    if (!text) return import_failure(std::string("« ") + key + " » manque ou n'est pas un texte");
    // The optional is local and about to die, so its string is moved into the result rather than
    // copied.
    return std::move(*text);
}

// A missing member gives the fallback; one of another kind is an error. With a fallback of false,
// an absent flag reads as false, but 1 or "true" is refused.
Result<bool> flag_at(json const& object, char const* key, bool fallback) {
    auto flag = flag_member(object, key, fallback);
    if (!flag) return import_failure(std::string("« ") + key + " » n'est ni vrai ni faux");
    return *flag;
}

// The JSON parser keeps 3 as an integer and 3.0 as a floating number, so the first passes and the
// second is refused.
Result<std::int64_t> number_at(json const& object, char const* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return import_failure(std::string("« ") + key + " » manque ou n'est pas un nombre entier");
    return found->get<std::int64_t>();
}

// The lenient twin of number_at: missing, null and wrong kind all give none. Callers use it where
// none has a meaning, or where value_or(0) is good enough.
std::optional<Millis> optional_number_at(json const& object, char const* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
}

// A missing or wrong member gives a shared empty array, so a caller's loop simply runs zero times.
// The result refers into the object passed in, which must therefore outlive the loop; a temporary
// would leave it dangling.
json const& array_at(json const& object, char const* key) {
    static json const empty = json::array();
    auto found = object.find(key);
    return found != object.end() && found->is_array() ? *found : empty;
}

// Checks that each key is there and holds a text. Empty texts and extra members pass.
bool texts_only(json const& object, std::initializer_list<char const*> keys) {
    for (char const* key : keys) {
        auto found = object.find(key);
        if (found == object.end() || !found->is_string()) return false;
    }
    return true;
}

// Makes missing, wrong kind and empty look the same, so it suits members whose empty value is
// either refused afterwards or harmless.
std::string text_or_empty(json const& object, char const* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Starting from an explicit array makes an empty list come out as [] and not as null.
json files_json(std::vector<SavedFile> const& files) {
    json out = json::array();
    for (auto const& f : files) out.push_back({{"path", f.path}, {"sha256", f.sha256}});
    return out;
}

}  // namespace

std::optional<std::string> text_member(json const& object, char const* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<bool> flag_member(json const& object, char const* key, bool fallback) {
    auto found = object.find(key);
    if (found == object.end()) return fallback;
    if (!found->is_boolean()) return std::nullopt;
    return found->get<bool>();
}

// Checks the shape before the text is kept, since filed_json later embeds it again as JSON. The
// eight texts must be present but may be empty. The result is a fresh compact dump with sorted
// keys, not the bytes that came in.
Result<std::string> filed_employees_text(json const& employees) {
    if (!employees.is_array()) return fail("les salariés déclarés ne sont pas une liste");
    for (auto const& e : employees) {
        if (!e.is_object() || !texts_only(e, {"nas", "nom", "prenom", "dateNaissance", "dateEntree",
                                              "dateSortie", "unite", "fonction"}))
            return fail("un salarié déclaré n'a pas la forme du pack");
        auto quarters = e.find("quarters");
        if (quarters == e.end() || !quarters->is_object())
            return fail("un salarié déclaré n'a pas de trimestres");
        // An employee may have fewer than four quarters, even none, as an empty object passes.
        // Keys are compared as texts, so "4" is accepted while "5" and "01" are refused.
        for (auto const& [key, quarter] : quarters->items()) {
            bool const known = key == "1" || key == "2" || key == "3" || key == "4";
            if (!known || !quarter.is_object() || !texts_only(quarter, {"jours", "salaire"}))
                return fail("un trimestre déclaré n'a pas la forme du pack");
        }
    }
    return employees.dump();
}

// The stored employees text is parsed so that it nests as a list instead of a quoted string. When
// it does not parse to a list the whole declaration becomes null, which year_work_from_json reads
// as no declaration, and the rest of the year still goes through.
json filed_json(FiledDeclaration const& filed) {
    // With the last argument false, bad text gives a discarded value instead of an exception,
    // hence the test that follows.
    json employees = json::parse(filed.employees, nullptr, false);
    if (employees.is_discarded() || !employees.is_array()) return nullptr;
    return {
        {"kind", filed.kind}, {"at", filed.at}, {"files", files_json(filed.files)}, {"employees", employees}};
}

// The id and readAt are written for information: read_export does not take them back. An id
// belongs to one database, and the importing one finds its client by employer number or folder.
json client_json(Client const& client) {
    return {{"id", client.id},     {"employer", client.employer}, {"folder", client.folder},
            {"name", client.name}, {"addedAt", client.added_at},  {"readAt", optional_time(client.read_at)}};
}

// Must stay in step with year_work_from_json, which reads these members back by name. Times go out
// as stored, because the merge on the other computer compares them to decide which row is newer.
json year_work_json(YearWork const& work) {
    json corrections = json::array();
    for (auto const& c : work.corrections)
        corrections.push_back({{"matricule", c.matricule},
                               {"field", c.field},
                               {"value", c.value},
                               {"scanned", c.scanned},
                               {"at", c.at},
                               {"person", c.person}});
    json excluded = json::array();
    for (auto const& e : work.excluded) excluded.push_back({{"matricule", e.matricule}, {"at", e.at}});
    json history = json::array();
    for (auto const& h : work.history)
        history.push_back({{"kind", h.kind},
                           {"at", h.at},
                           {"files", files_json(h.files)},
                           {"lines", h.lines},
                           {"mass", h.mass}});
    json dac = json::array();
    for (auto const& d : work.dac)
        dac.push_back({{"quarter", d.quarter}, {"centimes", d.centimes}, {"at", d.at}});
    // The form is kept as text in the store but nested as an object here. Anything that does not
    // parse to an object goes out as null, and the reader takes a null for no form.
    json form = nullptr;
    if (work.form) {
        form = json::parse(*work.form, nullptr, false);
        if (form.is_discarded() || !form.is_object()) form = nullptr;
    }
    return {{"year", work.year},
            {"form", form},
            {"includeNoCnas", work.include_no_cnas},
            {"status",
             {{"readAt", optional_time(work.status.read_at)},
              {"errors", work.status.errors},
              {"warnings", work.status.warnings},
              {"lines", work.status.lines}}},
            {"corrections", corrections},
            {"excluded", excluded},
            {"history", history},
            {"filed", work.filed ? filed_json(*work.filed) : json(nullptr)},
            {"dac", dac}};
}

Result<std::string> export_client(ClientStore const& store, std::int64_t client_id) {
    auto client = store.client(client_id);
    if (!client) return client.failure();
    // Two levels to tell apart: a failed result means the database could not be read, an empty
    // optional inside a good result means there is no client with this id.
    if (!*client) return fail("Exportation : client inconnu");
    auto years = store.years(client_id);
    if (!years) return years.failure();
    json out_years = json::array();
    for (int year : *years) {
        auto work = store.year_work(client_id, year);
        if (!work) return work.failure();
        out_years.push_back(year_work_json(*work));
    }
    auto learned = store.learned_names();
    if (!learned) return learned.failure();
    json out_learned = json::array();
    for (auto const& n : *learned)
        out_learned.push_back({{"arabic", n.arabic}, {"latin", n.latin}, {"at", n.at}});
    // "learned" came after the first backups: a reader that knows only the years skips it.
    json out = {{"format", export_format},
                {"version", export_version},
                {"client", client_json(**client)},
                {"years", out_years},
                {"learned", out_learned}};
    // Indents by one space. The library keeps object keys sorted, so "client" comes before
    // "format" in the text whatever the order above; readers must find members by name, not by
    // place.
    return out.dump(1);
}

// Its failures carry no import prefix, because year_work_from_json adds it when it passes them on.
Result<FiledDeclaration> filed_from_json(json const& value) {
    if (!value.is_object()) return fail("la déclaration déposée n'est pas un objet");
    FiledDeclaration out;
    out.kind = text_or_empty(value, "kind");
    // The same two kinds as the CHECK on filed_declarations, so a wrong one is refused here with a
    // clear message and not later by the database.
    if (out.kind != "pack" && out.kind != "das")
        return fail("la déclaration déposée n'est ni un pack ni une paire DAS");
    auto at = value.find("at");
    if (at == value.end() || !at->is_number_integer()) return fail("la déclaration déposée n'a pas de date");
    out.at = at->get<std::int64_t>();
    // Lenient, unlike the files of a history entry: an entry that is no object is skipped, and a
    // missing path or hash becomes an empty text.
    for (auto const& f : array_at(value, "files")) {
        if (f.is_object()) out.files.push_back({text_or_empty(f, "path"), text_or_empty(f, "sha256")});
    }
    auto employees = value.find("employees");
    if (employees == value.end()) return fail("la déclaration déposée n'a pas de salariés");
    auto text = filed_employees_text(*employees);
    if (!text) return text.failure();
    out.employees = std::move(text).value();
    return out;
}

// Strict on what identifies or dates a row, lenient on the rest: a missing list reads as empty and
// a missing count as 0. One bad entry refuses the whole year, and with it the import.
Result<YearWork> year_work_from_json(json const& value) {
    if (!value.is_object()) return import_failure("une année n'est pas un objet");
    YearWork work;
    auto year = number_at(value, "year");
    if (!year) return year.failure();
    // Must come before the cast to int: 4294969319 would otherwise be cut down to 2023 and pass
    // for a real year.
    if (*year < 1900 || *year > 9999) return import_failure("année hors limites");
    work.year = static_cast<int>(*year);
    // Back to text, the way the store keeps it. A null, as the writer gives for no form, leaves
    // work.form unset.
    if (auto form = value.find("form"); form != value.end() && form->is_object()) work.form = form->dump();
    auto include_no_cnas = flag_at(value, "includeNoCnas", false);
    if (!include_no_cnas) return include_no_cnas.failure();
    work.include_no_cnas = *include_no_cnas;
    if (auto status = value.find("status"); status != value.end() && status->is_object()) {
        work.status.read_at = optional_number_at(*status, "readAt");
        work.status.errors = optional_number_at(*status, "errors").value_or(0);
        work.status.warnings = optional_number_at(*status, "warnings").value_or(0);
        work.status.lines = optional_number_at(*status, "lines").value_or(0);
    }
    for (auto const& c : array_at(value, "corrections")) {
        if (!c.is_object()) return import_failure("une correction n'est pas un objet");
        auto matricule = text_at(c, "matricule");
        auto field = text_at(c, "field");
        auto text = text_at(c, "value");
        auto scanned = text_at(c, "scanned");
        auto at = number_at(c, "at");
        // Pointers avoid copying the results, and the first failure in member order is the one
        // reported. The time has another result type, so it is tested on its own.
        for (auto const* r : {&matricule, &field, &text, &scanned})
            if (!*r) return r->failure();
        if (!at) return at.failure();
        // A correction without a person reads as an empty text, the same as the column's default
        // for rows that predate it.
        std::string const person =
            c.contains("person") && c["person"].is_string() ? c["person"].get<std::string>() : "";
        work.corrections.push_back({*matricule, *field, *text, *scanned, *at, person});
    }
    for (auto const& e : array_at(value, "excluded")) {
        if (!e.is_object()) return import_failure("une exclusion n'est pas un objet");
        auto matricule = text_at(e, "matricule");
        if (!matricule) return matricule.failure();
        work.excluded.push_back({*matricule, optional_number_at(e, "at").value_or(0)});
    }
    for (auto const& h : array_at(value, "history")) {
        if (!h.is_object()) return import_failure("un historique n'est pas un objet");
        auto kind = text_at(h, "kind");
        if (!kind) return kind.failure();
        auto at = number_at(h, "at");
        if (!at) return at.failure();
        HistoryEntry entry{*kind,
                           *at,
                           {},
                           optional_number_at(h, "lines").value_or(0),
                           optional_number_at(h, "mass").value_or(0)};
        for (auto const& f : array_at(h, "files")) {
            if (!f.is_object()) continue;
            auto path = text_at(f, "path");
            if (!path) return path.failure();
            auto sha256 = text_at(f, "sha256");
            if (!sha256) return sha256.failure();
            entry.files.push_back({*path, *sha256});
        }
        work.history.push_back(std::move(entry));
    }
    // Null and missing both mean that nothing was filed. A declaration that is present but
    // malformed fails the import rather than being dropped silently.
    if (auto filed = value.find("filed"); filed != value.end() && !filed->is_null()) {
        auto read = filed_from_json(*filed);
        if (!read) return import_failure(read.error());
        work.filed = std::move(read).value();
    }
    for (auto const& d : array_at(value, "dac")) {
        if (!d.is_object()) return import_failure("une masse de DAC n'est pas un objet");
        auto quarter = number_at(d, "quarter");
        if (!quarter) return quarter.failure();
        // Matches the CHECK on dac_masses, and makes the cast to int below lossless.
        if (*quarter < 1 || *quarter > 4) return import_failure("trimestre de DAC hors de 1 à 4");
        auto centimes = number_at(d, "centimes");
        if (!centimes) return centimes.failure();
        work.dac.push_back({static_cast<int>(*quarter), *centimes, optional_number_at(d, "at").value_or(0)});
    }
    return work;
}

// Gives either a complete ImportedClient or a failure, never a half-read one, so the caller can
// merge the result as it stands.
Result<ImportedClient> read_export(std::string_view text) {
    json const parsed = json::parse(text.begin(), text.end(), nullptr, false);
    // The order counts: a discarded or non-object value is ruled out before a member is looked up.
    // A missing format reads as empty, which differs from export_format and is refused too.
    if (parsed.is_discarded() || !parsed.is_object() || text_or_empty(parsed, "format") != export_format)
        return import_failure("ce fichier n'est pas une sauvegarde de client Quartalo");
    if (!parsed.contains("version") || !parsed["version"].is_number_integer() ||
        parsed["version"].get<std::int64_t>() > export_version)
        return import_failure("cette sauvegarde vient d'une version plus récente de Quartalo");
    auto const client_member = parsed.find("client");
    if (client_member == parsed.end() || !client_member->is_object())
        return import_failure("« client » manque");
    ImportedClient out;
    auto employer = text_at(*client_member, "employer");
    auto folder = text_at(*client_member, "folder");
    auto name = text_at(*client_member, "name");
    for (auto const* r : {&employer, &folder, &name})
        if (!*r) return r->failure();
    // The store finds a client by number, then by folder; with both empty there would be nothing
    // to match or file it under.
    if (employer->empty() && folder->empty()) return import_failure("client sans numéro ni dossier");
    out.client.employer = *employer;
    out.client.folder = *folder;
    out.client.name = *name;
    out.client.added_at = optional_number_at(*client_member, "addedAt").value_or(0);
    for (auto const& y : array_at(parsed, "years")) {
        auto work = year_work_from_json(y);
        if (!work) return work.failure();
        out.years.push_back(std::move(*work));
    }
    for (auto const& n : array_at(parsed, "learned")) {
        if (!n.is_object()) return import_failure("un nom appris n'est pas un objet");
        auto arabic = text_at(n, "arabic");
        if (!arabic) return arabic.failure();
        auto latin = text_at(n, "latin");
        if (!latin) return latin.failure();
        // The limit counts bytes, not letters: an Arabic letter usually takes two in UTF-8, so ten
        // letters count for about twenty.
        if (arabic->empty() || arabic->size() > learned_name_limit)
            return import_failure("un nom appris de forme arabe vide ou trop longue");
        // What a hand-edited backup brings must be what the DAS files can write, as typed forms are.
        if (!is_writable_latin_name(*latin))
            return import_failure("un nom appris dont la forme latine n'est pas écrivable");
        // A name without a time gets 0, the oldest possible rank, so in a merge it does not
        // displace a form learned at a real time.
        out.learned.push_back({*arabic, *latin, optional_number_at(n, "at").value_or(0)});
    }
    return out;
}

}  // namespace quartalo::clients
