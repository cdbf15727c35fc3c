/*
 * Answers the commands the page sends about the accountant's clients, from opening and saving a
 * year's work to exporting and importing a client. handle_client_command picks a function by name;
 * that function decodes its JSON arguments through read_args and Args, gets the open store from
 * store(), and replies with JSON text or a failure. Arguments are decoded in full before the store
 * is asked for, so a malformed call neither opens nor changes it. The commands share one
 * ClientFile, which holds the store, the once-given notice and the read grants. Export, import and
 * the two text readers need their path granted beforehand.
 */
#include "app/client_commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/arguments.h"
#include "app/identity.h"
#include "app/save.h"
#include "base/file.h"
#include "base/path_text.h"
#include "base/strings.h"
#include "clients/client_json.h"
#include "clients/client_store.h"
#include "clients/store_location.h"
#include "dbf/text.h"

namespace quartalo::app {
namespace {

namespace fs = std::filesystem;
using clients::ClientStore;
using nlohmann::json;

// Each name serves twice: handle_client_command compares the incoming command with it, and the
// command's own function passes it to read_args, so that a rejection text names the call it
// refuses.
constexpr std::string_view open_command = "client_open";
constexpr std::string_view list_command = "client_list";
constexpr std::string_view add_command = "client_add";
constexpr std::string_view save_command = "client_save";
constexpr std::string_view history_command = "client_history";
constexpr std::string_view filed_command = "client_filed";
constexpr std::string_view remove_command = "client_remove";
constexpr std::string_view export_command = "client_export";
constexpr std::string_view import_command = "client_import";
constexpr std::string_view names_read_command = "names_csv_read";
constexpr std::string_view dac_file_command = "client_dac_file";

// A backup holds a client's file as text; anything much larger is not one.
constexpr std::size_t import_limit = std::size_t{256} * 1024 * 1024;
// A names list of the largest employer is some hundred kilobytes.
constexpr std::size_t names_limit = std::size_t{8} * 1024 * 1024;
// A year of contribution returns is a dozen lines; a file past this is another file.
constexpr std::size_t dac_file_limit = std::size_t{1024} * 1024;

/// The one client file of the process, opened at its first use and kept open.
struct ClientFile {
    std::string path;  ///< Empty: the user's data folder.
    // Empty until store() opens it with success, and again after use_client_file_at.
    std::optional<ClientStore> store;
    // Set once take_notice has handed the notice out, and cleared when another file is chosen.
    bool notice_told = false;
    // Paths the user chose for reading; client_import, names_csv_read and client_dac_file draw on
    // this one list. Export uses the caller's grants instead.
    WriteGrants imports;
};

// The object is built at the first call and lives until the process exits, so what
// allow_client_imports and use_client_file_at put here is what the next command finds.
ClientFile& client_file() {
    static ClientFile file;
    return file;
}

// Cuts spaces, tabs and line ends at both ends and keeps those inside: for "  12 34\r\n" first is
// 2 and last is 6, so 5 characters remain, "12 34". Text of white space alone must return early,
// because substr would throw on a start of npos.
std::string trimmed(std::string_view text) {
    std::size_t const first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    std::size_t const last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// Wall-clock time, not a steady clock, because these values are stored and compared with those of
// other runs. They can therefore step back when the system clock is set back.
clients::Millis now_millis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Opens the client file at the first call and returns the same store afterwards. The pointer aims
// into ClientFile, so it is good only until use_client_file_at resets the store; the commands ask
// for it anew each time and don't keep it.
Result<ClientStore*> store() {
    ClientFile& file = client_file();
    if (!file.store) {
        // An empty path here means no file was set, so the default place is worked out; if that is
        // empty too there is nowhere to open, and the call fails before ClientStore::open.
        std::string const path = file.path.empty() ? clients::default_store_path(application_id) : file.path;
        if (path.empty()) return fail("Fichier des clients : aucun dossier de données pour cet utilisateur");
        auto opened = ClientStore::open(path);
        // Not kept on failure: the next command tries again.
        if (!opened) return opened.failure();
        file.store.emplace(std::move(opened).value());
    }
    return &*file.store;
}

// The notice about a file moved aside, given once to whichever command comes first.
json take_notice(ClientStore const& s) {
    ClientFile& file = client_file();
    // The nullptr becomes a JSON null, so the replies that carry "notice" have the member even
    // with nothing to tell. A store without a notice leaves the flag clear.
    if (file.notice_told || !s.notice()) return nullptr;
    file.notice_told = true;
    return {{"kind", s.notice()->kind}, {"movedTo", s.notice()->moved_to}};
}

/// The arguments of one call, with typed access and the bridge's rejection texts.
class Args {
public:
    // The value at index i belongs to the key at index i. The keys are kept as a span, not copied,
    // so the array must outlive this object; the commands pass static constexpr arrays for that
    // reason. Indexes aren't checked against the count.
    Args(std::string_view command, std::vector<json> values, std::span<const std::string_view> keys)
        : m_command(command), m_values(std::move(values)), m_keys(keys) {}

    Result<std::string> text(std::size_t i) const {
        if (!m_values[i].is_string()) return mismatch(i, "a string");
        return m_values[i].get<std::string>();
    }
    // A NUL inside a JSON string is legal, but a system call would cut the path there and reach
    // another file than the one named, so such a path is refused.
    Result<std::string> path(std::size_t i) const {
        auto value = text(i);
        if (value && value->find('\0') != std::string::npos) return mismatch(i, "a path without NUL");
        return value;
    }
    // Goes by the JSON type, not the numeric value: 3 is accepted, while 3.0 is a floating-point
    // number and is refused.
    Result<std::int64_t> integer(std::size_t i) const {
        if (!m_values[i].is_number_integer()) return mismatch(i, "an integer");
        return m_values[i].get<std::int64_t>();
    }
    // The range is tested on the 64-bit value before the cast, so a huge number is refused instead
    // of being narrowed into a plausible year.
    Result<int> year(std::size_t i) const {
        auto value = integer(i);
        if (!value) return value.failure();
        if (*value < 1900 || *value > 9999) return mismatch(i, "a year from 1900 to 9999");
        return static_cast<int>(*value);
    }
    Result<bool> flag(std::size_t i) const {
        if (!m_values[i].is_boolean()) return mismatch(i, "a boolean");
        return m_values[i].get<bool>();
    }
    // Returns a pointer into this object's own values, to spare a copy; the Args must stay alive
    // while the caller reads through it.
    Result<json const*> object(std::size_t i) const {
        if (!m_values[i].is_object()) return mismatch(i, "a map");
        return &m_values[i];
    }
    // Builds the rejection from the key's name, the command and the value received. The Failure
    // converts to whatever Result the caller returns, so the accessors and the commands share it.
    Failure mismatch(std::size_t i, std::string_view expected) const {
        return fail(invalid_argument_text(m_keys[i], m_command, m_values[i], expected));
    }

private:
    std::string_view m_command;
    std::vector<json> m_values;
    std::span<const std::string_view> m_keys;
};

// N comes from the key array, so a command states its arguments once, in the order it later
// indexes them. With an empty array, as client_list passes, no values are asked for.
template <std::size_t N>
Result<Args> read_args(std::string_view command, std::string_view args_json,
                       std::array<std::string_view, N> const& keys) {
    auto values = decode_argument_values(command, args_json, keys);
    if (!values) return values.failure();
    return Args(command, std::move(values).value(), keys);
}

// Builds one row of the client list: the client's own JSON, whether its folder is there at this
// moment, and a short summary of each year. A failure to read the years gives an empty list, and a
// year that can't be read is left out, so one damaged client doesn't cost the user the whole list.
json client_entry(ClientStore const& s, clients::Client const& client) {
    json out = clients::client_json(client);
    out["folderFound"] = fs::is_directory(base::path_from_text(client.folder));
    json years = json::array();
    if (auto kept = s.years(client.id)) {
        for (int year : *kept) {
            auto work = s.year_work(client.id, year);
            if (!work) continue;
            json entry = clients::year_work_json(*work);
            // The list needs how many, not which.
            entry["correctionCount"] = entry["corrections"].size();
            // The count above must be taken before this erase: afterwards entry["corrections"]
            // would create a null member, whose size is 0. The other members dropped here are
            // detail that client_open delivers with the year's work.
            entry.erase("corrections");
            entry.erase("excluded");
            entry.erase("form");
            entry.erase("filed");
            entry.erase("dac");
            years.push_back(std::move(entry));
        }
    }
    out["years"] = std::move(years);
    return out;
}

// Finds or creates the client, then gathers what the page needs to start on a year: that year's
// work, the work of the year before (2023 when 2024 is opened) and the learned names.
Result<std::string> client_open(std::string_view args_json) {
    static constexpr std::array<std::string_view, 4> keys{"folder", "employer", "name", "year"};
    auto args = read_args(open_command, args_json, keys);
    if (!args) return args.failure();
    auto folder = args->path(0);
    if (!folder) return folder.failure();
    auto employer = args->text(1);
    if (!employer) return employer.failure();
    auto name = args->text(2);
    if (!name) return name.failure();
    auto year = args->year(3);
    if (!year) return year.failure();
    auto s = store();
    if (!s) return s.failure();
    auto client = (*s)->find_or_add({trimmed(*employer), *folder, *name}, now_millis(), true);
    if (!client) return client.failure();
    auto work = (*s)->year_work(client->id, *year);
    if (!work) return work.failure();
    auto previous = (*s)->year_work(client->id, *year - 1);
    if (!previous) return previous.failure();
    auto learned = (*s)->learned_names();
    if (!learned) return learned.failure();
    // An object keyed by the Arabic form, so the page can look a name up directly; if a form
    // occurred twice, the later Latin form would win.
    json names = json::object();
    for (auto const& each : *learned) names[each.arabic] = each.latin;
    // The steps that can fail have returned by now. Taking the notice here, and not earlier, keeps
    // a failed call from using it up without showing it.
    json out = {{"client", clients::client_json(*client)},
                {"work", clients::year_work_json(*work)},
                {"previous", clients::year_work_json(*previous)},
                {"learned", std::move(names)},
                {"notice", take_notice(**s)}};
    return out.dump();
}

Result<std::string> client_list(std::string_view args_json) {
    static constexpr std::array<std::string_view, 0> keys{};
    auto args = read_args(list_command, args_json, keys);
    if (!args) return args.failure();
    auto s = store();
    if (!s) return s.failure();
    auto all = (*s)->clients();
    if (!all) return all.failure();
    json list = json::array();
    for (auto const& client : *all) list.push_back(client_entry(**s, client));
    json out = {{"clients", std::move(list)}, {"notice", take_notice(**s)}};
    return out.dump();
}

// Looks at the folder's direct entries only and ignores ASCII case, so "pers0.dta" counts as well.
// A folder that can't be opened sets ec and yields no entries, which reads as holding no payroll.
bool holds_payroll(fs::path const& folder) {
    std::error_code ec;
    for (auto const& entry : fs::directory_iterator(folder, ec)) {
        if (base::equal_ignoring_ascii_case(base::path_text(entry.path().filename()), "PERS0.DTA"))
            return true;
    }
    return false;
}

// Works in two ways. With root true, the direct subfolders of path that hold a payroll are added;
// with root false, path itself is added without looking for a payroll in it. The reply lists the
// client ids in the order the folders were handled.
Result<std::string> client_add(std::string_view args_json) {
    static constexpr std::array<std::string_view, 2> keys{"path", "root"};
    auto args = read_args(add_command, args_json, keys);
    if (!args) return args.failure();
    auto path = args->path(0);
    if (!path) return path.failure();
    auto root = args->flag(1);
    if (!root) return root.failure();
    std::vector<std::string> folders;
    fs::path const native = base::path_from_text(*path);
    if (*root) {
        std::error_code ec;
        for (auto const& entry : fs::directory_iterator(native, ec)) {
            // Kept apart from ec, so that an entry whose kind can't be read is merely passed over
            // and doesn't overwrite the error of opening the root.
            std::error_code kind_error;
            if (entry.is_directory(kind_error) && holds_payroll(entry.path()))
                folders.push_back(base::path_text(entry.path()));
        }
        // When the root can't be opened the loop runs zero times, so this test is what tells an
        // unreadable root from one without payrolls.
        if (ec) return fail("Lecture " + *path + " : " + ec.message());
        // Directory order is unspecified; sorting makes the order of adding repeatable.
        std::sort(folders.begin(), folders.end());
    } else {
        folders.push_back(*path);
    }
    auto s = store();
    if (!s) return s.failure();
    json added = json::array();
    for (auto const& folder : folders) {
        // The last component of the path serves as the name: /paie/ALPHA gives ALPHA.
        std::string const name = base::path_text(base::path_from_text(folder).filename());
        auto client = (*s)->find_or_add({"", folder, name}, now_millis(), false);
        if (!client) return client.failure();
        added.push_back(client->id);
    }
    return json{{"added", added}}.dump();
}

// Only matricule and field are required. They are tested with contains first because operator[] on
// a const JSON object must not be given a missing key.
Result<clients::CorrectionChange> correction_change(json const& c) {
    if (!c.is_object() || !c.contains("matricule") || !c["matricule"].is_string() || !c.contains("field") ||
        !c["field"].is_string())
        return fail("une correction sans matricule ni champ");
    // The three members after the field start empty, and a missing, null or non-text member in the
    // JSON leaves them so. A null value is thus accepted here, not refused.
    clients::CorrectionChange out{
        c["matricule"].get<std::string>(), c["field"].get<std::string>(), {}, "", ""};
    if (auto value = c.find("value"); value != c.end() && value->is_string())
        out.value = value->get<std::string>();
    if (auto scanned = c.find("scanned"); scanned != c.end() && scanned->is_string())
        out.scanned = scanned->get<std::string>();
    if (auto person = c.find("person"); person != c.end() && person->is_string())
        out.person = person->get<std::string>();
    return out;
}

// Refuses a pair that the store shouldn't learn. The length limit counts bytes, not letters: an
// Arabic letter takes two in UTF-8, so a ten-letter name counts as 20.
Result<clients::LearnedName> learned_name(json const& n) {
    if (!n.is_object() || !n.contains("arabic") || !n["arabic"].is_string() || !n.contains("latin") ||
        !n["latin"].is_string())
        return fail("un nom appris sans forme arabe ni latine");
    std::string arabic = n["arabic"].get<std::string>();
    std::string latin = n["latin"].get<std::string>();
    if (arabic.empty() || arabic.size() > clients::learned_name_limit)
        return fail("un nom appris de forme arabe vide ou trop longue");
    if (!clients::is_writable_latin_name(latin))
        return fail("un nom appris dont la forme latine n'est pas écrivable");
    return clients::LearnedName{std::move(arabic), std::move(latin), 0};
}

// Turns the page's changes object into typed changes without touching the store. A top-level
// member that is missing or of the wrong type is mostly passed over as "no change", but one bad
// item inside a list refuses the whole set, so a save is never made from half a list.
Result<clients::YearChanges> year_changes(json const& changes) {
    clients::YearChanges out;
    // The form is carried as JSON text; its content isn't examined here.
    if (auto form = changes.find("form"); form != changes.end() && form->is_object()) out.form = form->dump();
    if (auto flag = changes.find("includeNoCnas"); flag != changes.end() && flag->is_boolean())
        out.include_no_cnas = flag->get<bool>();
    if (auto status = changes.find("status"); status != changes.end() && status->is_object()) {
        clients::YearStatus s;
        // A count that is missing or not an integer becomes 0, whereas readAt below is left unset
        // in that case, since 0 would read as a real moment.
        auto const number = [&](char const* key) -> std::int64_t {
            auto found = status->find(key);
            return found != status->end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
        };
        if (auto at = status->find("readAt"); at != status->end() && at->is_number_integer())
            s.read_at = at->get<std::int64_t>();
        s.errors = number("errors");
        s.warnings = number("warnings");
        s.lines = number("lines");
        out.status = s;
    }
    if (auto list = changes.find("corrections"); list != changes.end() && list->is_array()) {
        for (auto const& c : *list) {
            auto change = correction_change(c);
            if (!change) return change.failure();
            out.corrections.push_back(std::move(*change));
        }
    }
    if (auto list = changes.find("dac"); list != changes.end() && list->is_array()) {
        for (auto const& d : *list) {
            // A non-object has no members to search, so end() stands in for the result, and the
            // object test is repeated first in the condition below. The quarter is held to 1 to 4
            // as a 64-bit value before it is cast to int.
            auto quarter = d.is_object() ? d.find("quarter") : d.end();
            if (!d.is_object() || quarter == d.end() || !quarter->is_number_integer() ||
                quarter->get<std::int64_t>() < 1 || quarter->get<std::int64_t>() > 4)
                return fail("une masse de DAC sans trimestre de 1 à 4");
            clients::DacChange change{static_cast<int>(quarter->get<std::int64_t>()), {}};
            // A missing or null amount is accepted and leaves centimes empty; any other
            // non-integer is refused. So {"quarter":2,"centimes":null} passes with no amount,
            // while 12.5 centimes ends the whole call.
            auto centimes = d.find("centimes");
            if (centimes != d.end() && centimes->is_number_integer())
                change.centimes = centimes->get<std::int64_t>();
            else if (centimes != d.end() && !centimes->is_null())
                return fail("une masse de DAC qui n'est pas un nombre entier de centimes");
            out.dac.push_back(change);
        }
    }
    if (auto list = changes.find("excluded"); list != changes.end() && list->is_array()) {
        for (auto const& e : *list) {
            if (!e.is_object() || !e.contains("matricule") || !e["matricule"].is_string())
                return fail("une exclusion sans matricule");
            auto excluded = clients::flag_member(e, "excluded", false);
            if (!excluded) return fail("une exclusion dont « excluded » n'est ni vrai ni faux");
            out.exclusions.push_back({e["matricule"].get<std::string>(), *excluded});
        }
    }
    if (auto list = changes.find("learned"); list != changes.end() && list->is_array()) {
        for (auto const& n : *list) {
            auto name = learned_name(n);
            if (!name) return name.failure();
            out.learned.push_back(std::move(*name));
        }
    }
    // Unlike includeNoCnas, which is ignored when it isn't a boolean, a discard that flag_member
    // refuses ends the call.
    auto discard = clients::flag_member(changes, "discard", false);
    if (!discard) return fail("« discard » n'est ni vrai ni faux");
    out.discard = *discard;
    return out;
}

Result<std::string> client_save(std::string_view args_json) {
    static constexpr std::array<std::string_view, 3> keys{"client", "year", "changes"};
    auto args = read_args(save_command, args_json, keys);
    if (!args) return args.failure();
    auto client = args->integer(0);
    if (!client) return client.failure();
    auto year = args->year(1);
    if (!year) return year.failure();
    auto changes_json = args->object(2);
    if (!changes_json) return changes_json.failure();
    auto changes = year_changes(**changes_json);
    // The texts from year_changes say only what is wrong, so they are wrapped here as the
    // rejection of the "changes" argument.
    if (!changes) return args->mismatch(2, changes.error());
    auto s = store();
    if (!s) return s.failure();
    auto known = (*s)->client(*client);
    if (!known) return known.failure();
    // Two levels: the Result fails when the look-up itself failed, and its value is empty when no
    // client has this id. The same pair of tests stands in client_history and client_filed.
    if (!*known) return fail("Fichier des clients : client inconnu");
    auto saved = (*s)->save(*client, *year, *changes, now_millis());
    if (!saved) return saved.failure();
    // The JSON text null: the call succeeded and has nothing to return.
    return std::string("null");
}

// Records that a pack, a DAS or a print was made for a client's year, with the files written and
// their SHA-256 values as the page reports them.
Result<std::string> client_history(std::string_view args_json) {
    static constexpr std::array<std::string_view, 3> keys{"client", "year", "entry"};
    auto args = read_args(history_command, args_json, keys);
    if (!args) return args.failure();
    auto client = args->integer(0);
    if (!client) return client.failure();
    auto year = args->year(1);
    if (!year) return year.failure();
    auto entry_json = args->object(2);
    if (!entry_json) return entry_json.failure();
    json const& e = **entry_json;
    // A missing kind becomes empty text, which the test below refuses like any unknown kind.
    std::string const kind = clients::text_member(e, "kind").value_or("");
    if (kind != "pack" && kind != "das" && kind != "print")
        return args->mismatch(2, "a kind pack, das or print");
    // The time is taken here, not from the page. Lines and mass stay 0 unless the entry gives them
    // as integers.
    clients::HistoryEntry entry{kind, now_millis(), {}, 0, 0};
    if (auto lines = e.find("lines"); lines != e.end() && lines->is_number_integer())
        entry.lines = lines->get<std::int64_t>();
    if (auto mass = e.find("mass"); mass != e.end() && mass->is_number_integer())
        entry.mass = mass->get<std::int64_t>();
    if (auto files = e.find("files"); files != e.end() && files->is_array()) {
        for (auto const& f : *files) {
            // An item that isn't an object is skipped, but an object without a text path and
            // sha256 refuses the whole entry.
            if (!f.is_object()) continue;
            auto path = clients::text_member(f, "path");
            auto sha256 = clients::text_member(f, "sha256");
            if (!path || !sha256) return args->mismatch(2, "files with a text path and sha256");
            entry.files.push_back({std::move(*path), std::move(*sha256)});
        }
    }
    auto s = store();
    if (!s) return s.failure();
    auto known = (*s)->client(*client);
    if (!known) return known.failure();
    if (!*known) return fail("Fichier des clients : client inconnu");
    auto added = (*s)->add_history(*client, *year, entry);
    if (!added) return added.failure();
    return std::string("null");
}

// A normal declaration just saved: it becomes the one a complementary declaration completes.
Result<std::string> client_filed(std::string_view args_json) {
    static constexpr std::array<std::string_view, 3> keys{"client", "year", "filed"};
    auto args = read_args(filed_command, args_json, keys);
    if (!args) return args.failure();
    auto client = args->integer(0);
    if (!client) return client.failure();
    auto year = args->year(1);
    if (!year) return year.failure();
    auto filed_json = args->object(2);
    if (!filed_json) return filed_json.failure();
    // A copy, because the argument object is const. Writing "at" afterwards replaces whatever time
    // the page sent.
    json with_time = **filed_json;
    with_time["at"] = now_millis();
    auto filed = clients::filed_from_json(with_time);
    if (!filed) return args->mismatch(2, filed.error());
    auto s = store();
    if (!s) return s.failure();
    auto known = (*s)->client(*client);
    if (!known) return known.failure();
    if (!*known) return fail("Fichier des clients : client inconnu");
    auto kept = (*s)->file_declaration(*client, *year, *filed);
    if (!kept) return kept.failure();
    // The reply is encoded from the decoded declaration, so the page gets what was handed to the
    // store and not an echo of its own text.
    return clients::filed_json(*filed).dump();
}

Result<std::string> client_remove(std::string_view args_json) {
    static constexpr std::array<std::string_view, 1> keys{"client"};
    auto args = read_args(remove_command, args_json, keys);
    if (!args) return args.failure();
    auto client = args->integer(0);
    if (!client) return client.failure();
    auto s = store();
    if (!s) return s.failure();
    // No look-up comes first, unlike in client_save, so the answer for an unknown id is whatever
    // remove gives.
    auto removed = (*s)->remove(*client);
    if (!removed) return removed.failure();
    return std::string("null");
}

// Writes one client's backup to a path chosen in the save dialog. The grant is asked for before
// the store, so an ungranted path ends the call with nothing read or written.
Result<std::string> client_export(std::string_view args_json, WriteGrants& writes) {
    static constexpr std::array<std::string_view, 2> keys{"client", "path"};
    auto args = read_args(export_command, args_json, keys);
    if (!args) return args.failure();
    auto client = args->integer(0);
    if (!client) return client.failure();
    auto path = args->path(1);
    if (!path) return path.failure();
    if (!writes.take(*path))
        return fail("Écriture " + *path + ": ce fichier n'a pas été choisi dans la fenêtre d'enregistrement");
    auto s = store();
    if (!s) return s.failure();
    auto text = clients::export_client(**s, *client);
    if (!text) return text.failure();
    // save_file takes bytes, so the text is viewed as bytes without a copy; text must stay alive
    // until the call returns.
    auto const* bytes = reinterpret_cast<std::uint8_t const*>(text->data());
    auto written = save_file(*path, std::span<const std::uint8_t>(bytes, text->size()));
    if (!written) return written.failure();
    return std::string("null");
}

// Reads a file in chunks of 65,536 bytes and takes a short read as its end. A file of 150,000
// bytes comes as 65,536, 65,536 and 18,928; one of exactly 65,536 needs a second read that returns
// 0.
Result<std::string> read_chosen_file(std::string const& path, std::size_t limit, std::string_view too_large) {
    base::OsError error = 0;
    base::FileHandle in = base::open_for_reading(path, error);
    if (!in.is_open()) return fail("Lecture " + path + ": " + base::error_text_with_code(error));
    std::string text;
    std::array<char, 65536> chunk{};
    for (;;) {
        base::IoOutcome const got = base::read_full(in, chunk);
        if (got.error != 0) return fail("Lecture " + path + ": " + base::error_text_with_code(got.error));
        text.append(chunk.data(), got.count);
        // Tested after each chunk and before the end test, so an oversized file is refused even in
        // its last chunk, and the text never exceeds the limit by more than one chunk. A file of
        // exactly the limit passes.
        if (text.size() > limit) return fail(std::string(too_large));
        if (got.count < chunk.size()) return text;
    }
}

// Restores a backup made by client_export. The file is read and decoded in full before the store
// is asked for, so a damaged backup changes nothing; "years" in the reply counts the years found
// in the backup.
Result<std::string> client_import(std::string_view args_json) {
    static constexpr std::array<std::string_view, 1> keys{"path"};
    auto args = read_args(import_command, args_json, keys);
    if (!args) return args.failure();
    auto path = args->path(0);
    if (!path) return path.failure();
    if (!client_file().imports.take(*path))
        return fail("Lecture " + *path + ": ce fichier n'a pas été choisi dans la fenêtre d'ouverture");
    auto text =
        read_chosen_file(*path, import_limit, "Import : fichier trop grand pour une sauvegarde de client");
    if (!text) return text.failure();
    auto imported = clients::read_export(*text);
    if (!imported) return imported.failure();
    auto s = store();
    if (!s) return s.failure();
    auto merged = (*s)->merge(imported->client, imported->years, imported->learned);
    if (!merged) return merged.failure();
    return json{{"client", clients::client_json(*merged)}, {"years", imported->years.size()}}.dump();
}

// A names list the accountant keeps in a spreadsheet, read for the page to sort
// out; only a file the user has just chosen in the open dialog, once.
Result<std::string> names_csv_read(std::string_view args_json) {
    static constexpr std::array<std::string_view, 1> keys{"path"};
    auto args = read_args(names_read_command, args_json, keys);
    if (!args) return args.failure();
    auto path = args->path(0);
    if (!path) return path.failure();
    if (!client_file().imports.take(*path))
        return fail("Lecture " + *path + ": ce fichier n'a pas été choisi dans la fenêtre d'ouverture");
    auto text = read_chosen_file(*path, names_limit,
                                 "Import : fichier trop grand pour une liste de noms (8 Mo au plus)");
    if (!text) return text.failure();
    // A spreadsheet may save in its own code page: bytes that are not UTF-8
    // come as U+FFFD, which no Latin form holds, so such a line is refused.
    return json{{"text", *text}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The text of a DAC file the user opened, for the page to read: UTF-8 as it
// is, and a spreadsheet's own code page (windows-1256 on an Arabic Windows)
// decoded, so that the reply is always UTF-8.
Result<std::string> client_dac_file(std::string_view args_json) {
    static constexpr std::array<std::string_view, 1> keys{"path"};
    auto args = read_args(dac_file_command, args_json, keys);
    if (!args) return args.failure();
    auto path = args->path(0);
    if (!path) return path.failure();
    if (!client_file().imports.take(*path))
        return fail("Lecture " + *path + ": ce fichier n'a pas été choisi dans la fenêtre d'ouverture");
    auto bytes = read_chosen_file(*path, dac_file_limit, "Import DAC : fichier trop grand (1 Mio au plus)");
    if (!bytes) return bytes.failure();
    // Text with a byte-order mark goes to decode_text even if it is valid UTF-8. Without a mark,
    // valid UTF-8 (plain ASCII included) is kept as it is. The byte 0xC7 followed by a comma is
    // not valid UTF-8, so such a file is decoded.
    std::string text = !dbf::has_byte_order_mark(*bytes) && base::is_valid_utf8(*bytes)
                           ? std::move(bytes).value()
                           : dbf::decode_text(std::string_view(*bytes));
    return json{{"text", std::move(text)}}.dump();
}

}  // namespace

// To be called with the paths from the open dialog before the page sends its command. A path isn't
// tied to one of the three reading commands.
void allow_client_imports(std::vector<std::string> paths) {
    client_file().imports.allow_only(std::move(paths));
}

// Closes the present store; the next command that needs one opens the file at path, or the default
// one if path is empty. Pointers from store() are dead after this. The flag is cleared so that the
// new file can give its own notice, while the read grants stay.
void use_client_file_at(std::string path) {
    ClientFile& file = client_file();
    file.store.reset();
    file.notice_told = false;
    file.path = std::move(path);
}

// An empty optional means the name isn't one of these commands, so the caller can look elsewhere;
// a Result holding a failure means the command was recognised and went wrong. Only the export
// receives the write grants.
std::optional<Result<std::string>> handle_client_command(std::string_view command, std::string_view args_json,
                                                         WriteGrants& writes) {
    if (command == open_command) return client_open(args_json);
    if (command == list_command) return client_list(args_json);
    if (command == add_command) return client_add(args_json);
    if (command == save_command) return client_save(args_json);
    if (command == history_command) return client_history(args_json);
    if (command == filed_command) return client_filed(args_json);
    if (command == remove_command) return client_remove(args_json);
    if (command == export_command) return client_export(args_json, writes);
    if (command == import_command) return client_import(args_json);
    if (command == names_read_command) return names_csv_read(args_json);
    if (command == dac_file_command) return client_dac_file(args_json);
    return std::nullopt;
}

}  // namespace quartalo::app
